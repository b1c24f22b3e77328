// The cached decks: loaded once per course, written through to one file per course, refreshed
// from the service without ever losing the cache to a failure or an empty reply.

#include "data/api/api.h"
#include "data/notifiers.h"
#include "data/store/deck_store.h"
#include "data/store/stats_cache.h"
#include "support/await.h"
#include "support/scripted_server.h"
#include "support/api_fixture.h"
#include "support/temp_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a DeckStore on the ApiFixture's temporary storage and API, with its own Notifiers. The
// store is made in the constructor body, after both members exist. Because notifiers is declared
// before decks, decks is destroyed first and never outlives the notifiers it was given.
struct Fixture : ApiFixture {
    Fixture() { decks = std::make_unique<DeckStore>(store.storage, *api, notifiers); }
    Notifiers notifiers;
    std::unique_ptr<DeckStore> decks;
};

// A minimal card with only id, term (default "casa") and trans "house", and no entry. Two calls
// with the same arguments compare equal, so tests can rebuild the expected cards instead of
// keeping copies.
DeckCard card(const QString& id, const QString& term = u"casa"_s) {
    DeckCard c;
    c.id = id;
    c.term = term;
    c.trans = u"house"_s;
    return c;
}

// Fills every optional field, including a parsed entry, so a file round trip checks that no field
// is dropped or reordered.
DeckCard richCard() {
    DeckCard c = card(u"pt-1"_s, u"autocarro"_s);
    c.trans = u"bus"_s;
    c.transRu = u"автобус"_s;
    c.pos = u"noun"_s;
    c.gender = u"m"_s;
    c.exT = u"Apanho o autocarro às oito."_s;
    c.exTrans = u"I catch the bus at eight."_s;
    c.unit = u"transport"_s;
    c.freq = 812;
    c.tags = {u"frase"_s, u"a1"_s};
    c.entry = Entry::tryParse(QJsonObject{{"meanings", QJsonArray{QJsonObject{{"trans", "bus"}}}}});
    return c;
}

// Builds a service reply body shaped {"cards":[...]}. toJson writes tags the way the file stores
// them, as JSON text (see the check on the stored tags in the round-trip test), so the tags are
// replaced with a real array.
QByteArray deckReply(const QList<DeckCard>& cards) {
    QJsonArray array;
    for (const DeckCard& c : cards) {
        QJsonObject o = c.toJson();
        o.insert("tags", QJsonArray::fromStringList(c.tags)); // the service sends a real array
        array.append(o);
    }
    return QJsonDocument(QJsonObject{{"cards", array}}).toJson(QJsonDocument::Compact);
}

// Keeps only the ids, in order, so a test can check membership and order without comparing whole
// cards.
QStringList ids(const QList<DeckCard>& cards) {
    QStringList out;
    for (const DeckCard& c : cards) out.append(c.id);
    return out;
}

// Lists the courses held in the store's in-memory cache, in the cache's own order.
QStringList cachedCourses(const DeckStore& decks) {
    QStringList out;
    for (const auto& deck : decks.deckCache()) out.append(deck.course);
    return out;
}

} // namespace

class DeckStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Saving writes lg_deck_pt.json and sends one deck notification. A second store on the same
    // storage then reads equal cards back and sends its own single notification on that load.
    void deckRoundTripsThroughItsFile() {
        Fixture f;
        QVERIFY(richCard().entry);
        const QList<DeckCard> cards{richCard(), card(u"pt-2"_s)};
        f.decks->saveDeck(u"pt"_s, cards);
        QCOMPARE(f.notifiers.deck(), 1);

        // One array of cards, each in its documented key order with tags and entry as JSON text.
        const QByteArray text = f.store.fileText("lg_deck_pt.json");
        // The prefix fixes the first keys and their order. The course key carries "pt", the course
        // the deck was saved under, although the card itself was built without a course.
        QVERIFY2(text.startsWith(R"([{"id":"pt-1","course":"pt","term":"autocarro","trans":"bus",)"), text);
        const QJsonArray stored = QJsonDocument::fromJson(text).array();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].toObject().value("tags"), QJsonValue(uR"(["frase","a1"])"_s));
        QVERIFY(stored[0].toObject().value("entry").isString());
        // pt-2 has no entry, so the second element stores null rather than leaving the key out.
        QVERIFY(stored[1].toObject().value("entry").isNull());

        // A new process reads back the same cards and announces them.
        Notifiers next;
        DeckStore reopened(f.store.storage, *f.api, next);
        QCOMPARE(reopened.loadCachedDeck(u"pt"_s), cards);
        QCOMPARE(next.deck(), 1);
    }

    // After the first load the in-memory deck is used. Rewriting the file as [] changes nothing,
    // and only the first load notifies.
    void deckIsReadFromItsFileOnlyOnce() {
        Fixture f;
        f.store.writeFile("lg_deck_pt.json", "[" + card(u"a"_s).toJsonText() + "]");
        QCOMPARE(ids(f.decks->loadCachedDeck(u"pt"_s)), QStringList{u"a"_s});
        f.store.writeFile("lg_deck_pt.json", "[]");
        QCOMPARE(ids(f.decks->loadCachedDeck(u"pt"_s)), QStringList{u"a"_s});
        QCOMPARE(f.notifiers.deck(), 1);
    }

    // Each row damages the file in a different way. The last row is a valid JSON array, but none
    // of its elements is an object with a string id.
    void damagedDeckFileReadsAsEmptyAndIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray(R"([{"id":"a","term":)");
        QTest::newRow("an object") << QByteArray(R"({"id":"a"})");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
        QTest::newRow("no text ids") << QByteArray(R"([{"id":5},{"term":"x"},"a",null])");
    }
    // A damaged file loads as an empty deck and sends no notification. The course is still listed
    // in the cache, and the file's bytes stay exactly as written.
    void damagedDeckFileReadsAsEmptyAndIsLeftAlone() {
        QFETCH(QByteArray, content);
        Fixture f;
        f.store.writeFile("lg_deck_pt.json", content);
        QVERIFY(f.decks->loadCachedDeck(u"pt"_s).isEmpty());
        QCOMPARE(cachedCourses(*f.decks), QStringList{u"pt"_s}); // known, even though empty
        QCOMPARE(f.notifiers.deck(), 0);
        QCOMPARE(f.store.fileText("lg_deck_pt.json"), content);
    }

    // Elements with a numeric id, and elements that are not objects, are skipped. The valid cards
    // around them keep their order.
    void cardsWithoutTextIdsAreLeftOut() {
        Fixture f;
        f.store.writeFile("lg_deck_pt.json",
                          "[" + card(u"a"_s).toJsonText() + R"(,{"id":7},3,)" + card(u"b"_s).toJsonText() + "]");
        QCOMPARE(ids(f.decks->loadCachedDeck(u"pt"_s)), (QStringList{u"a"_s, u"b"_s}));
    }

    // Settings list pt then en. pt gets a full reply and en gets a 500, yet the sync still reports
    // success.
    void syncRefreshesEachCourseAndFallsBackToTheFile() {
        Fixture f;
        f.notifiers.setSettings(Settings{}.copyWith({.courses = QStringList{u"pt"_s, u"en"_s}}));
        f.store.writeFile("lg_deck_en.json", "[" + card(u"en-old"_s, u"house"_s).toJsonText() + "]");
        f.server.setHandler([](const RecordedRequest& r) {
            if (r.path.contains("course=pt"))
                return ScriptedReply::json(200, deckReply({richCard(), card(u"pt-2"_s)}));
            return ScriptedReply::json(500, R"({"error":"down"})");
        });
        QVERIFY(runTask(f.decks->syncDecks()).ok());

        // One request per course, in settings order, each asking for at most 2000 cards.
        QCOMPARE(f.server.requestCount(), 2);
        QCOMPARE(f.server.requests()[0].path, "/api/deck?course=pt&limit=2000");
        QCOMPARE(f.server.requests()[1].path, "/api/deck?course=en&limit=2000");
        QCOMPARE(cachedCourses(*f.decks), (QStringList{u"pt"_s, u"en"_s}));
        // pt is replaced by the reply, while en keeps the card from its old file because its
        // request failed.
        QCOMPARE(f.decks->loadCachedDeck(u"pt"_s), (QList<DeckCard>{richCard(), card(u"pt-2"_s)}));
        QCOMPARE(ids(f.decks->loadCachedDeck(u"en"_s)), QStringList{u"en-old"_s});
        QVERIFY(f.store.fileText("lg_deck_pt.json").startsWith(R"([{"id":"pt-1")"));
    }

    // A successful reply with no cards does not overwrite the file or notify, and the cached card
    // stays loaded.
    void emptyDeckReplyKeepsTheOldFile() {
        Fixture f;
        const QByteArray old = "[" + card(u"a"_s).toJsonText() + "]";
        f.store.writeFile("lg_deck_pt.json", old);
        f.server.setFallback(ScriptedReply::json(200, R"({"cards":[]})"));
        QVERIFY(runTask(f.decks->syncDecks()).ok());
        QCOMPARE(f.server.requestCount(), 1);
        QCOMPARE(f.store.fileText("lg_deck_pt.json"), old);
        QCOMPARE(f.notifiers.deck(), 0);
        QCOMPARE(ids(f.decks->loadCachedDeck(u"pt"_s)), QStringList{u"a"_s});
    }

    // attachEntry looks for the id in every cached course, here the second card of "en".
    void attachEntryStoresTheArticleWithTheCard() {
        Fixture f;
        f.decks->saveDeck(u"pt"_s, {card(u"a"_s)});
        f.decks->saveDeck(u"en"_s, {card(u"e1"_s, u"house"_s), card(u"e2"_s, u"bread"_s)});
        const auto entry = Entry::tryParse(QJsonObject{{"meanings", QJsonArray{QJsonObject{{"trans", "pão"}}}}});
        QVERIFY(entry);

        // An unknown id returns nullopt and sends no notification. The count stays at 2, one for
        // each save.
        QCOMPARE(f.decks->attachEntry(u"missing"_s, *entry), std::nullopt);
        QCOMPARE(f.notifiers.deck(), 2);

        // A match returns the updated card, sends one notification and writes the file again.
        const auto updated = f.decks->attachEntry(u"e2"_s, *entry);
        QVERIFY(updated);
        QCOMPARE(updated->entry, entry);
        QCOMPARE(f.notifiers.deck(), 3);
        // The updated card keeps its position in the deck.
        QCOMPARE(f.decks->loadCachedDeck(u"en"_s)[1], *updated);
        Notifiers next;
        DeckStore reopened(f.store.storage, *f.api, next);
        QCOMPARE(reopened.loadCachedDeck(u"en"_s), (QList<DeckCard>{card(u"e1"_s, u"house"_s), *updated}));
    }

    // Merge rule on sync: a reply card without an entry keeps the entry attached locally, and a
    // reply card with its own entry replaces it. A new card arrives with no entry, and the merged
    // result is written to the file.
    void syncKeepsTheArticlesFetchedForCards() {
        Fixture f;
        f.decks->saveDeck(u"pt"_s, {card(u"a"_s), card(u"b"_s)});
        const auto fetched = Entry::tryParse(QJsonObject{{"meanings", QJsonArray{QJsonObject{{"trans", "fetched"}}}}});
        const auto authored = Entry::tryParse(QJsonObject{{"meanings", QJsonArray{QJsonObject{{"trans", "new"}}}}});
        QVERIFY(fetched && authored);
        QVERIFY(f.decks->attachEntry(u"a"_s, *fetched));
        QVERIFY(f.decks->attachEntry(u"b"_s, *fetched));
        // The service sends "a" bare, "b" with an article of its own, and a new card.
        const DeckCard bWithArticle = card(u"b"_s).withEntry(*authored);
        f.server.setFallback(ScriptedReply::json(200, deckReply({card(u"a"_s), bWithArticle, card(u"c"_s)})));
        QVERIFY(runTask(f.decks->syncDecks()).ok());
        const QList<DeckCard> after = f.decks->loadCachedDeck(u"pt"_s);
        QCOMPARE(ids(after), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(after[0].entry, fetched);
        QCOMPARE(after[1].entry, authored);
        QCOMPARE(after[2].entry, std::nullopt);
        Notifiers next;
        DeckStore reopened(f.store.storage, *f.api, next);
        QCOMPARE(reopened.loadCachedDeck(u"pt"_s)[0].entry, fetched);
    }

    // cachedStats returns a value only when the file holds a JSON object. Writing the file
    // directly changes the next result, so each call reads the file again.
    void statsCacheKeepsOnlyObjects() {
        TempStore store;
        StatsCache stats(store.storage);
        QCOMPARE(stats.cachedStats(), std::nullopt);
        const QJsonObject object{{"totals", QJsonObject{{"learned", 12}}}};
        stats.cacheStats(object);
        QCOMPARE(stats.cachedStats(), object);
        store.writeFile("lg_stats.json", "[1,2]");
        QCOMPARE(stats.cachedStats(), std::nullopt);
        store.writeFile("lg_stats.json", "{\"totals\":");
        QCOMPARE(stats.cachedStats(), std::nullopt);
    }
};

// Runs the tests under a QCoreApplication with no GUI, which gives the sync tasks an event loop.
QTEST_GUILESS_MAIN(DeckStoreTest)
#include "test_deck_store.moc"
