// lingrove-cli lookup / examples, run as a separate process on packs made here.

#include "lang/pack/gzip.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one CLI run. code stays -1 when the process is still running after the wait. run sets
// -2 when the process crashed instead of exiting, so neither can be taken for a real exit code.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

// Fixture that owns a temporary root holding a "packs" directory and starts the binary whose path
// is compiled in as LINGROVE_CLI. Each Cli gets its own directory, which QTemporaryDir removes
// when the Cli is destroyed.
struct Cli {
    // The packs directory is created up front, so a run pointed at packs() finds an existing
    // directory even when no pack was written, as in the run with no examples pack.
    Cli() { QDir().mkpath(packs()); }
    QString packs() const { return root.filePath("packs"); }
    // Writes the bytes as <dir>/<id>.json.gz without compressing them, which lets a test put plain
    // or malformed data where a pack is expected. On failure, QVERIFY returns only from this
    // helper, so the caller keeps running.
    void write(const QString& dir, const QString& id, const QByteArray& bytes) const {
        QDir().mkpath(dir);
        QFile file(dir + u'/' + id + u".json.gz"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Compact JSON, gzipped with lg::gzip, saved under the name the CLI looks up for pack id.
    void writePack(const QString& id, const QJsonDocument& doc) const {
        write(packs(), id, lg::gzip(doc.toJson(QJsonDocument::Compact)));
    }
    // Runs the CLI to completion and collects both streams. The environment defaults to the test's
    // own; readsTheUsersStorageDirectory passes one with XDG_DATA_HOME changed.
    Result run(const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(LINGROVE_CLI), args);
        Result r;
        // A run still going after 30 seconds returns the default Result: code -1 and empty output.
        if (!process.waitForFinished(30000)) return r;
        // exitCode means something only after a normal exit, so a crash is reported as -2.
        r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }
    // On a non-zero code, a parse error or a non-array, this only logs a warning with the code and
    // both streams. QJsonDocument::array() then gives an empty array, so the caller's size or
    // equality check fails with that context in the log.
    QJsonArray runJson(const QStringList& args) const {
        const Result r = run(args);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        if (r.code != 0 || error.error != QJsonParseError::NoError || !doc.isArray())
            qWarning() << "not a JSON array:" << r.code << r.out << r.err;
        return doc.array();
    }

    // Members are initialised before the constructor body runs, so root is valid when the body
    // calls packs().
    QTemporaryDir root;
};

// Three rows in the pack's short keys. The expected outputs show t as the term, e as the English
// gloss, p and g as part of speech and gender, ru as a Russian translation, and higher r listed
// first: casa (20) before casamento (5), and casa before lar (10).
QJsonArray dictionary() {
    return {
        QJsonObject{{"t", "lar"}, {"e", "home; house"}, {"r", 10}},
        QJsonObject{{"t", "casamento"}, {"e", "wedding"}, {"r", 5}},
        QJsonObject{{"t", "casa"}, {"p", "n"}, {"g", "f"}, {"e", "house, home"}, {"ru", "дом"}, {"r", 20}}};
}

} // namespace

class CliTest : public QObject {
    Q_OBJECT

  private slots:
    // "Casa" with a capital finds casa and casamento, which begins with it, but not lar. Each line
    // is term, gloss with " | ru: " appended, part of speech and gender, split by tabs;
    // casamento's missing fields stay as empty columns.
    void lookupPrintsTheHitsInOrder() {
        Cli cli;
        cli.writePack("pt", QJsonDocument(dictionary()));
        const Result r = cli.run({"lookup", "Casa", "--packs", cli.packs()});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{"casa\thouse, home | ru: дом\tn\tf", "casamento\twedding\t\t"}));
    }

    void lookupAsJson() {
        Cli cli;
        cli.writePack("pt", QJsonDocument(dictionary()));
        cli.writePack("en", QJsonDocument(QJsonArray{QJsonObject{{"t", "house"}, {"pt", "casa"}}}));
        // --packs also works in --packs=value form. "house" finds casa and lar through their
        // glosses; the en pack's row is not among the two hits.
        const QJsonArray hits = cli.runJson({"lookup", "house", "--json", "--packs=" + cli.packs()});
        QCOMPARE(hits.size(), 2);
        const QJsonObject first = hits[0].toObject();
        // QJsonObject keeps its keys sorted, so this checks which keys appear, not the order the
        // CLI wrote them in. The short keys come out as long names, and trans_pt is present
        // although casa has no pt field.
        QCOMPARE(first.keys(), (QStringList{"gender", "pos", "term", "trans", "trans_pt", "trans_ru"}));
        QCOMPARE(first.value("term").toString(), u"casa"_s);
        QCOMPARE(first.value("trans_ru").toString(), u"дом"_s);
        QVERIFY(first.value("trans_pt").isNull());
        QCOMPARE(hits[1].toObject().value("term").toString(), u"lar"_s);

        // With --course en the en pack is searched by its own term, and its pt field comes out as
        // trans_pt.
        const QJsonArray english =
            cli.runJson({"lookup", "house", "--course", "en", "--json", "--packs", cli.packs()});
        QCOMPARE(english.size(), 1);
        QCOMPARE(english[0].toObject().value("trans_pt").toString(), u"casa"_s);
    }

    // With no --packs the CLI reads $XDG_DATA_HOME/lingrove/packs. This pack is written as
    // indented rather than compact JSON.
    void readsTheUsersStorageDirectory() {
        Cli cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", cli.root.filePath("data"));
        cli.write(cli.root.filePath("data/lingrove/packs"), "pt",
                  lg::gzip(QJsonDocument(dictionary()).toJson()));
        const Result r = cli.run({"lookup", "casamento"}, env);
        QCOMPARE(r.code, 0);
        // The printed output and stderr are shown if the first line is not the casamento row.
        QVERIFY2(r.out.startsWith(u"casamento\t"), qPrintable(r.out + r.err));
    }

    // Finding nothing is still exit 0: no text at all, and an empty array with --json.
    void nothingFoundIsAnEmptyResult() {
        Cli cli;
        cli.writePack("pt", QJsonDocument(dictionary()));
        const Result text = cli.run({"lookup", "zebra", "--packs", cli.packs()});
        QCOMPARE(text.code, 0);
        QCOMPARE(text.out, QString());
        QCOMPARE(cli.runJson({"lookup", "zebra", "--json", "--packs", cli.packs()}), QJsonArray());
        // No examples pack: nothing found either, with a note on stderr.
        const Result none = cli.run({"examples", "casa", "--json", "--packs", cli.packs()});
        QCOMPARE(none.code, 0);
        QCOMPARE(QJsonDocument::fromJson(none.out.toUtf8()).array(), QJsonArray());
        // The stderr note names the examples pack.
        QVERIFY(none.err.contains("examples"));
    }

    // Example rows carry a pair in p, a source sentence in s and its translation in d. "casa" fits
    // both "A casa" and "As casas", so only the --pair filter leaves one row.
    void examplesOfAPair() {
        Cli cli;
        cli.writePack("examples",
                      QJsonDocument(QJsonArray{
                          QJsonObject{{"p", "pt-en"}, {"s", "A casa é azul"}, {"d", "The house is blue"}},
                          QJsonObject{{"p", "pt-ru"}, {"s", "As casas"}, {"d", "Дома"}},
                      }));
        const QJsonArray ru =
            cli.runJson({"examples", "casa", "--pair", "pt-ru", "--json", "--packs", cli.packs()});
        QCOMPARE(ru, (QJsonArray{QJsonObject{{"src", "As casas"}, {"dst", "Дома"}}}));
        // Without --pair, only the pt-en row is printed, as source and translation split by a tab.
        const Result en = cli.run({"examples", "casa", "--packs", cli.packs()});
        QCOMPARE(en.code, 0);
        QCOMPARE(en.out, u"A casa é azul\tThe house is blue\n"_s);
    }

    // Each row is a bad command line run with no pack directory, except the one naming a directory
    // that does not exist.
    void badArgumentsShowTheUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"define", "casa"};
        QTest::newRow("no word") << QStringList{"lookup", "--json"};
        QTest::newRow("two words") << QStringList{"lookup", "casa", "azul"};
        QTest::newRow("unknown course") << QStringList{"lookup", "casa", "--course", "fr"};
        QTest::newRow("course without value") << QStringList{"lookup", "casa", "--course"};
        QTest::newRow("unknown pair") << QStringList{"examples", "casa", "--pair", "en-pt"};
        QTest::newRow("pair is not a lookup option") << QStringList{"lookup", "casa", "--pair", "pt-en"};
        QTest::newRow("unknown option") << QStringList{"examples", "casa", "--verbose"};
        QTest::newRow("no such pack directory")
            << QStringList{"lookup", "casa", "--packs", "/nonexistent/packs"};
        QTest::newRow("conjugate nothing") << QStringList{"conjugate"};
        QTest::newRow("conjugate verb and form") << QStringList{"conjugate", "falar", "--form", "falo"};
        QTest::newRow("conjugate form without value") << QStringList{"conjugate", "--form"};
    }
    // Usage errors exit with 2, print the usage on stderr and print nothing on stdout. A temporary
    // Cli is enough, since run returns only after the process ends.
    void badArgumentsShowTheUsage() {
        QFETCH(QStringList, args);
        const Result r = Cli().run(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("usage: lingrove-cli"), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // The service's engine from a terminal: a verb's tables with the pack's gloss, the verbs a form
    // belongs to, and a word that is no verb.
    void conjugate() {
        Cli cli;
        cli.writePack("pt", QJsonDocument(QJsonArray{QJsonObject{{"t", "falar"}, {"p", "verb"}, {"e", "to speak"}, {"r", 3}}}));
        const Result text = cli.run({"conjugate", "falar", "--packs", cli.packs()});
        QCOMPARE(text.code, 0);
        // Text output opens with the infinitive and the pack's gloss, then the participle and
        // gerund line.
        QVERIFY2(text.out.startsWith(u"falar — to speak\nparticípio falado · gerúndio falando\n"_s), qPrintable(text.out));
        // The person label is padded to a fixed column before the form.
        QVERIFY2(text.out.contains(u"  nós       falámos\n"_s), qPrintable(text.out));

        // "Falar" with a capital still resolves to the verb falar.
        const Result json = cli.run({"conjugate", "Falar", "--json", "--packs", cli.packs()});
        QCOMPARE(json.code, 0);
        const QJsonObject table = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(table.value("verb").toString(), u"falar"_s);
        // conj holds the tenses by short key, each a list of forms; the first form of ppc is
        // "tenho falado".
        QCOMPARE(table.value("conj").toObject().value("ppc").toArray().at(0).toString(), u"tenho falado"_s);

        const Result form = cli.run({"conjugate", "--form", "falámos", "--packs", cli.packs()});
        QCOMPARE(form.code, 0);
        // --form prints the verb, tense key, person and gloss, split by tabs, for each verb the
        // form belongs to.
        QCOMPARE(form.out, u"falar\tpps\tnós\tto speak\n"_s);

        const Result none = cli.run({"conjugate", "mesa", "--packs", cli.packs()});
        // A word that is no verb exits with 1, apart from the usage error's 2, and prints nothing
        // on stdout.
        QCOMPARE(none.code, 1);
        QVERIFY2(none.err.contains(u"«mesa» is not a verb we can conjugate"_s), qPrintable(none.err));
        QCOMPARE(none.out, QString());
    }

    // Three files that exist but cannot be loaded: plain JSON that is not gzipped, a row whose r
    // is a string, and an examples pack holding an object instead of a list.
    void unreadablePackFails_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("not gzip") << "pt" << QByteArray("[{\"t\":\"casa\"}]")
                                  << QStringList{"lookup", "casa"};
        QTest::newRow("row of wrong type")
            << "pt" << lg::gzip(R"([{"t":"casa","r":"first"}])") << QStringList{"lookup", "casa", "--json"};
        QTest::newRow("examples not a list")
            << "examples" << lg::gzip(R"({"p":"pt-en"})") << QStringList{"examples", "casa"};
    }
    // Each of these exits with 1 and names the pack id in quotes and the packs directory on
    // stderr. Nothing goes to stdout, even when --json was asked for.
    void unreadablePackFails() {
        QFETCH(QString, id);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, args);
        Cli cli;
        cli.write(cli.packs(), id, file);
        const Result r = cli.run(args + QStringList{"--packs", cli.packs()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"\""_s + id + u"\" pack cannot be read"_s), qPrintable(r.err));
        QVERIFY2(r.err.contains(cli.packs()), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
