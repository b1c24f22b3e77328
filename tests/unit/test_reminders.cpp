// Reminders: the schedule of the next two days, which cards it names, keeping it over a restart,
// and showing each one when its time comes.

#include "data/api/api.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "services/notify/reminders.h"
#include "support/await.h"
#include "support/fake_devices.h"
#include "support/temp_store.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Checks the reminder service, which plans up to kMaxReminders notifications over the next 48
// hours within a daily window of hours. It names due cards in turn, keeps the plan in
// lg_reminders.json and hands each reminder to a notification centre when its time comes. The
// static reminderTimes is tested on its own. Everything else goes through Fixture, which builds
// DeckStore, DueSchedule and Reminders over one temporary store, with a fake notification centre
// and a clock the test controls. A scenario fills a deck, reschedules, then reads pending(),
// pendingCount() or the stored file; restart() rebuilds the objects to show what persists.
const QTimeZone kLisbon("Europe/Lisbon");

// The year is fixed at 2026, and msec is added to the minute so that a clock can be set just short
// of a reminder.
QDateTime lisbon(int month, int day, int hour, int minute, int msec = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute).addMSecs(msec), kLisbon);
}

// "15 10:15": day of the month and wall-clock time, enough to read a two-day schedule at a glance.
QStringList wallTimes(const QList<QDateTime>& times) {
    QStringList out;
    for (const QDateTime& t : times)
        out.append(t.toString(u"d HH:mm"_s));
    return out;
}

struct Fixture {
    explicit Fixture(QByteArray zoneId = "Europe/Lisbon")
        : api(ApiConfig{.baseUrl = u"http://127.0.0.1:9"_s}, *store.tokens), zoneId(std::move(zoneId)) {
        restart();
    }
    // A fresh program over the same storage directory.
    void restart() {
        // Reminders holds a reference to the DueSchedule, so it is destroyed before the
        // DueSchedule it uses is replaced.
        reminders.reset();
        decks = std::make_unique<DeckStore>(store.storage, api, notifiers);
        // Both objects read time through a lambda on clock(), so assigning to now later moves
        // their time without a restart.
        due = std::make_unique<DueSchedule>(store.storage, *decks, [this] { return clock(); });
        reminders = std::make_unique<Reminders>(
            store.storage, notifiers, l10n, *due, center, [this] { return clock(); }, zoneId);
    }
    // While stopped, time stands at now; once started, the real milliseconds elapsed since
    // startClock are added to it.
    QDateTime clock() const { return running ? now.addMSecs(sinceStart.elapsed()) : now; }
    // The clock runs on from `now` in real time.
    void startClock() {
        running = true;
        sinceStart.start();
    }

    void deck(const QString& course, const QList<DeckCard>& cards) { decks->saveDeck(course, cards); }
    // Builds n cards with ids c0 to c(n-1), all in the pt deck.
    void deckOf(int n) {
        QList<DeckCard> cards;
        for (int i = 0; i < n; ++i) {
            DeckCard c;
            c.id = u"c%1"_s.arg(i);
            c.term = u"termo%1"_s.arg(i);
            cards.append(c);
        }
        deck(u"pt"_s, cards);
    }
    void settings(const Settings::Changes& changes) {
        // Changes only the given settings and keeps the rest.
        notifiers.setSettings(notifiers.settings().copyWith(changes));
    }

    // Rescheduling must report success.
    void reschedule() { QVERIFY(runTask(reminders->rescheduleReminders()).ok()); }
    int pendingCount() {
        const auto count = runTask(reminders->pendingCount());
        // -1 on failure, so a failed count never matches an expected one.
        return count.ok() ? *count.value : -1;
    }
    // The schedule as stored: one object per reminder.
    QJsonArray stored() const {
        // A missing or unparsable file gives an empty array, because a null document has no array.
        return QJsonDocument::fromJson(store.fileText(u"lg_reminders.json"_s)).array();
    }

    // 10:07 on 15 January in Lisbon, where the offset is zero in winter.
    QDateTime now = lisbon(1, 15, 10, 7);
    bool running = false;
    QElapsedTimer sinceStart;
    TempStore store;
    Notifiers notifiers;
    L10n l10n{notifiers};
    Api api;
    FakeNotificationCenter center;
    QByteArray zoneId;
    std::unique_ptr<DeckStore> decks;
    std::unique_ptr<DueSchedule> due;
    std::unique_ptr<Reminders> reminders;
};

} // namespace

class RemindersTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Never reach a real desktop from a test, whatever session runs it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lingrove-test-bus");
    }

    void scheduleTimes_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("startHour");
        QTest::addColumn<int>("endHour");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QStringList>("expected");

        // A window of 9 to 18 every 240 minutes gives 9:00, 13:00 and 17:00 each day; from 10:07
        // the first is 13:00, and 17 09:00 still falls before the horizon at 17 10:07.
        const QStringList everyFourHours{"15 13:00", "15 17:00", "16 09:00",
                                         "16 13:00", "16 17:00", "17 09:00"};
        QTest::newRow("four hours: 9, 13, 17") << lisbon(1, 15, 10, 7) << 9 << 18 << 240 << everyFourHours;
        // An interval of 600 minutes gives the same times as 240.
        QTest::newRow("600 minutes count as 240") << lisbon(1, 15, 10, 7) << 9 << 18 << 600 << everyFourHours;
        QTest::newRow("before the window opens")
            << lisbon(1, 15, 6, 0) << 9 << 18 << 240
            << QStringList{"15 09:00", "15 13:00", "15 17:00", "16 09:00", "16 13:00", "16 17:00"};
        QTest::newRow("after the window closed")
            << lisbon(1, 15, 20, 0) << 9 << 18 << 240
            << QStringList{"16 09:00", "16 13:00", "16 17:00", "17 09:00", "17 13:00", "17 17:00"};
        // Hourly from 16 to 18 at exactly 17:00: 17:00 itself is skipped, 18:00 is kept, and the
        // list stops before the horizon at 17 17:00.
        QTest::newRow("window end included, a time exactly now skipped")
            << lisbon(1, 15, 17, 0) << 16 << 18 << 60
            << QStringList{"15 18:00", "16 16:00", "16 17:00", "16 18:00", "17 16:00"};
        // A step past midnight leaves the window; it does not land at 1 am in the next day's hours.
        QTest::newRow("no reminders at night") << lisbon(1, 15, 20, 0) << 9 << 23 << 240
                                               << QStringList{"15 21:00", "16 09:00", "16 13:00", "16 17:00",
                                                              "16 21:00", "17 09:00", "17 13:00", "17 17:00"};
        QTest::newRow("window that closes before it opens")
            << lisbon(1, 15, 10, 7) << 20 << 8 << 15 << QStringList();
        // Clocks go forward at 1:00 on 29 March: the window still opens at 9:00 by the wall clock.
        QTest::newRow("clocks go forward")
            << lisbon(3, 28, 10, 0) << 9 << 18 << 240
            << QStringList{"28 13:00", "28 17:00", "29 09:00", "29 13:00", "29 17:00", "30 09:00"};
        // Clocks go back at 2:00 on 25 October; 48 hours after 10:00 summer time is 9:00 winter time,
        // and the horizon itself is not included.
        QTest::newRow("clocks go back")
            << lisbon(10, 24, 10, 0) << 9 << 18 << 240
            << QStringList{"24 13:00", "24 17:00", "25 09:00", "25 13:00", "25 17:00"};
    }
    void scheduleTimes() {
        QFETCH(QDateTime, now);
        QFETCH(int, startHour);
        QFETCH(int, endHour);
        QFETCH(int, interval);
        QFETCH(QStringList, expected);
        const QList<QDateTime> times = Reminders::reminderTimes(now, startHour, endHour, interval);
        QCOMPARE(wallTimes(times), expected);
        // Each time keeps the Lisbon zone instead of being converted to UTC.
        for (const QDateTime& t : times)
            QCOMPARE(t.timeZone(), kLisbon);
    }

    void quarterHoursFillSixtyBeforeTwoDays() {
        // Quarter hours from 10:15 to 18:00 give 32 times today; the remaining 28, from 9:00 to
        // 15:45 the next day, reach the cap of 60 before the two days are over.
        const QList<QDateTime> times = Reminders::reminderTimes(lisbon(1, 15, 10, 7), 9, 18, 15);
        QCOMPARE(times.size(), Reminders::kMaxReminders);
        const QStringList wall = wallTimes(times);
        QCOMPARE(wall.first(), u"15 10:15"_s);
        QCOMPARE(wall.at(31), u"15 18:00"_s); // today's last
        QCOMPARE(wall.at(32), u"16 09:00"_s);
        QCOMPARE(wall.last(), u"16 15:45"_s);
    }

    void twoMinutesCountAsFive() {
        // A two-minute interval is raised to five; from 10:07 the first slot is 10:10, and sixty
        // slots end at 15:05.
        const QList<QDateTime> times = Reminders::reminderTimes(lisbon(1, 15, 10, 7), 9, 18, 2);
        QCOMPARE(times.size(), Reminders::kMaxReminders);
        QCOMPARE(times.first(), lisbon(1, 15, 10, 10));
        for (int i = 1; i < times.size(); ++i)
            QCOMPARE(times[i - 1].secsTo(times[i]), 5 * 60);
    }

    void remindersNameDueCardsInTurn() {
        Fixture f;
        DeckCard a, b, c;
        a.id = u"a"_s;
        a.term = u"casa"_s;
        b.id = u"b"_s;
        b.term = u"house"_s;
        b.course = u"en"_s;
        c.id = u"c"_s;
        c.term = u"Haus"_s;
        c.course = u"de"_s;
        f.deck(u"pt"_s, {a, b, c});
        f.due->_bumpLocalDue(u"b"_s, 1); // b falls due first, then the never-answered a and c
        f.reschedule();

        const QList<ReminderNote> pending = f.reminders->pending();
        QCOMPARE(pending.size(), 60);
        QStringList cards;
        for (const ReminderNote& note : pending.mid(0, 4))
            cards.append(note.cardId);
        // The cards are named in due order, b, a then c, and the cycle repeats for the remaining
        // notes.
        QCOMPARE(cards, (QStringList{"b", "a", "c", "b"}));
        // The body is the term and the course's name; a card without a course is shown with the
        // deck's, and "de" appears as its code.
        QCOMPARE(pending[0].body, u"house — English"_s);
        QCOMPARE(pending[1].body, u"casa — Portuguese"_s);
        QCOMPARE(pending[2].body, u"Haus — de"_s);
        QCOMPARE(pending[0].title, u"Time for a card"_s);

        // In a Portuguese interface the reminder speaks Portuguese.
        f.settings({.ui = u"pt"_s});
        f.reschedule();
        QCOMPARE(f.reminders->pending().at(1).body, u"casa — Português"_s);
        QCOMPARE(f.reminders->pending().at(1).title, u"Hora de um cartão"_s);
        // pending still holds the list taken before the language change; ids run from 0 to 59 in
        // time order.
        for (int i = 0; i < pending.size(); ++i)
            QCOMPARE(pending[i].id, i);
        QCOMPARE(pending[0].at, lisbon(1, 15, 10, 15));
        QCOMPARE(pending[0].at.timeZone(), kLisbon);
        QCOMPARE(f.pendingCount(), 60);
        QCOMPARE(f.stored().size(), 60);
    }

    void primaryCourseDecides() {
        Fixture f;
        f.deckOf(2);
        DeckCard word;
        word.id = u"e1"_s;
        word.course = u"en"_s;
        f.deck(u"en"_s, {word});
        // With en first among the courses, every note names the single en card, and none names the
        // two pt cards.
        f.settings({.courses = QStringList{"en", "pt"}});
        f.reschedule();
        for (const ReminderNote& note : f.reminders->pending())
            QCOMPARE(note.cardId, u"e1"_s);
    }

    // Each rescheduling replaces the last: when there is nothing to schedule, nothing is left.
    void nothingToScheduleClearsTheLastSchedule_data() {
        QTest::addColumn<bool>("notifyOff");
        QTest::newRow("no due cards") << false;
        QTest::newRow("reminders off") << true;
    }
    void nothingToScheduleClearsTheLastSchedule() {
        QFETCH(bool, notifyOff);
        Fixture f;
        f.deckOf(3);
        f.reschedule();
        QCOMPARE(f.pendingCount(), 60);

        if (notifyOff)
            f.settings({.notify = false});
        else
            f.deck(u"pt"_s, {});
        f.reschedule();
        QCOMPARE(f.pendingCount(), 0);
        QCOMPARE(f.stored().size(), 0);
        // After a restart the count is still zero, so the emptied schedule was written to storage
        // as well.
        f.restart();
        QCOMPARE(f.pendingCount(), 0);
    }

    void cancelClearsEverything() {
        Fixture f;
        f.deckOf(1);
        f.reschedule();
        QVERIFY(runTask(f.reminders->cancelReminders()).ok());
        QCOMPARE(f.pendingCount(), 0);
        QCOMPARE(f.stored().size(), 0);
        // Nothing is shown after a cancel, even at delivery time.
        f.reminders->deliverDue();
        QVERIFY(f.center.shown.isEmpty());
    }

    void scheduleSurvivesARestartWithoutThePast() {
        Fixture f;
        f.deckOf(3);
        f.reschedule();
        const QList<ReminderNote> before = f.reminders->pending();

        // By 12:00 the eight reminders with ids 0 to 7, from 10:15 to 12:00, are past; 60 − 8
        // leaves 52, and the survivors keep their ids, times, cards and bodies.
        f.now = lisbon(1, 15, 12, 0); // 10:15 to 12:00 fell due while the program was closed
        f.restart();
        QCOMPARE(f.pendingCount(), 52);
        const QList<ReminderNote> after = f.reminders->pending();
        QCOMPARE(after.first().id, 8);
        QCOMPARE(after.first().at, lisbon(1, 15, 12, 15));
        QCOMPARE(after.first().at.timeZone(), kLisbon);
        QCOMPARE(after.first().cardId, before.at(8).cardId);
        QCOMPARE(after.first().body, before.at(8).body);
        QCOMPARE(after.last().at, before.last().at);
        QVERIFY(f.center.shown.isEmpty()); // missed ones are not shown late
        QCOMPARE(f.stored().size(), 52);
    }

    void damagedScheduleFileReadsAsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("[{\"id\":0,\"at\":\"2026-");
        QTest::newRow("an object") << QByteArray("{\"id\":0}");
        QTest::newRow("entries without a time")
            << QByteArray("[{\"id\":0,\"card_id\":\"c0\"},{\"id\":1,\"at\":\"soon\"},7]");
    }
    // The file is overwritten after Reminders is built, and the damaged content then counts as
    // zero reminders.
    void damagedScheduleFileReadsAsEmpty() {
        QFETCH(QByteArray, content);
        Fixture f;
        f.store.writeFile(u"lg_reminders.json"_s, content);
        QCOMPARE(f.pendingCount(), 0);
    }

    void dueReminderIsShownAndClickOpensCards() {
        Fixture f;
        f.deckOf(2);
        // 10:14:59.700, with the clock started, so the 10:15 reminder fires about 300 ms later,
        // well inside the five-second wait.
        f.now = lisbon(1, 15, 10, 14, 59'700); // the first reminder is 300 ms away
        f.startClock();
        f.reschedule();
        QCOMPARE(f.reminders->pending().first().at, lisbon(1, 15, 10, 15));

        QTRY_COMPARE_WITH_TIMEOUT(f.center.shown.size(), 1, 5000);
        QCOMPARE(f.center.shown.first().id, 0);
        QCOMPARE(f.center.shown.first().cardId, u"c0"_s);
        // A shown reminder is removed from both the pending list and the stored file.
        QCOMPARE(f.pendingCount(), 59);
        QCOMPARE(f.stored().size(), 59);

        QSignalSpy opened(f.reminders.get(), &Reminders::reminderOpened);
        // Clicking the shown note, id 0, emits reminderOpened exactly once.
        f.center.click(0);
        QCOMPARE(opened.size(), 1);
    }

    // The machine slept through several reminders: at most the newest is shown, and only a recent one.
    void remindersMissedInSleep_data() {
        QTest::addColumn<QDateTime>("wake");
        QTest::addColumn<int>("shownId");
        QTest::addColumn<int>("left");
        // At 13:05 the twelve reminders from 10:15 to 13:00 are missed; only id 11 at 13:00 is
        // shown, and removing all twelve leaves 48.
        QTest::newRow("newest of the missed") << lisbon(1, 15, 13, 5) << 11 << 48;
        // At 20:30 the newest missed reminder, at 18:00, is too old to show; all 32 of today's are
        // dropped, leaving 28.
        QTest::newRow("too late to matter") << lisbon(1, 15, 20, 30) << -1 << 28;
    }
    void remindersMissedInSleep() {
        QFETCH(QDateTime, wake);
        QFETCH(int, shownId);
        QFETCH(int, left);
        Fixture f;
        f.deckOf(1);
        f.reschedule();
        f.now = wake;
        f.reminders->deliverDue();
        if (shownId < 0) {
            QVERIFY(f.center.shown.isEmpty());
        } else {
            QCOMPARE(f.center.shown.size(), 1);
            QCOMPARE(f.center.shown.first().id, shownId);
        }
        QCOMPARE(f.pendingCount(), left);
        QCOMPARE(f.stored().size(), left);
    }

    void zoneIsResolvedOnceWithAFallback_data() {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QByteArray>("resolved");
        QTest::addColumn<QString>("first");
        // The clock says 01:07 UTC: 10:07 in Tokyo.
        QTest::newRow("named zone") << QByteArray("Asia/Tokyo") << QByteArray("Asia/Tokyo") << u"15 10:15"_s;
        QTest::newRow("unknown zone")
            << QByteArray("Nowhere/Atlantis") << QByteArray("Europe/Lisbon") << u"15 09:00"_s;
    }
    void zoneIsResolvedOnceWithAFallback() {
        QFETCH(QByteArray, zoneId);
        QFETCH(QByteArray, resolved);
        QFETCH(QString, first);
        Fixture f(zoneId);
        f.now = QDateTime(QDate(2026, 1, 15), QTime(1, 7), QTimeZone::utc());
        f.deckOf(1);
        f.reschedule();
        // zone() reports the resolved zone, and each note's time carries that zone.
        QCOMPARE(f.reminders->zone().id(), resolved);
        QCOMPARE(f.reminders->pending().first().at.toString(u"d HH:mm"_s), first);
        QCOMPARE(f.reminders->pending().first().at.timeZone().id(), resolved);
    }

    void permissionFollowsTheDesktop() {
        Fixture f;
        QCOMPARE(runTask(f.reminders->requestNotificationPermission()).value, std::optional<bool>(true));
        // The permission answer follows whether the centre can show notifications.
        f.center.canShow = false;
        QCOMPARE(runTask(f.reminders->requestNotificationPermission()).value, std::optional<bool>(false));
    }

    void desktopCentreWithoutABusDoesNothingQuietly() {
        // initTestCase pointed the session bus at a missing socket, so this centre must report
        // itself unavailable and return from show within two seconds.
        const std::unique_ptr<NotificationCenter> center = makeDesktopNotificationCenter();
        QVERIFY(center);
        QElapsedTimer took;
        took.start();
        QVERIFY(!center->available());
        ReminderNote note;
        note.title = u"Time for a card"_s;
        center->show(note);
        QVERIFY(took.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(RemindersTest)
#include "test_reminders.moc"
