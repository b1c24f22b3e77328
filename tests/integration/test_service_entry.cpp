// Word articles on the real service: authored articles of the deck, articles written from the
// lexicon packs and the sentence pairs, refusals of bad input, the empty encyclopedia, and the
// program's API reading all of them.

#include "core/wire/entry.h"
#include "data/api/api.h"
#include "data/api/api_exception.h"
#include "lang/pack/gzip.h"
#include "support/await.h"
#include "support/service_call.h"
#include "support/service_process.h"
#include "support/temp_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

using Reply = ServiceReply;

// Every request of this file goes through here, each passing 10000 as callService's last argument.
Reply get(const QString& base, const QByteArray& path) {
    return callService(base, "GET", path, {}, {}, 10000);
}

// Includes a note, synonyms, grammar and an empty "conj" object. The replies are compared with
// this object whole, so even the empty "conj" must come back.
const QJsonObject kCasaArticle{
    {"meanings", QJsonArray{QJsonObject{{"trans", "house"}, {"note", "also home"}}}},
    {"synonyms", QJsonArray{"lar"}},
    {"grammar", "feminine: a casa"},
    {"conj", QJsonObject{}},
};

// Creates the parent folder first so paths like deck/pt/casa.json can be written. A failed open is
// recorded by QVERIFY, which returns from this helper only.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray json(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// "gato" stands as a whole word in eight sentence lines and "vizinha" in seven, while the
// lexiconArticle rows expect five lines for each. The Portuguese–Russian file repeats only the
// first sentence.
void writeContent(const QString& root) {
    writeFile(root + "/deck/pt/casa.json",
              json({QJsonObject{{"id", "t-casa"}, {"term", "casa"}, {"trans", "house"}, {"entry", kCasaArticle}},
                    QJsonObject{{"id", "t-gato"}, {"term", "gato"}, {"trans", "cat"}}}));
    writeFile(root + "/deck/en/work.json",
              json({QJsonObject{{"id", "t-deadline"}, {"term", "deadline"}, {"trans", "prazo"}}}));
    QByteArray ptEn = "O gato dorme no sofá.\tThe cat sleeps on the sofa.\n"
                      "Os gatos gostam de peixe.\tCats like fish.\n"
                      "O avô lê o jornal.\tGrandad reads the newspaper.\n"
                      "A avó faz bolos ao domingo.\tGrandma bakes cakes on Sundays.\n"
                      "O comboio chega às nove.\tThe train arrives at nine.\n"
                      "O prazo é amanhã.\tThe deadline is tomorrow.\n";
    for (int i = 1; i <= 7; ++i)
        ptEn += QStringLiteral("Vi o gato da vizinha %1 vezes.\tI saw the neighbour's cat %1 times.\n").arg(i).toUtf8();
    writeFile(root + "/sentences/pt-en.tsv", ptEn);
    writeFile(root + "/sentences/pt-ru.tsv", "O gato dorme no sofá.\tКот спит на диване.\n");
    // Lists "trem" beside "comboio". The synonyms row expects "trem" to be left out of comboio's
    // synonyms.
    writeFile(root + "/checks/brazilian_only.txt", "# Brazilian forms\ntrem\tcomboio\n");
}

// Packs use short keys: "t" term, "p" part of speech, "e" English, "ru"/"pt" the other language.
// comboio, trem, composição and treinar all have "train" as a first meaning. Only composição is
// expected as a synonym, since trem is listed as Brazilian and treinar is a verb.
void writePacks(const QString& dir) {
    const QJsonArray pt{
        QJsonObject{{"t", "gato"}, {"p", "noun"}, {"g", "m"}, {"r", 370}, {"e", "cat; tomcat"}, {"ru", "кот; кошка"}},
        QJsonObject{{"t", "gatinho"}, {"p", "noun"}, {"r", 5000}, {"e", "kitten"}},
        QJsonObject{{"t", "avó"}, {"p", "noun"}, {"r", 900}, {"e", "grandmother"}},
        QJsonObject{{"t", "avô"}, {"p", "noun"}, {"r", 901}, {"e", "grandfather"}},
        QJsonObject{{"t", "comboio"}, {"p", "noun"}, {"r", 801}, {"e", "train; convoy"}, {"ru", "поезд"}},
        QJsonObject{{"t", "trem"}, {"p", "noun"}, {"r", 500}, {"e", "train"}},
        QJsonObject{{"t", "composição"}, {"p", "noun"}, {"r", 3000}, {"e", "train; composition"}},
        QJsonObject{{"t", "treinar"}, {"p", "verb"}, {"r", 2000}, {"e", "train; practise"}},
    };
    const QJsonArray en{QJsonObject{{"t", "deadline"},
                                    {"p", "noun"},
                                    {"r", 84},
                                    {"e", "the latest time to finish something"},
                                    {"pt", "prazo; data-limite"}}};
    // Gzipped under the same file names that the dictionary test looks for among the built packs.
    writeFile(dir + "/pt.json.gz", gzip(json(pt)));
    writeFile(dir + "/en.json.gz", gzip(json(en)));
}

// Keeps the meanings in article order, so the QStringList comparisons also check their order.
QStringList meaningsOf(const Entry& entry) {
    QStringList out;
    for (const Meaning& m : entry.meanings) out << m.trans;
    return out;
}

} // namespace

class ServiceEntryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    QTemporaryDir m_packs;
    std::unique_ptr<ServiceProcess> m_service;

    // The member hides the free function of the same name, so "::" is needed to reach it.
    Reply get(const QByteArray& path) const { return ::get(m_service->baseUrl(), path); }

  private slots:
    void initTestCase() {
        QVERIFY(m_content.isValid() && m_packs.isValid());
        writeContent(m_content.path());
        writePacks(m_packs.path());
        m_service = std::make_unique<ServiceProcess>(
            QStringList{"--content", m_content.path(), "--packs", m_packs.path()});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // By card id or by term in any case, and in every interface language, the authored article
    // comes back exactly as it was written.
    void authoredArticleAsIs_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("card id") << QByteArray("/api/entry/t-casa?ui=en");
        QTest::newRow("term") << QByteArray("/api/entry/casa?ui=en");
        QTest::newRow("upper case") << QByteArray("/api/entry/CASA?ui=pt");
        QTest::newRow("russian interface") << QByteArray("/api/entry/casa?ui=ru");
        // Padding and capitals in the path must still find the authored article of "casa", and
        // omitting "ui" is accepted.
        QTest::newRow("padded, no ui") << QByteArray("/api/entry/%20Casa%20");
    }
    void authoredArticleAsIs() {
        QFETCH(QByteArray, path);
        const Reply r = get(path);
        QCOMPARE(r.status, 200);
        // The whole object is compared, so any added, dropped or rewritten key fails the test.
        QCOMPARE(r.json.value("entry").toObject(), kCasaArticle);
    }

    void lexiconArticle_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("meanings");
        QTest::addColumn<QStringList>("synonyms");
        QTest::addColumn<QString>("corpusWord"); // every line holds it as a word
        QTest::addColumn<int>("corpusLines");

        QTest::newRow("deck card without article")
            << QByteArray("/api/entry/t-gato?ui=en") << QStringList{"cat", "tomcat"} << QStringList{}
            << "gato" << 5;
        QTest::newRow("russian meanings") << QByteArray("/api/entry/gato?ui=ru") << QStringList{"кот", "кошка"}
                                          << QStringList{} << "gato" << 5;
        // avô and avó fold alike; the article and its lines keep them apart.
        QTest::newRow("accents significant")
            << QByteArray("/api/entry/av%C3%B4?ui=en") << QStringList{"grandfather"} << QStringList{} << "avô" << 1;
        QTest::newRow("no russian: english")
            << QByteArray("/api/entry/av%C3%B3?ui=ru") << QStringList{"grandmother"} << QStringList{} << "avó" << 1;
        // Same first meaning and part of speech; the Brazilian form and the verb are left out.
        QTest::newRow("synonyms") << QByteArray("/api/entry/comboio?ui=en") << QStringList{"train", "convoy"}
                                  << QStringList{"composição"} << "comboio" << 1;
        QTest::newRow("english course word")
            << QByteArray("/api/entry/t-deadline?ui=pt") << QStringList{"prazo", "data-limite"} << QStringList{}
            << "deadline" << 1;
        // "vizinha" is in no pack or deck, so its article has no meanings and is built from the
        // sentences alone.
        QTest::newRow("only in sentences") << QByteArray("/api/entry/vizinha?ui=en") << QStringList{}
                                           << QStringList{} << "vizinha" << 5;
    }
    void lexiconArticle() {
        QFETCH(QByteArray, path);
        QFETCH(QStringList, meanings);
        QFETCH(QStringList, synonyms);
        QFETCH(QString, corpusWord);
        QFETCH(int, corpusLines);

        const Reply r = get(path);
        QCOMPARE(r.status, 200);
        const auto entry = Entry::tryParse(r.json.value("entry"));
        QVERIFY(entry);
        QCOMPARE(meaningsOf(*entry), meanings);
        QCOMPARE(entry->synonyms, synonyms);
        QCOMPARE(entry->corpus.size(), corpusLines);
        // Matches the word between non-word characters, ignoring case. With Unicode properties,
        // accented letters count as word characters. So "Os gatos gostam de peixe." does not count
        // for "gato", because "s" follows it, and an "avó" line does not match "avô".
        const QRegularExpression word(QStringLiteral("(^|\\W)%1(\\W|$)").arg(corpusWord),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption);
        for (const CorpusLine& line : entry->corpus) {
            QVERIFY2(word.match(line.t).hasMatch(), qPrintable(line.t));
            // Every corpus line of a built article is expected to have no tag.
            QVERIFY(!line.tag);
        }
    }

    void nothingToSay() {
        // An unknown word and an unknown card id both give 404 with a readable error.
        for (const QByteArray& path : {QByteArray("/api/entry/xyzzyq?ui=en"), QByteArray("/api/entry/t-nothing")}) {
            const Reply r = get(path);
            QCOMPARE(r.status, 404);
            QVERIFY(!r.json.value("error").toString().isEmpty());
        }
    }

    void badInputIsRefused_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("unknown ui") << QByteArray("/api/entry/gato?ui=de");
        QTest::newRow("empty ui") << QByteArray("/api/entry/gato?ui=");
        QTest::newRow("blank word") << QByteArray("/api/entry/%20%20?ui=en");
        QTest::newRow("too long") << QByteArray("/api/entry/" + QByteArray(101, 'a') + "?ui=en");
        QTest::newRow("not UTF-8") << QByteArray("/api/entry/%FF%FEgato?ui=en");
        QTest::newRow("control character") << QByteArray("/api/entry/ga%00to?ui=en");
        QTest::newRow("encoded slash") << QByteArray("/api/entry/..%2F..%2Fetc%2Fpasswd?ui=en");
        QTest::newRow("two segments") << QByteArray("/api/entry/gato/extra?ui=en");
        // "%C3" alone is an incomplete UTF-8 sequence, so the encyclopedia endpoint must refuse it
        // just as the article endpoint refuses "%FF%FE".
        QTest::newRow("wiki not UTF-8") << QByteArray("/api/wiki/%C3");
    }
    void badInputIsRefused() {
        QFETCH(QByteArray, path);
        const Reply r = get(path);
        QCOMPARE(r.status, 400);
        QVERIFY(!r.json.value("error").toString().isEmpty());
    }

    // The program's own calls read the replies: the article view's article, its error and its
    // (absent) encyclopedia section.
    void programReadsReplies() {
        // TempStore supplies the token storage that Api needs, and Api is pointed at the running
        // service.
        TempStore store;
        Api api(ApiConfig{.baseUrl = m_service->baseUrl()}, *store.tokens);

        const auto authored = runTask(api.fetchEntry(QStringLiteral("t-casa"), QStringLiteral("en")));
        // The result must be successful and hold an article; the next lines read it through a
        // second dereference.
        QVERIFY(authored.ok() && *authored.value);
        QCOMPARE((*authored.value)->raw, kCasaArticle);
        QCOMPARE((*authored.value)->meanings.value(0).note, QStringLiteral("also home"));

        const auto built = runTask(api.fetchEntry(QStringLiteral("gato"), QStringLiteral("ru")));
        QVERIFY(built.ok() && *built.value);
        QCOMPARE(meaningsOf(**built.value), QStringList({"кот", "кошка"}));
        QVERIFY(!(*built.value)->corpus.isEmpty());

        // A word with spaces and accents survives the program's encoding.
        const auto phrase = runTask(api.fetchEntry(QStringLiteral("O avô"), QStringLiteral("en")));
        QVERIFY(phrase.ok() && *phrase.value);
        QCOMPARE((*phrase.value)->corpus.value(0).t, QStringLiteral("O avô lê o jornal."));

        const auto missing = runTask(api.fetchEntry(QStringLiteral("xyzzyq"), QStringLiteral("en")));
        // The 404 must reach the program as an ApiException that keeps the status and the
        // service's error message.
        const auto error = missing.errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 404);
        QVERIFY(!error->message.isEmpty());

        const auto wiki = runTask(api.fetchWiki(QStringLiteral("t-casa")));
        QVERIFY(wiki.ok());
        // The encyclopedia reply for the authored card parses successfully but has neither an
        // English nor a Portuguese section.
        QVERIFY(!wiki.value->en && !wiki.value->pt);
    }
};

QTEST_MAIN(ServiceEntryTest)
#include "test_service_entry.moc"
