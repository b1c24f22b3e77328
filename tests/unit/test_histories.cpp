// Looked-up words, past translations and favourites: newest first, capped, without duplicates.

#include "data/notifiers.h"
#include "data/store/histories.h"
#include "support/temp_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QJsonArray fileArray(const TempStore& store, const QString& name) {
    return QJsonDocument::fromJson(store.fileText(name)).array();
}

} // namespace

class HistoriesTest : public QObject {
    Q_OBJECT

private slots:
    void repeatedLookupMovesToTheFront() {
        TempStore store;
        LookupHistory history(store.storage);
        history.rememberLookup(u"casa"_s);
        history.rememberLookup(u"pão"_s);
        history.rememberLookup(u"casa"_s);
        QCOMPARE(history.lookupHistory(), (QStringList{u"casa"_s, u"pão"_s}));
        QCOMPARE(fileArray(store, "lg_lookups.json"), (QJsonArray{"casa", "pão"}));
    }

    void thirteenthLookupDropsTheOldest() {
        TempStore store;
        LookupHistory history(store.storage);
        for (int i = 1; i <= 13; ++i)
            history.rememberLookup(u"w%1"_s.arg(i));
        const QStringList words = history.lookupHistory();
        QCOMPARE(words.size(), 12);
        QCOMPARE(words.first(), u"w13"_s);
        QCOMPARE(words.last(), u"w2"_s);
        QCOMPARE(fileArray(store, "lg_lookups.json").size(), 12);
        LookupHistory reopened(store.storage);
        QCOMPARE(reopened.lookupHistory(), words);
    }

    void clearingGivesANewEmptyList() {
        TempStore store;
        LookupHistory history(store.storage);
        history.rememberLookup(u"casa"_s);
        const QStringList kept = history.lookupHistory();
        history.clearLookupHistory();
        QVERIFY(history.lookupHistory().isEmpty());
        QCOMPARE(kept, QStringList{u"casa"_s}); // an old copy keeps its elements
        QCOMPARE(store.fileText("lg_lookups.json"), "[]");

        TranslationHistory translations(store.storage);
        translations.rememberTranslation({u"olá"_s, u"hello"_s, u"pt->en"_s});
        translations.clearTranslationHistory();
        QVERIFY(translations.translationHistory().isEmpty());
        QCOMPARE(store.fileText("lg_history.json"), "[]");
    }

    void sameSourceInAnotherDirectionReplacesTheOlderEntry() {
        TempStore store;
        TranslationHistory history(store.storage);
        history.rememberTranslation({u"bom dia"_s, u"good morning"_s, u"pt->en"_s});
        history.rememberTranslation({u"obrigado"_s, u"thanks"_s, u"pt->en"_s});
        history.rememberTranslation({u"bom dia"_s, u"доброе утро"_s, u"pt->ru"_s});
        const QList<PastTranslation> expected{{u"bom dia"_s, u"доброе утро"_s, u"pt->ru"_s},
                                              {u"obrigado"_s, u"thanks"_s, u"pt->en"_s}};
        QCOMPARE(history.translationHistory(), expected);
        // Each entry keeps its src, tr, dir order on disk.
        QVERIFY(store.fileText("lg_history.json").startsWith("[{\"src\":\"bom dia\",\"tr\":\""));
        TranslationHistory reopened(store.storage);
        QCOMPARE(reopened.translationHistory(), expected);
    }

    void translationHistoryKeepsTen() {
        TempStore store;
        TranslationHistory history(store.storage);
        for (int i = 1; i <= 11; ++i)
            history.rememberTranslation({u"s%1"_s.arg(i), u"t"_s, u"en->pt"_s});
        const auto entries = history.translationHistory();
        QCOMPARE(entries.size(), 10);
        QCOMPARE(entries.first().src, u"s11"_s);
        QCOMPARE(entries.last().src, u"s2"_s);
        QCOMPARE(fileArray(store, "lg_history.json").size(), 10);
    }

    void translationHistoryReadsOnlyObjects() {
        TempStore store;
        store.writeFile("lg_history.json", R"([{"src":"a","tr":"b","dir":"pt->en"},"x",4,{"src":"c"}])");
        TranslationHistory history(store.storage);
        QCOMPARE(history.translationHistory(),
                 (QList<PastTranslation>{{u"a"_s, u"b"_s, u"pt->en"_s}, {u"c"_s, {}, {}}}));
    }

    void togglingAFavouriteAddsThenRemovesIt() {
        TempStore store;
        Notifiers notifiers;
        Favorites favorites(store.storage, notifiers);
        favorites.toggleFavorite(u"pão"_s);
        QCOMPARE(favorites.toggleFavorite(u"casa"_s), true);
        QCOMPARE(favorites.favorites(), (QStringList{u"casa"_s, u"pão"_s}));
        QVERIFY(favorites.isFavorite(u"casa"_s));
        QCOMPARE(notifiers.favorites(), 2);

        QCOMPARE(favorites.toggleFavorite(u"casa"_s), false);
        QVERIFY(!favorites.isFavorite(u"casa"_s));
        QCOMPARE(notifiers.favorites(), 3);
        QCOMPARE(fileArray(store, "lg_favs.json"), QJsonArray{"pão"});
    }

    void favouritesFileKeepsOnlyTexts() {
        TempStore store;
        store.writeFile("lg_favs.json", R"(["casa",7,null,{"w":"x"},"pão",true])");
        Notifiers notifiers;
        Favorites favorites(store.storage, notifiers);
        QCOMPARE(favorites.favorites(), (QStringList{u"casa"_s, u"pão"_s}));
        QCOMPARE(notifiers.favorites(), 0);
    }

    void damagedFilesReadAsEmptyLists_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray(R"(["casa",)");
        QTest::newRow("an object") << QByteArray(R"({"casa":1})");
        QTest::newRow("a string") << QByteArray(R"("casa")");
        QTest::newRow("not utf-8 json") << QByteArray("\xff\xfe[\"casa\"]");
    }
    void damagedFilesReadAsEmptyLists() {
        QFETCH(QByteArray, content);
        TempStore store;
        for (const char* name : {"lg_lookups.json", "lg_history.json", "lg_favs.json"})
            store.writeFile(name, content);
        Notifiers notifiers;
        QVERIFY(LookupHistory(store.storage).lookupHistory().isEmpty());
        QVERIFY(TranslationHistory(store.storage).translationHistory().isEmpty());
        QVERIFY(Favorites(store.storage, notifiers).favorites().isEmpty());
    }
};

QTEST_GUILESS_MAIN(HistoriesTest)
#include "test_histories.moc"
