// Pack files: seeding the built-in pack, finding, downloading and removing packs, reading them
// as untrusted input, and the catalogue's figures.

#include "data/offline/offline_dict.h"
#include "data/offline/pack_error.h"
#include "lang/pack/gzip.h"
#include "support/await.h"
#include "support/scripted_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a pack as a compact JSON array of rows, each with headword "t" and meaning "e" set to
// "meaning of " plus the word, gzipped at the given level; bigPack passes 0 so the bytes stay
// large.
QByteArray packOf(const QStringList& headwords, int level = 6) {
    QJsonArray rows;
    for (const QString& t : headwords)
        rows.append(QJsonObject{{"t", t}, {"e", "meaning of " + t}});
    return gzip(QJsonDocument(rows).toJson(QJsonDocument::Compact), level);
}

// A pack big enough to arrive in several pieces: stored without compression.
QByteArray bigPack(const QString& word) {
    // The wanted word goes first, then fillers "filler0" to "filler59999". Stored without
    // compression, the body passes the 1,000,000 bytes the download test checks, so it reaches the
    // client in more than one read and progress can take values between 0 and 1.
    QStringList words{word};
    for (int i = 0; i < 60000; ++i)
        words.append(u"filler%1"_s.arg(i));
    return packOf(words, 0);
}

// Each Fixture owns a temporary root holding the built-in pack path and a "packs" directory, and a
// scripted server whose base URL is the service. Tests may change config after construction,
// because the OfflineDict is built only on the first dict() call and takes the config as it is
// then.
struct Fixture {
    Fixture() {
        server.listen();
        builtIn = root.filePath("pt-builtin.json.gz");
        packs = root.filePath("packs");
        // packDir is a callable, not a string; the lambda captures its own copy of the path.
        config.packDir = [dir = packs] { return dir; };
        config.serviceUrl = server.baseUrl();
        config.builtInPack = builtIn;
        // Three seconds without data counts as a stall; the silent-server case lowers this to 300
        // ms so its failure arrives quickly.
        config.stallLimit = std::chrono::milliseconds(3000);
        // Only the packs directory is made; the built-in pack file exists only where a test writes
        // it.
        QDir().mkpath(packs);
    }
    OfflineDict& dict() {
        // Built once, on first use; a change to config after this call does not reach the object.
        if (!object) object = std::make_unique<OfflineDict>(config);
        return *object;
    }
    QString file(const QString& name) const { return packs + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        // A missing file reads as an empty array, so "no file" compares equal to QByteArray().
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }
    // A failed search and a search with no hits both give an empty list here; tests that must tell
    // them apart call runTask themselves.
    QStringList search(const QString& q, const QString& course = u"pt"_s) {
        QStringList out;
        for (const LexHit& h : runTask(dict().search(q, course)).value.value_or(QList<LexHit>()))
            out.append(h.term);
        return out;
    }
    // Every value the download progress of the pack takes, in order.
    void watchProgress(const QString& id) {
        // Shared so the slot and the fixture see the same list after this method returns; the
        // connection uses dict() as its context, so it lasts as long as that object.
        auto values = std::make_shared<QList<double>>();
        QObject::connect(&dict(), &OfflineDict::changesChanged, &dict(), [this, id, values] {
            // A value is recorded only while the id has an entry in downloadProgress, so nothing
            // is appended once the entry is dropped at the end of a download; each changesChanged
            // signal adds one value, so the same value may repeat.
            if (dict().downloadProgress().contains(id)) values->append(dict().downloadProgress().value(id));
        });
        progress = values;
    }

    QTemporaryDir root;
    QString builtIn;
    QString packs;
    ScriptedServer server;
    OfflineDictConfig config;
    std::unique_ptr<OfflineDict> object;
    std::shared_ptr<QList<double>> progress;
};

} // namespace

class OfflinePacksTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives the pt.seeded marker and pt pack before seeding and what must be there after;
    // "4" is what seeding writes, so it reads as this release and "3" as an older one. A pack
    // removed under an older marker is not brought back, though the marker still moves to "4";
    // with no built-in pack shipped no marker is written, so the next start tries again.
    void seedsTheBuiltInPackOncePerRelease_data() {
        QTest::addColumn<QString>("markerBefore"); // "" = no marker
        QTest::addColumn<bool>("packBefore");
        QTest::addColumn<bool>("builtInShipped");
        QTest::addColumn<QString>("packAfter"); // "builtin", "old" or "none"
        QTest::addColumn<QString>("markerAfter");
        QTest::newRow("first start") << "" << false << true << "builtin"
                                     << "4";
        QTest::newRow("older release, pack removed") << "3" << false << true << "none"
                                                     << "4";
        // The trailing newline in "3\n" still reads as release 3, so the old pack is replaced by
        // the built-in one.
        QTest::newRow("older release, pack present") << "3\n"
                                                     << true << true << "builtin"
                                                     << "4";
        QTest::newRow("this release") << "4" << true << true << "old"
                                      << "4";
        QTest::newRow("this release, pack removed") << "4" << false << true << "none"
                                                    << "4";
        QTest::newRow("nothing to copy: tried next start") << "" << false << false << "none"
                                                           << "";
    }
    void seedsTheBuiltInPackOncePerRelease() {
        QFETCH(QString, markerBefore);
        QFETCH(bool, packBefore);
        QFETCH(bool, builtInShipped);
        QFETCH(QString, packAfter);
        QFETCH(QString, markerAfter);
        Fixture f;
        const QByteArray builtIn = packOf({"novo"});
        const QByteArray old = packOf({"velho"});
        if (builtInShipped) {
            QFile b(f.builtIn);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.write(builtIn);
        }
        // An empty marker in the data means no marker file at all.
        if (!markerBefore.isEmpty()) f.write("pt.seeded", markerBefore.toUtf8());
        if (packBefore) f.write("pt.json.gz", old);

        const auto outcome = runTask(f.dict().seedBuiltInPack());
        QVERIFY(outcome.ok());

        // For "none" the expected bytes are empty, which read() returns for a missing file.
        const QByteArray expected = packAfter == "builtin" ? builtIn
                                    : packAfter == "old"   ? old
                                                           : QByteArray();
        QCOMPARE(f.read("pt.json.gz"), expected);
        QCOMPARE(f.dict().installed("pt"), packAfter != "none");
        QCOMPARE(QString::fromUtf8(f.read("pt.seeded")), markerAfter);
    }

    // The first search caches the old pack's rows; after reseeding the old headword must be gone
    // and the new one found, so seeding has to drop that cache.
    void reseedingDropsTheCachedRows() {
        Fixture f;
        QFile b(f.builtIn);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(packOf({"novo"}));
        b.close();
        f.write("pt.seeded", "3");
        f.write("pt.json.gz", packOf({"velho"}));
        QCOMPARE(f.search("velho"), QStringList{"velho"}); // rows of the old pack now cached

        QVERIFY(runTask(f.dict().seedBuiltInPack()).ok());
        QCOMPARE(f.search("velho"), QStringList());
        QCOMPARE(f.search("novo"), QStringList{"novo"});
    }

    // scan reads the directory only on its first call: a pack added afterwards stays unseen and
    // the change counter does not move. "notes.json.gz" has the pack suffix but is not listed as
    // installed.
    void scanLooksAtTheDiskOnce() {
        Fixture f;
        f.write("pt.json.gz", packOf({"casa"}));
        f.write("notes.json.gz", "not a pack of ours");
        QVERIFY(runTask(f.dict().scan()).ok());
        QCOMPARE(f.dict().installedPacks(), QSet<QString>{"pt"});
        // The count is kept to show that the second scan changed nothing.
        const int changes = f.dict().changes();
        QVERIFY(changes > 0);

        f.write("en.json.gz", packOf({"house"}));
        QVERIFY(runTask(f.dict().scan()).ok());
        QCOMPARE(f.dict().installedPacks(), QSet<QString>{"pt"});
        QCOMPARE(f.dict().changes(), changes);
    }

    // The empty pack directory is set before dict() builds the object; seeding still reports ok,
    // installs nothing and bumps the change counter exactly once.
    void withoutAPackDirectoryNothingIsInstalled() {
        Fixture f;
        f.config.packDir = [] { return QString(); };
        QVERIFY(runTask(f.dict().seedBuiltInPack()).ok());
        QVERIFY(f.dict().installedPacks().isEmpty());
        QCOMPARE(f.dict().changes(), 1);
        QVERIFY(f.search("casa").isEmpty());
    }

    // The old pack is searched first so its rows are cached; a successful install must write the
    // exact downloaded bytes, clear the progress entry and replace those cached rows.
    void downloadsWithProgressAndReplacesCachedRows() {
        Fixture f;
        f.write("pt.json.gz", packOf({"velho"}));
        QCOMPARE(f.search("velho"), QStringList{"velho"});

        const QByteArray body = bigPack("novo");
        QVERIFY(body.size() > 1'000'000);
        f.server.enqueue({200, {}, body});
        f.watchProgress("pt");
        const auto outcome = runTask(f.dict().install("pt"));
        QVERIFY(outcome.ok());

        QCOMPARE(f.read("pt.json.gz"), body);
        QVERIFY(f.dict().installed("pt"));
        QVERIFY(f.dict().downloadProgress().isEmpty());
        // Recorded progress starts at 0, ends at 1, never goes down, and has at least one value
        // strictly between, which the large body makes possible.
        const QList<double>& seen = *f.progress;
        QVERIFY(seen.size() >= 3);
        QCOMPARE(seen.first(), 0.0);
        QCOMPARE(seen.last(), 1.0);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0 && v < 1; }));

        // The download is a plain GET of /packs/<id>.json.gz under the service URL, with no
        // authorization header and no body.
        const RecordedRequest request = f.server.requests().value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/packs/pt.json.gz"));
        QVERIFY(request.header("authorization").isEmpty());
        QVERIFY(request.body.isEmpty());

        QCOMPARE(f.search("velho"), QStringList());
        QCOMPARE(f.search("novo"), QStringList{"novo"});
    }

    // Without Content-Length the total is unknown, so every recorded progress value stays 0 until
    // the entry is removed at the end; the pack is still written whole and installed.
    void downloadWithoutLengthStaysAtZeroUntilDone() {
        Fixture f;
        const QByteArray body = bigPack("casa");
        ScriptedReply reply{200, {}, body};
        reply.noContentLength = true;
        f.server.enqueue(reply);
        f.watchProgress("en");
        QVERIFY(runTask(f.dict().install("en")).ok());
        QCOMPARE(f.read("en.json.gz"), body);
        QVERIFY(!f.progress->isEmpty());
        for (double v : *f.progress)
            QCOMPARE(v, 0.0);
        QVERIFY(f.dict().downloadProgress().isEmpty());
        QVERIFY(f.dict().installed("en"));
    }

    void followsRedirects() {
        Fixture f;
        const QByteArray body = packOf({"house"});
        // The handler answers /packs/en.json.gz with a 302 to /mirror/en.json.gz, serves the pack
        // there and 404 elsewhere, so the install succeeds only if the redirect is followed.
        f.server.setHandler([body](const RecordedRequest& request) {
            if (request.path == "/packs/en.json.gz")
                return ScriptedReply{302, {{"Location", "/mirror/en.json.gz"}}, {}};
            return request.path == "/mirror/en.json.gz" ? ScriptedReply{200, {}, body} : ScriptedReply{404};
        });
        QVERIFY(runTask(f.dict().install("en")).ok());
        QCOMPARE(f.read("en.json.gz"), body);
        QCOMPARE(f.server.requests().last().path, QByteArray("/mirror/en.json.gz"));
    }

    // status is the PackError status expected: the HTTP code, or 0 where no HTTP status arrives. A
    // non-empty message must match exactly; in every case the message must be non-empty.
    void failedDownloadLeavesTheEarlierPack_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // empty: any text
        QTest::newRow("not found") << "404" << 404 << "HTTP 404";
        QTest::newRow("server error with a body") << "500" << 500 << "HTTP 500";
        QTest::newRow("cut half way") << "cut" << 0 << "";
        QTest::newRow("no service") << "refused" << 0 << "";
        QTest::newRow("silent service") << "silent" << 0 << "the download stalled";
    }
    void failedDownloadLeavesTheEarlierPack() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;
        const QByteArray old = packOf({"old"});
        f.write("en.json.gz", old);

        // The 404 carries a JSON error body, yet the expected message is "HTTP 404", not the body
        // text.
        if (kind == "404")
            f.server.enqueue(ScriptedReply::json(404, R"({"error":"no such pack"})"));
        else if (kind == "500")
            f.server.enqueue({500, {}, QByteArray(300'000, 'x')});
        else if (kind == "cut") {
            ScriptedReply cut{200, {}, bigPack("new")};
            // The server closes the connection part way through a large 200 body, so the client
            // gets a transfer error with no status.
            cut.closeMidBody = true;
            f.server.enqueue(cut);
        } else if (kind == "silent") {
            ScriptedReply silent;
            // The server takes the request and sends nothing; with the stall limit at 300 ms the
            // install fails with "the download stalled".
            silent.never = true;
            f.server.enqueue(silent);
            f.config.stallLimit = std::chrono::milliseconds(300);
        } else {
            // Port 1 on the loopback address gives a refused connection.
            f.config.serviceUrl = u"http://127.0.0.1:1"_s;
        }
        // The scan first records the earlier pack as installed, so after the failure the file, the
        // installed state and its searchable rows can all be checked as kept, with no progress
        // entry left behind.
        QVERIFY(runTask(f.dict().scan()).ok());
        f.watchProgress("en");
        const auto outcome = runTask(f.dict().install("en"));
        const auto error = outcome.errorAs<PackError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->status, status);
        if (!message.isEmpty()) QCOMPARE(error->message, message);
        QVERIFY(!error->message.isEmpty());

        QCOMPARE(f.read("en.json.gz"), old);
        QVERIFY(f.dict().installed("en"));
        QVERIFY(f.dict().downloadProgress().isEmpty());
        QCOMPARE(f.search("old", "en"), QStringList{"old"});
    }

    // "../outside" would name outside.json.gz in the root, beside the packs directory. install
    // must fail before any request reaches the server, remove must report ok while leaving that
    // file untouched, and packPath must give no path for the id.
    void idsOutsideTheCatalogueAreRefused() {
        Fixture f;
        QFile outside(f.root.filePath("outside.json.gz"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("keep me");
        outside.close();

        const auto installing = runTask(f.dict().install("../outside"));
        QVERIFY(installing.errorAs<PackError>().has_value());
        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(f.dict().downloadProgress().isEmpty());

        QVERIFY(runTask(f.dict().remove("../outside")).ok());
        QVERIFY(outside.exists());
        QVERIFY(!f.dict().packPath("../outside").has_value());
    }

    // Removing an installed, already searched pack deletes its file, clears its installed state,
    // bumps the change counter and drops its cached rows.
    void removeDeletesAndForgets() {
        Fixture f;
        f.write("pt.json.gz", packOf({"casa"}));
        QCOMPARE(f.search("casa"), QStringList{"casa"});
        const int changes = f.dict().changes();
        QVERIFY(runTask(f.dict().remove("pt")).ok());
        QVERIFY(!f.exists("pt.json.gz"));
        QVERIFY(!f.dict().installed("pt"));
        QVERIFY(f.dict().changes() > changes);
        QVERIFY(f.search("casa").isEmpty());
    }

    void unreadablePacksReadAsNothing_data() {
        QTest::addColumn<QByteArray>("file");
        const QByteArray json = R"([{"t":"casa","e":"house"}])";
        // Three MiB of spaces between brackets is an empty JSON array; gzip at level 9 makes it
        // small on disk, but it unpacks past the 1 MiB cap the test sets.
        QByteArray bomb = "[" + QByteArray(3 * 1024 * 1024, ' ') + "]"; // valid, but beyond the cap
        QTest::newRow("not gzip") << QByteArray(json);
        QTest::newRow("empty file") << QByteArray();
        // The first 20 bytes of a gzip stream: a header with the rest cut off.
        QTest::newRow("truncated gzip") << gzip(json).left(20);
        QTest::newRow("not json") << gzip("casa: house");
        // The headword holds two bytes that are not valid UTF-8.
        QTest::newRow("not utf-8") << gzip("[{\"t\":\"ca\xff\xfe\"}]");
        QTest::newRow("object instead of rows") << gzip(R"({"t":"casa"})");
        QTest::newRow("unpacks beyond the cap") << gzip(bomb, 9);
    }
    void unreadablePacksReadAsNothing() {
        QFETCH(QByteArray, file);
        Fixture f;
        // Set before the object is built, so the cap applies to this dictionary.
        f.config.maxPackBytes = 1024 * 1024;
        f.write("pt.json.gz", file);
        // Each of these files reads as no rows: the search succeeds with an empty list, the pack
        // stays installed but is flagged unreadable, and the file is not deleted.
        const auto outcome = runTask(f.dict().search("casa"));
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->isEmpty());
        QVERIFY(f.dict().installed("pt"));
        QVERIFY(f.dict().unreadable("pt"));
        QVERIFY(f.exists("pt.json.gz"));

        // A good file in its place is read at the next search: nothing bad was cached.
        f.write("pt.json.gz", packOf({"casa"}));
        // A good file written over the bad one is read by the next search and clears the
        // unreadable flag, which shows the failed read left nothing cached.
        QCOMPARE(f.search("casa"), QStringList{"casa"});
        QVERIFY(!f.dict().unreadable("pt"));
    }

    // The catalogue file can only change the figures of packs the fallback catalogue already
    // lists. The one change expected is at index 1, 31000 entries and 2.5 megabytes from the "en"
    // object; the string "many", the fractional count, the "../evil" id and the bare 7 change
    // nothing.
    void catalogueFiguresComeFromTheBuiltPacks() {
        Fixture f;
        const QString path = f.root.filePath("catalogue.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([{"id":"en","title":"English dictionary","entries":31000,"megabytes":2.5},
                       {"id":"pt","entries":"many","megabytes":1},
                       {"id":"../evil","entries":1,"megabytes":1},
                       {"id":"ru_forms","entries":400000.5,"megabytes":1.9}, 7])");
        file.close();
        f.config.cataloguePath = path;

        PackCatalogue expected = fallbackPackCatalogue();
        expected[1].entries = 31000;
        expected[1].megabytes = 2.5;
        QCOMPARE(f.dict().packCatalogue(), expected);
        // An id listed in the catalogue file does not become installable.
        QVERIFY(!runTask(f.dict().install("../evil")).ok());

        // A missing file and a file that is not JSON both give the fallback catalogue.
        QCOMPARE(loadPackCatalogue(f.root.filePath("absent.json")), fallbackPackCatalogue());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{not json");
        file.close();
        QCOMPARE(loadPackCatalogue(path), fallbackPackCatalogue());
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(OfflinePacksTest)
#include "test_offline_packs.moc"
