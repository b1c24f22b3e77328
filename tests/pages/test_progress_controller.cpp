// The Progress page without a screen: loading the numbers and units from a scripted service, the
// copy on disk shown when the service cannot answer, losing the link, and the page's own rules —
// unit order and unlocking, the number formats, the forecast bars and the study calendar.

#include "data/l10n.h"
#include "data/notifiers.h"
#include "pages/progress/progress_controller.h"
#include "pages/progress/progress_rules.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds one unit entry with the same keys the scripted service sends for each unit.
QJsonObject unitJson(const QString& unit, int total, int started, int learned) {
    return QJsonObject{{u"unit"_s, unit}, {u"total"_s, total}, {u"started"_s, started}, {u"learned"_s, learned}};
}

// The answers count is the only value that changes between replies. Tests set it to 1034, 2000 or
// 777 to tell which reply, or which stored copy, ended up on screen. The rest of the object stays
// fixed, so a copy on disk can be compared with statsJson of the same count.
QJsonObject statsJson(int answers) {
    QJsonObject totals{{u"pt_words"_s, 1200}, {u"en_words"_s, 80}, {u"drills"_s, 0},
                       {u"learned"_s, 42},    {u"due_now"_s, 7},    {u"answers"_s, answers}};
    QJsonArray forecast;
    forecast.append(QJsonObject{{u"day"_s, u"2026-01-14"_s}, {u"n"_s, 10}});
    forecast.append(QJsonObject{{u"day"_s, u"2026-01-15"_s}, {u"n"_s, 5}});
    return QJsonObject{{u"totals"_s, totals}, {u"forecast"_s, forecast}, {u"retention_30d"_s, 88}};
}

// Compact JSON bytes, used as reply bodies for the scripted server.
QByteArray text(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The program's services over a temporary directory and a scripted service answering by path.
struct Fixture : AppFixture {
    // The handler captures this and reads statsStatus, answers, statsDelays and units only when a
    // request arrives. A test can therefore change them between two loads and affect only the
    // later one. The controller is created last, after the token and the handler are in place.
    explicit Fixture(bool linked = true, const QString& serviceUrl = {}) : AppFixture(serviceUrl) {
        if (linked) runTask(services->tokens().setDeviceToken(u"tok"_s));
        // Requests are matched by path prefix, so the query string the controller adds does not
        // change which branch answers.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.startsWith("/api/stats")) {
                // A failing status gets an error body at once, with no delay and no numbers.
                if (statsStatus != 200) return ScriptedReply::json(statsStatus, "{\"error\":\"no\"}");
                ScriptedReply reply = ScriptedReply::json(200, text(statsJson(answers)));
                // One delay is taken per stats request, in the order the requests come. For
                // example, {400, 0} holds the first reply 400 ms and answers the second at once.
                // After the list is used up, replies are immediate.
                reply.delayMs = statsDelays.isEmpty() ? 0 : statsDelays.takeFirst();
                return reply;
            }
            if (r.path.startsWith("/api/units")) {
                if (unitsStatus != 200) return ScriptedReply::json(unitsStatus, "{\"error\":\"no\"}");
                return ScriptedReply::json(200, text(QJsonObject{{u"units"_s, units}}));
            }
            // Any path other than the two scripted ones is answered 404.
            return ScriptedReply::json(404, "{\"error\":\"no script\"}");
        });
        controller = std::make_unique<ProgressController>(*services);
    }

    // Lists the recorded request paths, query strings included, in the order they reached the
    // server.
    QStringList seen() const {
        QStringList out;
        for (const RecordedRequest& r : server.requests()) out.append(QString::fromUtf8(r.path));
        return out;
    }
    const ProgressController::State& state() const { return controller->state(); }
    // Parses the controller's copy on disk. A file that does not parse gives an empty object.
    QJsonObject stored() const { return QJsonDocument::fromJson(fileText(u"lg_stats.json"_s)).object(); }

    std::unique_ptr<ProgressController> controller;
    int statsStatus = 200;
    int unitsStatus = 200;
    int answers = 1034;
    QList<int> statsDelays; // per stats request, in order
    // The service's order here is deliberately not the teaching order (frases before basics), so
    // any reordering can be seen.
    QJsonArray units{unitJson(u"frases"_s, 10, 2, 1), unitJson(u"basics"_s, 10, 9, 5)};
};

// Lets a data row build a QList<UnitStat> from a braced list inside the << chain.
QList<UnitStat> unitsOf(std::initializer_list<UnitStat> units) {
    return QList<UnitStat>(units);
}

} // namespace

class ProgressControllerTest : public QObject {
    Q_OBJECT

  private slots:
    // A single _load asks for the numbers first and the units second, keeps the reply on disk, and
    // fills the state. Basics comes first here because the teaching order places it before frases.
    // Basics has 9 of 10 cards started, which is above the 70 % share, so the unit after it is
    // open.
    void loadsTheNumbersThenTheUnitsAndKeepsACopy() {
        Fixture f;
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().loading);
        QVERIFY(f.state().paired);
        QVERIFY(!f.state().offline);
        // The stats request carries the time zone, percent-encoded. The units request carries the
        // course, pt here.
        QCOMPARE(f.seen(), (QStringList{u"/api/stats?tz=Europe%2FLisbon"_s, u"/api/units?course=pt"_s}));
        QCOMPARE(f.state().stats->answers, 1034);
        QCOMPARE(f.state().stats->retention30d, std::optional<int>(88));
        QCOMPARE(f.state().units.size(), 2);
        // The copy keeps the service's object as it came, with the course it was loaded for.
        QCOMPARE(f.stored().value(u"stats"_s).toObject(), statsJson(1034));
        QCOMPARE(f.stored().value(u"course"_s).toString(), u"pt"_s);
        // The units in teaching order: basics before frases whatever the service's order.
        const QList<progress::OrderedUnit> units = f.controller->orderedUnits();
        QCOMPARE(units.at(0).unit.unit, u"basics"_s);
        QVERIFY(units.at(1).open);
    }

    // A service that cannot answer leaves the last stored numbers on screen, marked, and the units
    // as they were; without a stored copy there is nothing to show.
    void aFailedLoadShowsTheStoredCopy_data() {
        // Each row sets up what came before, then makes the next load fail in one of these ways.
        QTest::addColumn<QString>("before"); // "load": a good load first; "copy": only a stored copy
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("statsStatus");
        QTest::addColumn<int>("unitsStatus");
        QTest::addColumn<int>("shownAnswers"); // 0: no numbers
        QTest::addColumn<int>("shownUnits");
        QTest::newRow("service error after a load") << u"load"_s << true << 500 << 200 << 1034 << 2;
        // The numbers arrive, but the units fail, so the whole load counts as failed. 2000 is
        // never shown and nothing is stored: the new numbers are kept only when both requests
        // succeed.
        QTest::newRow("units fail after the numbers") << u"load"_s << true << 200 << 502 << 1034 << 2;
        // Nothing loaded in this run, so the units list is empty. The stored numbers still show
        // even though they were kept for another course.
        QTest::newRow("no connection, copy of an earlier run") << u"copy"_s << false << 200 << 200 << 777 << 0;
        // With neither an earlier load nor a copy, the state has no stats and no units.
        QTest::newRow("service error, no copy") << QString() << true << 500 << 200 << 0 << 0;
    }
    void aFailedLoadShowsTheStoredCopy() {
        QFETCH(QString, before);
        QFETCH(bool, connected);
        QFETCH(int, statsStatus);
        QFETCH(int, unitsStatus);
        QFETCH(int, shownAnswers);
        QFETCH(int, shownUnits);
        // A linked device, pointed at an address that cannot be reached when the row is not
        // connected.
        Fixture f(true, connected ? QString() : deadAddress());
        if (before == u"load") QVERIFY(runTask(f.controller->_load()).ok());
        // Stored for another course: the numbers do not depend on it.
        if (before == u"copy")
            f.services->stats().cacheStats(QJsonObject{{u"stats"_s, statsJson(777)}, {u"course"_s, u"en"_s}});
        // Read after the setup, so the check below proves that only the failing load leaves the
        // file untouched.
        const QByteArray storedBefore = f.fileText(u"lg_stats.json"_s);

        // The service now has other numbers, but the load fails before they are kept.
        f.answers = 2000;
        f.statsStatus = statsStatus;
        f.unitsStatus = unitsStatus;
        // The task itself succeeds even when the service fails. The failure shows only through
        // offline and the kept numbers.
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(f.state().offline);
        QVERIFY(f.state().paired);
        QVERIFY(!f.state().loading);
        // A missing stats value counts as 0, to match the rows that expect no numbers.
        QCOMPARE(f.state().stats ? f.state().stats->answers : 0, shownAnswers);
        QCOMPARE(f.state().units.size(), shownUnits);
        QCOMPARE(f.fileText(u"lg_stats.json"_s), storedBefore); // nothing new stored
    }

    void theLinkRefusedOrMissingAsksForPairing_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("status");
        QTest::newRow("401") << true << 401;
        QTest::newRow("403") << true << 403;
        QTest::newRow("no token") << false << 200;
    }
    // A refused or missing link differs from a service error: paired becomes false, offline stays
    // false, and no numbers are kept.
    void theLinkRefusedOrMissingAsksForPairing() {
        QFETCH(bool, linked);
        QFETCH(int, status);
        Fixture f(linked);
        f.statsStatus = status;
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().paired);
        QVERIFY(!f.state().loading);
        QVERIFY(!f.state().offline);
        QVERIFY(!f.state().stats);
        // Without a token, the controller sends no request at all.
        if (!linked) QCOMPARE(f.server.requestCount(), 0);

        // Linking again reloads by itself, for the settings' course.
        runTask(f.services->tokens().setDeviceToken(u"tok"_s));
        f.statsStatus = 200;
        // The courses list puts en first, and the reload picks its course from these saved
        // settings.
        f.services->settings().saveSettings(Settings{}.copyWith({.courses = QStringList{u"en"_s, u"pt"_s}}));
        f.notifiers().bumpPaired();
        // The test never calls _load here. Only the paired notification can start this reload, and
        // the wait gives up after 5 s.
        QVERIFY(QTest::qWaitFor([&] { return f.state().paired && f.state().stats.has_value(); }, 5000));
        QCOMPARE(f.state().course, u"en"_s);
        QVERIFY(f.seen().contains(u"/api/units?course=en"_s));
    }

    // Loads are not queued: a slow first load that ends after a second one must not put its older
    // numbers back on screen.
    void anOvertakenLoadChangesNothing() {
        Fixture f;
        f.statsDelays = {400, 0};
        QCoro::Task<> first = f.controller->_load();
        // Waiting until the first request is recorded means its reply was already scripted with
        // 1034 before answers changes. Without the wait, both replies could say 2000 and the test
        // would prove nothing.
        QVERIFY(f.server.waitForRequests(1, 5000));
        f.answers = 2000; // what the second request will be told
        // The first reply was scripted with 1034 when it was asked for; the second says 2000.
        QVERIFY(runTask(f.controller->_load()).ok());
        QCOMPARE(f.state().stats->answers, 2000);
        // The first load ends only now, after its 400 ms delay. Its older 1034 must be dropped.
        QVERIFY(runTask(std::move(first)).ok());
        QCOMPARE(f.state().stats->answers, 2000);
        QVERIFY(!f.state().loading);
    }

    // Teaching order first, then the rest as received; the next unit opens at 70 % started.
    void unitsInTeachingOrderAndUnlocked_data() {
        // Each row runs the rule on units as received and gives the names and open flags in the
        // expected order.
        QTest::addColumn<QString>("course");
        QTest::addColumn<QList<UnitStat>>("received");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<bool>>("open");
        // All units are fully started, so every unit is open. The known pt names go first in
        // teaching order. The unknown zz follows in the order received.
        QTest::newRow("order") << u"pt"_s
                               << unitsOf({{u"casa"_s, 10, 10, 0},
                                           {u"basics"_s, 10, 10, 0},
                                           {u"zz"_s, 10, 10, 0},
                                           {u"frases"_s, 10, 10, 0}})
                               << QStringList{u"basics"_s, u"frases"_s, u"casa"_s, u"zz"_s}
                               << QList<bool>{true, true, true, true};
        // Basics at 7 of 10 reaches 0.7 and opens frases. Frases at 6 of 10 does not, so numeros
        // stays closed. Verbos also stays closed even though it is fully started: once one unit is
        // closed, every unit after it is closed too.
        QTest::newRow("0.7 opens, 0.6 closes the rest")
            << u"pt"_s
            << unitsOf({{u"basics"_s, 10, 7, 0}, {u"frases"_s, 10, 6, 0}, {u"numeros"_s, 10, 10, 0},
                        {u"verbos"_s, 10, 10, 0}})
            << QStringList{u"basics"_s, u"frases"_s, u"numeros"_s, u"verbos"_s}
            << QList<bool>{true, true, false, false};
        // 21 of 30 is exactly 70 %, and it still opens the next unit: the share is inclusive.
        QTest::newRow("21 of 30 is the share exactly")
            << u"pt"_s << unitsOf({{u"basics"_s, 30, 21, 0}, {u"frases"_s, 30, 0, 0}})
            << QStringList{u"basics"_s, u"frases"_s} << QList<bool>{true, true};
        // The first unit is open even with no cards. With a total of 0 it never reaches the share,
        // so frases and casa stay closed despite being fully started and learned.
        QTest::newRow("an empty unit closes all after it")
            << u"pt"_s << unitsOf({{u"basics"_s, 0, 0, 0}, {u"frases"_s, 10, 10, 10}, {u"casa"_s, 10, 10, 10}})
            << QStringList{u"basics"_s, u"frases"_s, u"casa"_s} << QList<bool>{true, false, false};
        // zz keeps the place of its first entry but takes the numbers of its last entry (10
        // started). So yy opens, and the check after the loop confirms started is 10.
        QTest::newRow("a repeated name: last numbers, first place")
            << u"pt"_s << unitsOf({{u"zz"_s, 10, 0, 0}, {u"yy"_s, 10, 10, 0}, {u"zz"_s, 10, 10, 0}})
            << QStringList{u"zz"_s, u"yy"_s} << QList<bool>{true, true};
        // For en the order is glue, work, mine. Glue at 8 of 10 opens work, and work at 7 of 10
        // opens mine.
        QTest::newRow("english course")
            << u"en"_s << unitsOf({{u"mine"_s, 4, 4, 0}, {u"work"_s, 10, 7, 0}, {u"glue"_s, 10, 8, 0}})
            << QStringList{u"glue"_s, u"work"_s, u"mine"_s} << QList<bool>{true, true, true};
        // A course with no teaching order keeps the order received. B at 1 of 10 closes a.
        QTest::newRow("a course without an order")
            << u"fr"_s << unitsOf({{u"b"_s, 10, 1, 0}, {u"a"_s, 10, 10, 0}})
            << QStringList{u"b"_s, u"a"_s} << QList<bool>{true, false};
    }
    void unitsInTeachingOrderAndUnlocked() {
        QFETCH(QString, course);
        QFETCH(QList<UnitStat>, received);
        QFETCH(QStringList, order);
        QFETCH(QList<bool>, open);
        QStringList names;
        QList<bool> opened;
        // The free rule is called directly, without a controller or a service.
        const QList<progress::OrderedUnit> units = progress::orderedUnits(course, received);
        for (const progress::OrderedUnit& unit : units) {
            names.append(unit.unit.unit);
            opened.append(unit.open);
        }
        QCOMPARE(names, order);
        QCOMPARE(opened, open);
        if (QByteArray(QTest::currentDataTag()).startsWith("a repeated"))
            QCOMPARE(units.at(0).unit.started, 10);
    }

    void numbersAsTheyAreWritten_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("drills");
        QTest::addColumn<std::optional<int>>("retention");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("retentionText");
        QTest::addColumn<QString>("words");
        // English groups thousands with commas. The drills part is left out when the count is
        // zero, as it is here.
        QTest::newRow("en, no drills") << u"en"_s << 0 << std::optional<int>(87)
                                       << u"1,034 answers · 1,200 pt + 80 en in the deck"_s << u"87%"_s
                                       << u"600 of 1,500 A2 words"_s;
        // Drills appear as a last segment once non-zero. A missing retention shows as a dash, not
        // 0 %.
        QTest::newRow("en, drills, no retention") << u"en"_s << 3 << std::optional<int>()
                                                  << u"1,034 answers · 1,200 pt + 80 en in the deck · 3 drills"_s
                                                  << u"—"_s << u"600 of 1,500 A2 words"_s;
        // Portuguese and Russian group thousands with a non-breaking space. One drill takes the
        // singular. A retention of 0 is still shown as 0 %.
        QTest::newRow("pt, one drill") << u"pt"_s << 1 << std::optional<int>(0)
                            << u"1\u00a0034 respostas · 1\u00a0200 pt + 80 en no baralho · 1 exercício de gramática"_s
                            << u"0%"_s << u"600 de 1\u00a0500 palavras do A2"_s;
        QTest::newRow("ru") << u"ru"_s << 0 << std::optional<int>(100)
                            << u"Ответов: 1\u00a0034 · в колоде 1\u00a0200 pt + 80 en"_s << u"100%"_s
                            << u"600 из 1\u00a0500 слов уровня A2"_s;
    }
    void numbersAsTheyAreWritten() {
        QFETCH(QString, language);
        QFETCH(int, drills);
        QFETCH(std::optional<int>, retention);
        QFETCH(QString, totals);
        QFETCH(QString, retentionText);
        QFETCH(QString, words);
        AppFixture f;
        f.services->settings().saveSettings(Settings{}.copyWith({.ui = language, .ruEnabled = true}));
        Stats stats;
        stats.answers = 1034;
        stats.ptWords = 1200;
        stats.enWords = 80;
        stats.drills = drills;
        stats.retention30d = retention;
        // wordsLine reads only these two values of the readiness numbers.
        stats.ciple.wordsLearned = 600;
        stats.ciple.wordsTarget = 1500;
        QCOMPARE(progress::totalsLine(stats, f.l10n()), totals);
        QCOMPARE(progress::percentText(stats.retention30d), retentionText);
        QCOMPARE(progress::wordsLine(stats.ciple, f.l10n()), words);
    }

    void shareColoursAndExerciseNames() {
        // Bands as checked at their edges: no share is muted, 80 and above is accent, 60 to 79 is
        // accent2, and below 60 is red.
        const QList<std::pair<std::optional<int>, Tone>> tones = {
            {std::nullopt, Tone::muted}, {100, Tone::accent}, {80, Tone::accent}, {79, Tone::accent2},
            {60, Tone::accent2},         {59, Tone::red},     {0, Tone::red}};
        for (const auto& [pct, tone] : tones) QCOMPARE(progress::shareTone(pct), tone);

        QCOMPARE(progress::exerciseLabel(u"t_ru"_s), u"Word → meaning"_s);
        QCOMPARE(progress::exerciseLabel(u"trans_term"_s), u"Meaning → word"_s);
        QCOMPARE(progress::exerciseLabel(u"app_talk"_s), u"Coach (app)"_s);
        // A key with no label comes back unchanged.
        QCOMPARE(progress::exerciseLabel(u"minimal_pairs"_s), u"minimal_pairs"_s);
        // Every label of the table has its translations.
        AppFixture f;
        f.services->settings().saveSettings(Settings{}.copyWith({.ui = u"pt"_s}));
        // With the interface in Portuguese, a label that t() returns unchanged has no translation.
        // The assertion fails with that label printed.
        for (const QString& key : {u"app_term_trans"_s, u"app_trans_term"_s, u"app_listen"_s, u"term_trans"_s,
                                   u"ru_t"_s, u"audio"_s, u"dictation"_s, u"cloze"_s, u"drill"_s, u"voice"_s,
                                   u"type"_s, u"app_talk"_s}) {
            const QString label = progress::exerciseLabel(key);
            QVERIFY2(f.l10n().t(label) != label, qPrintable(label));
        }
    }

    void forecastBars() {
        // One empty day still shows a stub; the busiest day is 60 high.
        QCOMPARE(progress::forecastScale({{u"2026-01-12"_s, 0}}), 1);
        // A zero count still gets a bar 3 high.
        QCOMPARE(progress::forecastBarHeight(0, 1), 3);
        const QList<Stats::ForecastDay> two{{u"2026-01-12"_s, 10}, {u"2026-01-13"_s, 5}};
        // The scale of these two days is 10, the busiest count. 10 gives the full 60, and 5 gives
        // 30.
        QCOMPARE(progress::forecastBarHeight(10, progress::forecastScale(two)), 60);
        QCOMPARE(progress::forecastBarHeight(5, progress::forecastScale(two)), 30);
        // 1 of 100 works out below 3 and is raised to the same 3-high stub.
        QCOMPARE(progress::forecastBarHeight(1, 100), 3);

        // Monday first; an unreadable day reads as Monday.
        QStringList letters;
        // The seven consecutive days of the loop run Monday to Sunday.
        for (int day = 12; day <= 18; ++day) letters.append(progress::weekdayLetter(u"2026-01-%1"_s.arg(day), u"en"_s));
        QCOMPARE(letters, (QStringList{u"M"_s, u"T"_s, u"W"_s, u"T"_s, u"F"_s, u"S"_s, u"S"_s}));
        // Text that is not a date falls back to the Monday letter.
        QCOMPARE(progress::weekdayLetter(u"soon"_s, u"en"_s), u"M"_s);
        // Thursday is "Q" (quinta) in Portuguese and "Ч" in Russian.
        QCOMPARE(progress::weekdayLetter(u"2026-01-15"_s, u"pt"_s), u"Q"_s);
        QCOMPARE(progress::weekdayLetter(u"2026-01-15"_s, u"ru"_s), u"Ч"_s);
    }

    // The service's days, oldest first, ending today: twelve Monday-first weeks ending in today's.
    void calendarFromTheServicesDays() {
        Fixture f;
        QJsonArray days;
        const QDate today(2026, 1, 14); // a Wednesday
        // Eighty-four days end today: 40 answers today, 10 yesterday, 7 on the day 80 back, and 0
        // on every other day.
        for (int back = 83; back >= 0; --back)
            days.append(QJsonObject{{u"date"_s, today.addDays(-back).toString(Qt::ISODate)},
                                    {u"answers"_s, back == 0 ? 40 : back == 1 ? 10 : back == 80 ? 7 : 0}});
        QJsonObject stats = statsJson(5);
        stats.insert(u"days"_s, days);
        // This replaces the fixture's handler and captures stats by reference. The units reply is
        // an empty list.
        f.server.setHandler([&](const RecordedRequest& r) {
            if (r.path.startsWith("/api/stats")) return ScriptedReply::json(200, text(stats));
            return ScriptedReply::json(200, "{\"units\":[]}");
        });
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(f.state().stats->days);
        const progress::CalendarGrid grid = progress::calendarGrid(*f.state().stats->days);

        // Today's Monday is 2 days back, so the first column starts 2 + 77 = 79 days back. That is
        // why the day 80 back falls outside the grid.
        QCOMPARE(grid.firstMonday, QDate(2025, 10, 27)); // 11 weeks before today's Monday
        QCOMPARE(grid.firstMonday.dayOfWeek(), 1);
        QCOMPARE(grid.lastDay, today);
        // 77 cells for the eleven full weeks, plus Monday to Wednesday of the current week.
        QCOMPARE(grid.cells.size(), 11 * 7 + 3); // the last column stops at Wednesday
        // at takes the column (week) first, then the row (0 for Monday).
        QCOMPARE(grid.at(11, 2)->date, today);
        QCOMPARE(grid.at(11, 2)->answers, std::optional<int>(40));
        QCOMPARE(grid.at(11, 1)->answers, std::optional<int>(10));
        QVERIFY(!grid.at(11, 3)); // Thursday has not come yet
        // The busiest day in the grid sets the top of the level scale.
        QCOMPARE(grid.most, 40);
        // The days before the first column are left out, so 7 answers 80 days back are not drawn.
        for (const progress::CalendarCell& cell : grid.cells) QVERIFY(cell.answers != std::optional<int>(7));

        // With 40 as the busiest day, the levels behave like quarters: 10 is the top of level 1,
        // 11 starts level 2, and 40 reaches level 4.
        QCOMPARE(progress::calendarLevel(0, 40), 0);
        QCOMPARE(progress::calendarLevel(1, 40), 1);
        QCOMPARE(progress::calendarLevel(10, 40), 1);
        QCOMPARE(progress::calendarLevel(11, 40), 2);
        QCOMPARE(progress::calendarLevel(40, 40), 4);

        QCOMPARE(progress::calendarTip(*grid.at(11, 2), f.l10n()), u"Wed 14 Jan 2026 · 40 answers"_s);
        // A count of 1 takes the singular form.
        QCOMPARE(progress::calendarTip({today, 1}, f.l10n()), u"Wed 14 Jan 2026 · 1 answer"_s);
    }
};

// The .moc include is needed because the test class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(ProgressControllerTest)
#include "test_progress_controller.moc"
