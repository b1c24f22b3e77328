// The device's own due times and the offline order of cards built from them.

#include "data/api/api.h"
#include "data/notifiers.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "support/temp_store.h"

#include <QJsonDocument>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 1, 15), QTime(14, 7, 9, 123));

struct Fixture {
    Fixture() : api(ApiConfig{.baseUrl = u"http://127.0.0.1:9"_s}, *store.tokens) { reopen(); }
    void reopen() {
        decks = std::make_unique<DeckStore>(store.storage, api, notifiers);
        due = std::make_unique<DueSchedule>(store.storage, *decks, [this] { return now; });
    }
    // A deck of cards "c0".."c<n-1>" in the cache.
    void deckOf(int n) {
        QList<DeckCard> cards;
        for (int i = 0; i < n; ++i) {
            DeckCard c;
            c.id = u"c%1"_s.arg(i);
            cards.append(c);
        }
        decks->saveDeck(u"pt"_s, cards);
    }
    void writeDue(const QJsonObject& object) {
        store.writeFile("lg_due.json", QJsonDocument(object).toJson());
        reopen();
    }

    QDateTime now = kNow;
    TempStore store;
    Notifiers notifiers;
    Api api;
    std::unique_ptr<DeckStore> decks;
    std::unique_ptr<DueSchedule> due;
};

QStringList ids(const QList<DeckCard>& cards) {
    QStringList out;
    for (const DeckCard& c : cards) out.append(c.id);
    return out;
}

QString idOf(const std::optional<DeckCard>& card) {
    return card ? card->id : u"<none>"_s;
}

} // namespace

class DueScheduleTest : public QObject {
    Q_OBJECT

private slots:
    void gradesScheduleFixedIntervals_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("due");
        QTest::newRow("again") << 1 << u"2026-01-15T14:12:09.123000"_s;
        QTest::newRow("hard") << 2 << u"2026-01-15T14:37:09.123000"_s;
        QTest::newRow("good") << 3 << u"2026-01-16T14:07:09.123000"_s;
        QTest::newRow("easy") << 4 << u"2026-01-19T14:07:09.123000"_s;
        QTest::newRow("unlisted grade") << 7 << u"2026-01-15T15:07:09.123000"_s;
        QTest::newRow("zero") << 0 << u"2026-01-15T15:07:09.123000"_s;
    }
    void gradesScheduleFixedIntervals() {
        QFETCH(int, grade);
        QFETCH(QString, due);
        Fixture f;
        f.due->_bumpLocalDue(u"c1"_s, grade);
        QCOMPARE(f.due->localDue(), (QMap<QString, QString>{{u"c1"_s, due}}));
        QCOMPARE(QJsonDocument::fromJson(f.store.fileText("lg_due.json")).object(), (QJsonObject{{"c1", due}}));
    }

    void answeringAgainReplacesTheTimeAndKeepsTheOthers() {
        Fixture f;
        f.writeDue({{"old", "2026-01-01T00:00:00"}});
        f.due->_bumpLocalDue(u"c1"_s, 3);
        f.now = kNow.addSecs(60);
        f.due->_bumpLocalDue(u"c1"_s, 1);
        QCOMPARE(f.due->localDue(), (QMap<QString, QString>{{u"old"_s, u"2026-01-01T00:00:00"_s},
                                                            {u"c1"_s, u"2026-01-15T14:13:09.123000"_s}}));
        f.reopen();
        QCOMPARE(f.due->localDue().size(), 2);
    }

    void dueFileIsReadOnceAndToleratesOddValues() {
        Fixture f;
        f.writeDue({{"a", "2026-01-11T10:00:00"}, {"n", 5}, {"b", true}});
        QCOMPARE(f.due->localDue(), (QMap<QString, QString>{{u"a"_s, u"2026-01-11T10:00:00"_s},
                                                            {u"n"_s, u"5"_s},
                                                            {u"b"_s, u"true"_s}}));
        f.store.writeFile("lg_due.json", "{}");
        QCOMPARE(f.due->localDue().size(), 3); // memory is the authority once loaded
    }

    void damagedDueFileReadsAsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("{\"a\":\"2026-");
        QTest::newRow("an array") << QByteArray(R"(["a"])");
        QTest::newRow("a string") << QByteArray(R"("a")");
    }
    void damagedDueFileReadsAsEmpty() {
        QFETCH(QByteArray, content);
        Fixture f;
        f.store.writeFile("lg_due.json", content);
        QVERIFY(f.due->localDue().isEmpty());
    }

    void offlineCardOfAnEmptyDeckIsNone() {
        Fixture f;
        QCOMPARE(f.due->nextCardOffline(u"pt"_s), std::nullopt);
    }

    void mostOverdueCardComesFirst() {
        Fixture f;
        f.deckOf(4);
        f.writeDue({{"c0", "2026-01-15T14:00:00"}, {"c1", "2026-01-14T09:00:00.500000"},
                    {"c2", "2026-01-15T14:07:09.123000"}, {"c3", "2026-01-17T00:00:00"}});
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c1"_s);
    }

    void equalOverdueTimesGoInDeckOrder() {
        Fixture f;
        f.deckOf(3);
        f.writeDue({{"c0", "2026-01-16T00:00:00"}, {"c1", "2026-01-15T13:00:00.000000"},
                    {"c2", "2026-01-15T13:00:00.000000"}});
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c1"_s);
    }

    void dueExactlyNowCounts() {
        Fixture f;
        f.deckOf(2);
        f.writeDue({{"c1", "2026-01-15T14:07:09.123000"}});
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c1"_s);
    }

    void neverAnsweredCardComesWhenNothingIsOverdue() {
        Fixture f;
        f.deckOf(4);
        // c1's time does not parse: it is not overdue, yet it was answered, so c2 is the first unseen card.
        f.writeDue({{"c0", "2026-01-18T00:00:00"}, {"c1", "someday"}, {"c3", "2026-01-19T00:00:00"}});
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c2"_s);
    }

    void allFutureDeckGivesItsFirstCard() {
        Fixture f;
        f.deckOf(3);
        f.writeDue({{"c0", "2026-01-18T00:00:00"}, {"c1", "2026-01-16T00:00:00"}, {"c2", "2026-01-15T14:07:10"}});
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c0"_s);
    }

    void answeredCardMovesOutOfTheWayAtOnce() {
        Fixture f;
        f.deckOf(2);
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c0"_s);
        f.due->_bumpLocalDue(u"c0"_s, 3);
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c1"_s);
        f.due->_bumpLocalDue(u"c1"_s, 1);
        f.now = kNow.addSecs(6 * 60);
        QCOMPARE(idOf(f.due->nextCardOffline(u"pt"_s)), u"c1"_s); // "again" after five minutes
    }

    void dueSoonOfAHundredNewCardsIsTheFirst64() {
        Fixture f;
        f.deckOf(100);
        const QList<DeckCard> soon = f.due->dueSoon(u"pt"_s);
        QCOMPARE(soon.size(), 64);
        QCOMPARE(soon.first().id, u"c0"_s);
        QCOMPARE(soon.last().id, u"c63"_s);
        QCOMPARE(ids(soon), ids(f.decks->loadCachedDeck(u"pt"_s).mid(0, 64)));
    }

    void dueSoonPutsScheduledCardsFirstInTimeOrder() {
        Fixture f;
        f.deckOf(5);
        f.writeDue({{"c3", "2026-01-14T10:00:00"}, {"c1", "2026-01-19T10:00:00"}, {"c4", "2026-01-14T10:00:00"},
                    {"other-course", "2026-01-01T00:00:00"}});
        QCOMPARE(ids(f.due->dueSoon(u"pt"_s)), (QStringList{"c3", "c4", "c1", "c0", "c2"}));
    }
};

QTEST_GUILESS_MAIN(DueScheduleTest)
#include "test_due_schedule.moc"
