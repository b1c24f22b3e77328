// Offline example sentences: the word's forms, whole-word matching, the pair, the choice of the
// shortest sentences, and the examples pack's life in OfflineDict.

#include "core/text/search_fold.h"
#include "data/offline/examples.h"
#include "data/offline/offline_dict.h"
#include "data/offline/pack_error.h"
#include "lang/pack/gzip.h"
#include "support/await.h"
#include "support/scripted_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Tests the offline example-sentence lookup. wordForms builds the folded singular and plural
// spellings of a word, findExamples matches them as whole words in rows that examplesFromJson
// reads for one language pair, and OfflineDict serves the same search from a gzip pack on disk. ex
// makes a row with pair p, sentence s and translation d, which defaults to s wrapped in angle
// brackets. Dict gives each test a temporary pack directory and writes examples.json.gz there, and
// its examples call runs the dictionary's task to completion. Later tests check that a download or
// a removal changes what the dictionary returns, and that a pack that cannot be decompressed reads
// as empty and is marked unreadable.
QJsonObject ex(const QString& s, const QString& pair = u"pt-en"_s, const QString& d = {}) {
    return {{"p", pair}, {"s", s}, {"d", d.isEmpty() ? u"<"_s + s + u">"_s : d}};
}

QStringList sources(const QList<ExamplePair>& pairs) {
    QStringList out;
    for (const ExamplePair& p : pairs)
        out.append(p.src);
    return out;
}

QByteArray packOf(const QJsonDocument& doc) {
    return gzip(doc.toJson(QJsonDocument::Compact));
}

struct Dict {
    explicit Dict(const QString& serviceUrl = {}) {
        OfflineDictConfig config;
        // The lambda captures a copy of the path, so each call returns the same temporary
        // directory.
        config.packDir = [path = dir.path()] { return path; };
        config.serviceUrl = serviceUrl;
        dict = std::make_unique<OfflineDict>(config);
    }
    void writePack(const QByteArray& bytes) const {
        QFile file(dir.filePath("examples.json.gz"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList examples(const QString& word, const QString& pair = u"pt-en"_s) {
        // A task without a value yields an empty list here instead of an access to an empty
        // optional.
        return sources(runTask(dict->examples(word, pair)).value.value_or(QList<ExamplePair>()));
    }

    // dir is declared before dict, so it exists before the constructor runs. It is also destroyed
    // after dict, which means the directory outlives the dictionary that reads it.
    QTemporaryDir dir;
    std::unique_ptr<OfflineDict> dict;
};

} // namespace

class OfflineExamplesTest : public QObject {
    Q_OBJECT

  private slots:
    void formsCoverSingularAndPlural_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("forms");
        // The fold drops case and accents, so "Pão" starts as pao. The list order is the exact
        // order that wordForms must return.
        QTest::newRow("-ão") << "Pão" << QStringList{"pao", "poes", "paes", "paos"};
        QTest::newRow("-l") << "hotel" << QStringList{"hotel", "hoteis"};
        QTest::newRow("-m") << "homem" << QStringList{"homem", "homens"};
        QTest::newRow("-r") << "mulher" << QStringList{"mulher", "mulheres"};
        QTest::newRow("-z") << "luz" << QStringList{"luz", "luzes"};
        QTest::newRow("vowel") << "casa" << QStringList{"casa", "casas"};
        // A typed plural keeps itself, gains one more plural and also yields the form without its
        // final s.
        QTest::newRow("typed plural") << "casas" << QStringList{"casas", "casases", "casa"};
        QTest::newRow("-ãos typed") << "irmãos" << QStringList{"irmaos", "irmaoses", "irmao"};
    }
    void formsCoverSingularAndPlural() {
        QFETCH(QString, word);
        QFETCH(QStringList, forms);
        QCOMPARE(wordForms(fold(word)), forms);
    }

    void findsWholeWordsOfThePair() {
        // The bare number 7 must not make this call throw. A misshapen object does throw, as
        // rowsOfWrongShapeFail checks.
        const ExampleTable rows = examplesFromJson(QJsonArray{
            ex("O empadão é bom"),                   // inside another word
            ex("Quero pão."),                        // followed by a full stop
            ex("Comprei pães frescos"),              // plural -ães
            ex("Eu como pão", "pt-ru", "Я ем хлеб"), // other pair
            ex("Os PÕES"),                           // plural -ões, upper case
            ex("pão"),                               // the whole sentence
            ex("Há pãos"),                           // plural -ãos
            7,                                       // not a row
        });
        QCOMPARE(sources(findExamples(rows, u"pão"_s, u"pt-en"_s)),
                 (QStringList{"pão", "Os PÕES", "Há pãos", "Comprei pães frescos"}));
        const QList<ExamplePair> ru = findExamples(rows, u"pao"_s, u"pt-ru"_s);
        QCOMPARE(ru, (QList<ExamplePair>{{"Eu como pão", "Я ем хлеб"}}));
        // A single letter, or one wrapped in an apostrophe and a space, must find nothing, even
        // though p begins several words.
        QVERIFY(findExamples(rows, u"p"_s, u"pt-en"_s).isEmpty());
        QVERIFY(findExamples(rows, u"'p "_s, u"pt-en"_s).isEmpty());
    }

    void typedPluralFindsTheSingular() {
        const ExampleTable rows = examplesFromJson(QJsonArray{ex("A casa é azul"), ex("As casas são azuis")});
        QCOMPARE(sources(findExamples(rows, u"casas"_s, u"pt-en"_s)),
                 (QStringList{"A casa é azul", "As casas são azuis"}));
    }

    void shortestOfTheFirstThirtyThreeInFileOrder() {
        // Each row shorter than the one before: walking past the 33rd would pick the last ones.
        QJsonArray many;
        // Row i holds 40 - i x's, so each row is shorter than the one before it. For example, row
        // 31 has 9 x's and is 14 characters long.
        for (int i = 0; i < 40; ++i)
            many.append(ex(u"casa "_s + QString(40 - i, u'x')));
        const QString early = u"casa "_s + QString(9, u'y'); // as long as row 31, and before it
        // Inserting at index 5 moves every later row one place down. The first 33 rows are then
        // early plus rows 0 to 31, and early ties row 31 at 14 characters while coming first in
        // file order.
        many.insert(5, ex(early));
        const QStringList got = sources(findExamples(examplesFromJson(many), u"casa"_s, u"pt-en"_s));
        const auto row = [](int i) { return u"casa "_s + QString(40 - i, u'x'); };
        QCOMPARE(got, (QStringList{early, row(31), row(30), row(29)}));
    }

    void rowsOfWrongShapeFail() {
        for (const QJsonValue& bad :
             {QJsonValue(QJsonObject{{"p", "pt-en"}}), QJsonValue(QJsonArray{QJsonObject{{"s", 5}}})}) {
            bool threw = false;
            try {
                (void)examplesFromJson(bad);
            } catch (const PackError&) {
                threw = true;
            }
            QVERIFY(threw);
        }
    }

    void examplesThroughTheDictionary() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // The dictionary's service URL points at the scripted server, so install fetches the
        // response queued below.
        Dict fresh(server.baseUrl());
        fresh.writePack(packOf(QJsonDocument(QJsonArray{ex("A casa"), ex("Casa nova", "pt-ru")})));
        QCOMPARE(fresh.examples("casa"), QStringList{"A casa"});
        QCOMPARE(fresh.examples("casa", "pt-ru"), QStringList{"Casa nova"});
        QVERIFY(fresh.examples("c").isEmpty());

        // A new download replaces the sentences kept in memory.
        server.enqueue({200, {}, packOf(QJsonDocument(QJsonArray{ex("Outra casa")}))});
        // Install consumes the queued 200 response and replaces the pack, so the old sentence must
        // no longer be returned.
        QVERIFY(runTask(fresh.dict->install("examples")).ok());
        QCOMPARE(fresh.examples("casa"), QStringList{"Outra casa"});

        QVERIFY(runTask(fresh.dict->remove("examples")).ok());
        QVERIFY(fresh.examples("casa").isEmpty());
    }

    void unreadableOrMisshapenPacks() {
        Dict d;
        d.writePack("not gzip");
        const auto unreadable = runTask(d.dict->examples("casa", "pt-en"));
        QVERIFY(unreadable.ok());
        // A pack that cannot be decompressed still gives a successful call, just one with no
        // sentences.
        QVERIFY(unreadable.value->isEmpty());
        QVERIFY(d.dict->unreadable("examples"));

        // Read again at the next call, and a document that is not a list fails the call.
        d.writePack(packOf(QJsonDocument(QJsonObject{{"p", "pt-en"}})));
        QVERIFY(runTask(d.dict->examples("casa", "pt-en")).errorAs<PackError>().has_value());

        d.writePack(packOf(QJsonDocument(QJsonArray{ex("A casa")})));
        // Writing a good pack makes the next call read it again and clear the unreadable mark.
        QCOMPARE(d.examples("casa"), QStringList{"A casa"});
        QVERIFY(!d.dict->unreadable("examples"));
    }
};

QTEST_GUILESS_MAIN(OfflineExamplesTest)
#include "test_offline_examples.moc"
