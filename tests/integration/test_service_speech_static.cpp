// Speech, card recordings, packs, the update feed and example sentences on the real service.

#include "db/database.h"
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg::test;

namespace {

// One HTTP reply reduced to what the tests check. json() parses the body as a JSON object, and a
// body that is not a JSON object gives an empty object, so value("error") then reads as an empty
// string.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The token header is added only when a token is given, and the JSON content type only when there
// is a body. sendCustomRequest accepts any verb, so POST and GET share this path. The reply
// belongs to the manager, so it must be collected before that manager goes away.
QNetworkReply* send(QNetworkAccessManager& nam, const QString& url, const QByteArray& method,
                    const QByteArray& body = {}, const QByteArray& token = {}) {
    QNetworkRequest req{QUrl(url)};
    if (!token.isEmpty())
        req.setRawHeader("x-device-token", token);
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return nam.sendCustomRequest(req, method, body);
}

Reply collect(QNetworkReply* reply) {
    // The spy is made only for an unfinished reply, because a reply that has already finished
    // never emits finished again and the wait would sit out the full 30 seconds.
    if (!reply->isFinished())
        QSignalSpy(reply, &QNetworkReply::finished).wait(30000);
    // The status comes from the status-code attribute. A reply with no HTTP status, such as a
    // connection failure, converts to 0.
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
              reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    reply->deleteLater();
    return out;
}

// Each call uses its own manager that lives until collect returns, so these calls run one after
// another and share no connections.
Reply get(const QString& url) {
    QNetworkAccessManager nam;
    return collect(send(nam, url, "GET"));
}

Reply tts(const QString& base, const QByteArray& body, const QByteArray& token = {}) {
    QNetworkAccessManager nam;
    return collect(send(nam, base + "/api/tts", "POST", body, token));
}

// The slow key appears only when it is true, so most bodies test the default. For example,
// ttsBody("um") gives {"course":"pt","text":"um"}, because QJsonObject keeps its keys sorted.
QByteArray ttsBody(const QString& text, const QString& course = "pt", bool slow = false) {
    QJsonObject o{{"text", text}, {"course", course}};
    if (slow)
        o.insert("slow", true);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// An ID3 tag or an MPEG audio frame header, and more than a header's worth of audio.
bool isMp3(const QByteArray& b) {
    // Frame sync is the first eleven bits set: byte 0 is 0xFF and the top three bits of byte 1 are
    // set. The size check comes first so b[1] is never read on a one-byte array.
    const bool frameSync = b.size() > 1 && uchar(b[0]) == 0xFF && (uchar(b[1]) & 0xE0) == 0xE0;
    // More than 1000 bytes rules out a bare header or an error page that happens to start with
    // those bytes.
    return b.size() > 1000 && (b.startsWith("ID3") || frameSync);
}

// Counts the .mp3 files in the service's tts cache. The tests use this count to tell a fresh
// synthesis from a cached one. A cache directory that does not exist yet gives 0.
int cachedFiles(const ServiceProcess& service) {
    return int(QDir(service.dataDir() + "/tts").entryList({"*.mp3"}, QDir::Files).size());
}

// The raw request line as given, so no client tidies the path before the server sees it.
Reply rawGet(const QString& base, const QByteArray& path) {
    const QUrl url(base);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    // A failed connection returns a default Reply with status 0, which fails every status check in
    // the callers.
    if (!socket.waitForConnected(5000))
        return {};
    // Connection: close makes the server end the connection after its response, and that ends the
    // read loop below.
    socket.write("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray all;
    // Reads until the peer disconnects or 5 seconds pass with no data. The readAll after the loop
    // picks up bytes that were buffered as the socket closed.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        all += socket.readAll();
    all += socket.readAll();
    const qsizetype headEnd = all.indexOf("\r\n\r\n");
    Reply out;
    // The status code sits at bytes 9 to 11 of the status line. For example, "HTTP/1.1 404 Not
    // Found" gives "404".
    out.status = all.mid(9, 3).toInt();
    // Headers are not parsed, so contentType stays empty. The body is the raw bytes after the
    // blank line, with no chunked decoding.
    out.body = headEnd < 0 ? QByteArray() : all.mid(headEnd + 4);
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Parent directories are created first, so callers can write nested paths like
    // packs/pt.json.gz into an empty temporary directory.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // If the open fails, QVERIFY records a test failure and returns from this helper only.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Most slots start a service of their own with fresh temporary directories. The two data-driven
// slots keep a static service across all their rows.
class ServiceSpeechStaticTest : public QObject {
    Q_OBJECT

  private slots:
    // The anonymous address spends its allowance of 4 on the first phrase, its slow form, the
    // English form and "obrigado". That brings the cache to 8 files: 3 from the start, 4 from the
    // device, and 1 more.
    void speechIsMadeOnceAndCounted() {
        QTemporaryDir content;
        ServiceProcess service({"--quota", "4", "--content", content.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QString base = service.baseUrl();

        const Reply first = tts(base, ttsBody("Bom dia, queria um café, por favor."));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.contentType, QByteArray("audio/mpeg"));
        QVERIFY(isMp3(first.body));
        QCOMPARE(cachedFiles(service), 1);
        // Cached: the same bytes, nothing new made, nothing counted (the allowance is 4).
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tts(base, ttsBody("Bom dia, queria um café, por favor.")).body, first.body);
        QCOMPARE(cachedFiles(service), 1);

        // Slow speech lasts longer, so at a constant bit rate it takes more bytes.
        const Reply slow = tts(base, ttsBody("Bom dia, queria um café, por favor.", "pt", true));
        QCOMPARE(slow.status, 200);
        // Integer arithmetic on the threshold: if the normal phrase were 20000 bytes, the slow one
        // must exceed 25000.
        QVERIFY2(slow.body.size() > first.body.size() * 5 / 4, qPrintable(QString::number(slow.body.size())));
        const Reply english = tts(base, ttsBody("Bom dia, queria um café, por favor.", "en"));
        QVERIFY(isMp3(english.body));
        QVERIFY(english.body != first.body);
        // Course and speed are both part of the cache key. The same text makes three files:
        // normal, slow and English.
        QCOMPARE(cachedFiles(service), 3);

        // A device has an allowance of its own. Several syntheses at once all come back whole.
        QNetworkAccessManager nam;
        // The device token comes from the JSON reply. A reply without one yields an empty token,
        // which the next check rejects.
        const QByteArray token = collect(send(nam, base + "/api/device", "POST", R"({"courses":"pt"})"))
                                     .json()
                                     .value("token")
                                     .toString()
                                     .toUtf8();
        QVERIFY(!token.isEmpty());
        QList<QNetworkReply*> parallel;
        // All four requests are sent on one manager before any is collected, so they are in flight
        // at the same time.
        for (const QString text : {"um", "dois", "três", "quatro"})
            parallel.append(send(nam, base + "/api/tts", "POST", ttsBody(text), token));
        QSet<QByteArray> distinct;
        for (QNetworkReply* r : parallel) {
            const Reply reply = collect(r);
            QCOMPARE(reply.status, 200);
            QVERIFY(isMp3(reply.body));
            distinct.insert(reply.body);
        }
        // Four different bodies show that each reply carries audio for its own text and that
        // concurrent results were not mixed up.
        QCOMPARE(distinct.size(), 4);
        QCOMPARE(cachedFiles(service), 7);
        // The device used its four syntheses on the parallel requests, so a fifth new text is
        // refused with the quota error.
        const Reply spent = collect(send(nam, base + "/api/tts", "POST", ttsBody("cinco"), token));
        QCOMPARE(spent.status, 429);
        QCOMPARE(spent.json().value("error").toString(), QString("quota"));

        // The address without a token has one synthesis left, then none; what is cached still plays.
        QCOMPARE(tts(base, ttsBody("obrigado")).status, 200);
        QCOMPARE(tts(base, ttsBody("obrigada")).status, 429);
        QCOMPARE(tts(base, ttsBody("Bom dia, queria um café, por favor.")).body, first.body);
        QCOMPARE(cachedFiles(service), 8);
        // With the address already spent, 401 rather than 429 shows that an unrecognised token is
        // rejected before any allowance is checked.
        QCOMPARE(tts(base, ttsBody("olá"), "not-a-token").status, 401);
    }

    // Each row is a body that must be refused. "too long" is 1001 characters, one past a thousand.
    void speechRefusesBadRequests_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("text=olá");
        QTest::newRow("no text") << QByteArray(R"({"course":"pt"})");
        QTest::newRow("blank text") << QByteArray(R"({"text":"   ","course":"pt"})");
        QTest::newRow("text not text") << QByteArray(R"({"text":5,"course":"pt"})");
        QTest::newRow("too long") << ttsBody(QString(1001, u'a'));
        QTest::newRow("unknown course") << ttsBody("bonjour", "fr");
        QTest::newRow("no course") << QByteArray(R"({"text":"olá"})");
        QTest::newRow("slow not bool") << QByteArray(R"({"text":"olá","course":"pt","slow":"yes"})");
    }
    void speechRefusesBadRequests() {
        QFETCH(QByteArray, body);
        // The service is static and started once, and the stored result makes a start failure show
        // on every row. Because it is shared, the zero-file check holds across all rows together.
        static ServiceProcess service;
        static bool started = service.start();
        QVERIFY2(started, qPrintable(service.error()));
        const Reply reply = tts(service.baseUrl(), body);
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.json().value("error").toString().isEmpty());
        QCOMPARE(cachedFiles(service), 0);
    }

    void cardRecordingsAreMadeFromTheTerm() {
        QTemporaryDir content;
        // No allowance at all: recordings of deck cards do not need one.
        ServiceProcess service({"--quota", "0", "--content", content.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        QString error;
        {
            // Cards are written straight into the service's database. The braces release the
            // handle before any request is made.
            auto db = lg::service::Database::open(service.databaseSpec(), &error);
            QVERIFY2(db, qPrintable(error));
            for (const auto& [id, course, term] :
                 {std::tuple{"c-pt.1", "pt", "pequeno-almoço"}, std::tuple{"c-en.1", "en", "breakfast"}})
                db->exec("INSERT INTO cards (id, course, unit, position, freq, term, data, created_at) "
                         "VALUES (?, ?, 'u1', 1, 1, ?, '{}', '2026-01-01T00:00:00.000Z')",
                         {id, course, term}); // throws when it fails
        }
        const QString base = service.baseUrl();
        // The file name before .mp3 is the card id, and the audio is made from that card's term in
        // that card's course.
        const Reply pt = get(base + "/lingrove/audio/c-pt.1.mp3");
        QCOMPARE(pt.status, 200);
        QCOMPARE(pt.contentType, QByteArray("audio/mpeg"));
        QVERIFY(isMp3(pt.body));
        const Reply en = get(base + "/lingrove/audio/c-en.1.mp3");
        QVERIFY(isMp3(en.body));
        QVERIFY(en.body != pt.body);
        // A second fetch gives the same bytes and makes no new file, so card recordings are
        // cached.
        QCOMPARE(get(base + "/lingrove/audio/c-pt.1.mp3").body, pt.body);
        QCOMPARE(cachedFiles(service), 2);

        // The recording is the term as speech synthesis says it: same cache, so served without an allowance.
        QCOMPARE(tts(base, ttsBody("pequeno-almoço")).body, pt.body);
        QCOMPARE(tts(base, ttsBody("almoço")).status, 429);

        // An unknown id, a wrong extension, no extension and an empty id are all 404.
        for (const char* path : {"/lingrove/audio/c-none.mp3", "/lingrove/audio/c-pt.1.wav", "/lingrove/audio/c-pt.1",
                                 "/lingrove/audio/.mp3"})
            QCOMPARE(get(base + path).status, 404);
    }

    void packsAndUpdateFeed() {
        QTemporaryDir root;
        const QString packs = root.path() + "/packs";
        QByteArray pack;
        // 7919 is odd, so i*7919 mod 256 runs through all 256 values in every block of 256. For
        // example, i=1 gives 239. This checks that binary data comes back byte for byte.
        for (int i = 0; i < 70000; ++i)
            pack.append(char(i * 7919 % 256)); // every byte value, NULs included
        writeFile(packs + "/pt.json.gz", pack);
        writeFile(packs + "/examples.json.gz", "examples");
        writeFile(packs + "/notes.txt", "not a pack");
        const QString latest = root.path() + "/latest.json";
        const QByteArray feed = R"({"lingrove-windows":{"build":23,"version":"1.1","url":"https://example.org/dl"}})";
        writeFile(latest, feed);

        ServiceProcess service({"--packs", packs, "--latest", latest, "--content", root.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QString base = service.baseUrl();

        const Reply pt = get(base + "/packs/pt.json.gz");
        QCOMPARE(pt.status, 200);
        QCOMPARE(pt.body, pack);
        QCOMPARE(get(base + "/packs/examples.json.gz").body, QByteArray("examples"));
        // Only existing files ending in .json.gz are served: notes.txt and pt.json are refused
        // even though files with similar names exist.
        for (const char* missing : {"/packs/en.json.gz", "/packs/notes.txt", "/packs/fr.json.gz", "/packs/pt.json"})
            QCOMPARE(get(base + missing).status, 404);

        const Reply edition = get(base + "/dl/latest.json");
        QCOMPARE(edition.status, 200);
        QCOMPARE(edition.body, feed);
        // Read at each request: a broken or removed feed means no update, at once.
        writeFile(latest, "{\"lingrove-windows\":");
        QCOMPARE(get(base + "/dl/latest.json").status, 404);
        QVERIFY(QFile::remove(latest));
        const Reply none = get(base + "/dl/latest.json");
        QCOMPARE(none.status, 404);
        QCOMPARE(none.json().value("error").toString(), QString("no update feed"));
    }

    // The pages the program's Website, Privacy and features links open, both themes in one file.
    void sitePages() {
        // The real site files are copied from the source content directory into a temporary root,
        // so the service serves exactly those pages.
        QTemporaryDir root;
        for (const char* name : {"index.html", "privacy.html", "features.html", "site.css"}) {
            QFile source(QString(LINGROVE_CONTENT_DIR) + "/site/" + name);
            QVERIFY2(source.open(QIODevice::ReadOnly), name);
            writeFile(root.path() + "/site/" + name, source.readAll());
        }
        ServiceProcess service({"--content", root.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QString base = service.baseUrl();
        // /lingrove with no slash is the home page, and features works with or without a trailing
        // slash. /lingrove/ with a slash is checked as missing below.
        const std::pair<const char*, const char*> pages[] = {
            {"/lingrove", "<title>Lingrove</title>"},
            {"/lingrove/privacy", "Delete my account"},
            {"/lingrove/features/", "What Lingrove does"},
            {"/lingrove/features", "What Lingrove does"},
        };
        for (const auto& [path, text] : pages) {
            const Reply page = get(base + path);
            QVERIFY2(page.status == 200, path);
            QVERIFY2(page.contentType.startsWith("text/html"), path);
            QVERIFY2(page.body.contains(text), path);
            QVERIFY2(page.body.contains("href=\"/lingrove/site.css\""), path);
        }
        // One stylesheet with both themes serves every page.
        const Reply style = get(base + "/lingrove/site.css");
        QCOMPARE(style.status, 200);
        QVERIFY(style.contentType.startsWith("text/css"));
        QVERIFY(style.body.contains("prefers-color-scheme: dark"));
        for (const char* missing : {"/lingrove/elsewhere", "/lingrove/features/more", "/lingrove/"})
            QVERIFY2(get(base + missing).status == 404, missing);
    }

    // Each row tries to reach root/secret.txt or a system file from a serving directory, using
    // plain, encoded, backslash, absolute, NUL and symlink forms.
    void pathsNeverLeaveTheirDirectories_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("dot dot") << QByteArray("/packs/../secret.txt");
        QTest::newRow("encoded dot dot") << QByteArray("/packs/%2e%2e%2fsecret.txt");
        QTest::newRow("encoded upper") << QByteArray("/packs/%2E%2E/secret.txt");
        QTest::newRow("backslash") << QByteArray("/packs/..\\secret.txt");
        QTest::newRow("encoded backslash") << QByteArray("/packs/..%5csecret.txt");
        QTest::newRow("absolute") << QByteArray("/packs//etc/passwd");
        QTest::newRow("encoded absolute") << QByteArray("/packs/%2fetc%2fpasswd");
        QTest::newRow("nul") << QByteArray("/packs/pt.json.gz%00.txt");
        QTest::newRow("link out") << QByteArray("/packs/en.json.gz"); // a symlink to the secret
        QTest::newRow("audio dot dot") << QByteArray("/lingrove/audio/../../secret.txt");
        QTest::newRow("audio encoded") << QByteArray("/lingrove/audio/%2e%2e%2f%2e%2e%2fsecret.mp3");
        QTest::newRow("audio absolute") << QByteArray("/lingrove/audio/%2fetc%2fpasswd");
    }
    void pathsNeverLeaveTheirDirectories() {
        QFETCH(QByteArray, path);
        // The directory, the files, the symlink and the service are all static, so they are built
        // once for every row. made is false if the link cannot be created.
        static QTemporaryDir root;
        static const bool made = [] {
            writeFile(root.path() + "/secret.txt", "SECRET");
            writeFile(root.path() + "/packs/pt.json.gz", "pack");
            return QFile::link(root.path() + "/secret.txt", root.path() + "/packs/en.json.gz");
        }();
        QVERIFY(made);
        static ServiceProcess service({"--packs", root.path() + "/packs", "--content", root.path()});
        static bool started = service.start();
        QVERIFY2(started, qPrintable(service.error()));
        // A normal pack request must still succeed, so the 404 or 400 results below show refusal
        // and not a broken setup.
        QCOMPARE(rawGet(service.baseUrl(), "/packs/pt.json.gz").body,
                 QByteArray("pack")); // the fixture works
        const Reply reply = rawGet(service.baseUrl(), path);
        QVERIFY2(reply.status == 404 || reply.status == 400, qPrintable(QString::number(reply.status)));
        QVERIFY(!reply.body.contains("SECRET"));
        // "root:" is the start of a Unix passwd file, so its absence shows that no system file was
        // served.
        QVERIFY(!reply.body.contains("root:"));
    }

    void examples() {
        QTemporaryDir content;
        // The file mixes a comment line, a line with no tab, a blank line and Portuguese words
        // that differ only by accents, case or suffix from the one being searched.
        writeFile(content.path() + "/sentences/pt-en.tsv",
                  "# pt<TAB>en\n"
                  "Não há PÃO hoje, só bolos.\tThere is no bread today, only cakes.\n"
                  "O pão está quente.\tThe bread is hot.\n"
                  "A Paolo não gosta de pães.\tPaolo does not like loaves.\n"
                  "uma linha sem tradução\n"
                  "\n"
                  "Comprei pão.\tI bought bread.\n");
        // CRLF line ends test that the carriage return is stripped, because dst is compared
        // exactly.
        writeFile(content.path() + "/sentences/pt-ru.tsv", "O pão está quente.\tХлеб горячий.\r\n"
                                                           "Bom dia!\tДоброе утро!\r\n");
        ServiceProcess service({"--content", content.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QString base = service.baseUrl();
        const auto sources = [](const Reply& r) {
            QStringList out;
            for (const QJsonValue& v : r.json().value("examples").toArray())
                out.append(v.toObject().value("src").toString());
            return out;
        };

        // A whole word, any accents or case, shortest sentence first; "Paolo" and "pães" are other words.
        const Reply found = get(base + "/api/examples?q=" + QUrl::toPercentEncoding(" Pao ") + "&pair=pt-en&limit=20");
        QCOMPARE(found.status, 200);
        // The search term " Pao " is trimmed and matched without accents or case. Results are
        // ordered by length: 12, 18 and then 26 characters.
        QCOMPARE(sources(found), QStringList({"Comprei pão.", "O pão está quente.", "Não há PÃO hoje, só bolos."}));
        QCOMPARE(found.json().value("examples").toArray().first().toObject().value("dst").toString(),
                 QString("I bought bread."));
        QCOMPARE(sources(get(base + "/api/examples?q=pao&pair=pt-en&limit=2")).size(), 2);
        QCOMPARE(sources(get(base + "/api/examples?q=" + QUrl::toPercentEncoding("pão está") + "&pair=pt-en")),
                 QStringList({"O pão está quente."}));
        QCOMPARE(sources(get(base + "/api/examples?q=quente&pair=pt-ru")), QStringList({"O pão está quente."}));
        // "pa" is only part of a word, so it matches nothing.
        QCOMPARE(sources(get(base + "/api/examples?q=pa&pair=pt-en")), QStringList());

        // Random: different rows of the asked pair only, never a line without a translation.
        const QStringList all = sources(get(base + "/api/examples/random?pair=pt-en&limit=50"));
        // Four rows have a translation: the header line, the untranslated line and the blank line
        // are all excluded, and a limit of 50 returns each row once.
        QCOMPARE(all.size(), 4);
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 4);
        QVERIFY(!all.contains("uma linha sem tradução"));
        const Reply ru = get(base + "/api/examples/random?pair=pt-ru&limit=1");
        QCOMPARE(ru.status, 200);
        const QJsonObject one = ru.json().value("examples").toArray().first().toObject();
        QVERIFY(one.value("dst").toString() == "Хлеб горячий." || one.value("dst").toString() == "Доброе утро!");
        QCOMPARE(sources(ru).size(), 1);

        // These are refused: an unknown pair, limits 0, 51 and non-numeric for random, a search
        // with no q or a blank q, a search limit of 21, a search with no pair, and the reversed
        // pair en-pt.
        for (const char* bad :
             {"/api/examples/random?pair=pt-fr", "/api/examples/random?limit=0", "/api/examples/random?limit=51",
              "/api/examples/random?limit=many", "/api/examples?pair=pt-en", "/api/examples?q=%20&pair=pt-en",
              "/api/examples?q=pao&limit=21", "/api/examples?q=pao&pair=en-pt"}) {
            const Reply reply = get(base + bad);
            QVERIFY2(reply.status == 400, bad);
            QVERIFY(!reply.json().value("error").toString().isEmpty());
        }
    }
};

// A GUI-less main still runs a QCoreApplication, which the network replies and the spy waits need
// to make progress.
QTEST_GUILESS_MAIN(ServiceSpeechStaticTest)
#include "test_service_speech_static.moc"
