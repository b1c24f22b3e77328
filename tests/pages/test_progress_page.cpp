// The Progress page on an offscreen screen: which parts show for which numbers, the forecast and
// readiness drawings, the offline mark, the pairing prompt, opening a failing card's article, and
// loading again on F5 and on every showing.

#include "pages/progress/progress_page.h"
#include "pages/progress/progress_widgets.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/elided_label.h"
#include "ui/list_row.h"
#include "ui/pair_prompt.h"
#include "ui/tone_label.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Forecast counts equal the day index, 0 to 19. By-exercise shares sit on the tone edges, with one
// null share. Eight weak cards have terms written with tags. The day answers cycle 0, 1, 2.
// Readiness has a null grammar value, and its fourth side is left out.
QJsonObject fullStats() {
    QJsonArray forecast;
    for (int i = 0; i < 20; ++i)
        forecast.append(QJsonObject{{u"day"_s, QDate(2026, 1, 12).addDays(i).toString(Qt::ISODate)}, {u"n"_s, i}});
    QJsonArray byExercise;
    const QList<std::pair<QString, QJsonValue>> shares = {
        {u"t_ru"_s, 80}, {u"cloze"_s, 79}, {u"dictation"_s, 59}, {u"voice"_s, QJsonValue::Null}};
    for (const auto& [exercise, pct] : shares)
        byExercise.append(QJsonObject{{u"exercise"_s, exercise}, {u"n"_s, 12}, {u"pct"_s, pct}});
    QJsonArray weakest;
    for (int i = 1; i <= 8; ++i)
        weakest.append(QJsonObject{{u"id"_s, u"w%1"_s.arg(i)}, {u"lapses"_s, 10 - i}, {u"term"_s, u"<b>t%1</b>"_s.arg(i)},
                                   {u"trans"_s, u"meaning %1"_s.arg(i)}});
    QJsonArray days;
    for (int back = 83; back >= 0; --back)
        days.append(QJsonObject{{u"date"_s, QDate(2026, 1, 14).addDays(-back).toString(Qt::ISODate)},
                                {u"answers"_s, back % 3}});
    const QJsonObject ciple{{u"vocabulary"_s, 40}, {u"grammar"_s, QJsonValue::Null}, {u"listening"_s, 55},
                            {u"overall"_s, 38},    {u"words_learned"_s, 600},         {u"words_target"_s, 1500}};
    // These totals leave out the deck sizes and drills, which the page must tolerate.
    return QJsonObject{{u"totals"_s, QJsonObject{{u"answers"_s, 90}, {u"learned"_s, 12}, {u"due_now"_s, 3}}},
                       {u"forecast"_s, forecast},
                       {u"by_exercise"_s, byExercise},
                       {u"weakest"_s, weakest},
                       {u"days"_s, days},
                       {u"ciple"_s, ciple}};
}

// The status applies only to the numbers. The units reply is fixed: frases 5 of 10 and basics 6 of
// 10, with no learned count.
struct Fixture : AppFixture {
    explicit Fixture(bool linked = true) {
        if (linked) runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.startsWith("/api/stats")) {
                if (status != 200) return ScriptedReply::json(status, "{\"error\":\"no\"}");
                return ScriptedReply::json(200, QJsonDocument(stats).toJson(QJsonDocument::Compact));
            }
            if (r.path.startsWith("/api/units")) {
                QJsonArray units;
                units.append(QJsonObject{{u"unit"_s, u"frases"_s}, {u"total"_s, 10}, {u"started"_s, 5}});
                units.append(QJsonObject{{u"unit"_s, u"basics"_s}, {u"total"_s, 10}, {u"started"_s, 6}});
                return ScriptedReply::json(200, QJsonDocument(QJsonObject{{u"units"_s, units}}).toJson());
            }
            return ScriptedReply::json(404, "{}");
        });
        page = std::make_unique<ProgressPage>(*services, host);
        page->resize(420, 800);
    }

    // Shows the page (which loads) and waits for the load to end.
    bool showAndWait() {
        // The page loads each time it is shown, so success means a stats request newer than the
        // count taken before show, and a load that has ended. It returns false after 5 s.
        const int before = statsRequests();
        page->show();
        return QTest::qWaitFor([&] { return statsRequests() > before && !page->controller().state().loading; }, 5000);
    }
    int statsRequests() const {
        int n = 0;
        // The bool adds as 0 or 1, so n counts the stats requests.
        for (const RecordedRequest& r : server.requests()) n += r.path.startsWith("/api/stats");
        return n;
    }
    template <typename T = QWidget> T* find(const QString& name) const { return page->findChild<T*>(name); }
    // A missing child counts as hidden, so tests can check parts that were never built.
    bool visible(QWidget* w) const { return w && w->isVisibleTo(page.get()); }
    bool visible(const QString& name) const { return visible(find(name)); }

    FakePageHost host;
    std::unique_ptr<ProgressPage> page;
    QJsonObject stats = fullStats();
    int status = 200;
};

} // namespace

class ProgressPageTest : public QObject {
    Q_OBJECT

  private slots:
    void drawsTheNumbers() {
        Fixture f;
        QVERIFY(f.showAndWait());
        QVERIFY(f.visible(u"progressList"_s));
        QVERIFY(!f.visible(u"noNumbers"_s));
        QVERIFY(!f.visible(u"progressOffline"_s));

        // The forecast: the first 14 of 20 days, in order, the busiest drawn 60 high.
        auto* chart = f.find<ForecastChart>(u"forecastChart"_s);
        // Only the first 14 of the 20 days are kept. The last bar is 60 high even though day 13 is
        // not the busiest of all 20, so the scale comes from the shown days only.
        QCOMPARE(chart->days().size(), 14);
        QCOMPARE(chart->days().first().day, u"2026-01-12"_s);
        QCOMPARE(chart->days().last().day, u"2026-01-25"_s);
        // The first day's count is 0, which draws the 3-high stub.
        QCOMPARE(chart->barHeights().first(), 3);
        QCOMPARE(chart->barHeights().last(), 60);
        QCOMPARE(chart->letters().mid(0, 3), (QStringList{u"M"_s, u"T"_s, u"W"_s}));

        // Readiness: a side not measured is a dash with an empty bar, never 0 %.
        auto* ciple = f.find<CipleBlock>(u"cipleBlock"_s);
        QCOMPARE(ciple->overall()->text(), u"38%"_s);
        const auto& sides = ciple->sides();
        QCOMPARE(sides[0].value->text(), u"40%"_s);
        // 40 % fills the bar to 0.4.
        QCOMPARE(sides[0].bar->full(), std::optional<double>(0.4));
        QCOMPARE(sides[1].label->text(), u"Grammar"_s);
        QCOMPARE(sides[1].value->text(), u"—"_s);
        QCOMPARE(sides[1].value->tone(), Tone::muted);
        QVERIFY(!sides[1].bar->full());
        QCOMPARE(sides[3].value->text(), u"—"_s); // absent counts as not measured too

        // By exercise, coloured by success.
        QStringList names;
        QList<Tone> tones;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(f.visible(u"exerciseRow_%1"_s.arg(i)));
            // This relies on the row's child labels: the first is the name and the third is the
            // share.
            names.append(f.find(u"exerciseRow_%1"_s.arg(i))->findChildren<ToneLabel*>().at(0)->text());
            tones.append(f.find(u"exerciseRow_%1"_s.arg(i))->findChildren<ToneLabel*>().at(2)->tone());
        }
        QCOMPARE(names, (QStringList{u"Word → meaning"_s, u"Fill the gap"_s, u"Dictation"_s, u"Pronunciation"_s}));
        // Shares of 80, 79, 59 and null fall into the four tone bands in order.
        QCOMPARE(tones, (QList<Tone>{Tone::accent, Tone::accent2, Tone::red, Tone::muted}));

        // The first six failing cards, their text as typed.
        QVERIFY(f.visible(u"weakRow_5"_s));
        QVERIFY(!f.visible(u"weakRow_6"_s));
        // The tags of the term are shown as typed characters, not as formatting.
        QCOMPARE(f.find(u"weakRow_0"_s)->findChild<ToneLabel*>(u"weakTerm"_s)->text(), u"<b>t1</b>"_s);
        QCOMPARE(f.find(u"weakRow_0"_s)->findChild<ElidedLabel*>(u"weakTrans"_s)->text(), u"meaning 1"_s);

        // The calendar: the service's days, today's column last.
        auto* calendar = f.find<StudyCalendar>(u"studyCalendar"_s);
        QVERIFY(f.visible(calendar));
        QCOMPARE(calendar->grid().lastDay, QDate(2026, 1, 14));
        // The day answers cycle 0, 1, 2, so the busiest day has 2.
        QCOMPARE(calendar->grid().most, 2);

        // Units: basics (6 of 10 started) is open and closes frases.
        QVERIFY(f.visible(u"unitRow_1"_s));
        const auto firstUnit = f.find(u"unitRow_0"_s)->findChildren<ToneLabel*>();
        QCOMPARE(firstUnit.at(0)->text(), u"Basics"_s); // by its title, never its id
        // The units reply has no learned count, so the row reads 0 learned of 10.
        QCOMPARE(firstUnit.at(1)->text(), u"0/10"_s);
        // The bar under "0/10" is started work: the row says so, and the note says what the bars are.
        QCOMPARE(f.find(u"unitRow_0"_s)->toolTip(), u"0 learned · 6 started · 10 cards"_s);
        QVERIFY(f.visible(u"unitsNote"_s));
        QList<bool> locks;
        for (int i = 0; i < 2; ++i) locks.append(f.visible(f.find(u"unitRow_%1"_s.arg(i))->findChild<QLabel*>(u"unitLock"_s)));
        // Basics at 6 of 10 is under the 70 % share, so frases, the second row, shows the lock.
        QCOMPARE(locks, (QList<bool>{false, true}));
        QVERIFY(!f.visible(u"noUnits"_s));
    }

    // Parts without data stay out; readiness shows even at zero. An older service sends no days.
    void leavesOutWhatHasNoData() {
        Fixture f;
        // The reply has only totals with zero answers. There are no days, forecast, exercises,
        // weak cards or readiness.
        f.stats = QJsonObject{{u"totals"_s, QJsonObject{{u"answers"_s, 0}}}};
        QVERIFY(f.showAndWait());
        QVERIFY(!f.visible(f.find<ForecastChart>(u"forecastChart"_s)));
        QVERIFY(!f.visible(f.find<StudyCalendar>(u"studyCalendar"_s)));
        QVERIFY(!f.visible(u"exerciseRow_0"_s));
        QVERIFY(!f.visible(u"weakRow_0"_s));
        QVERIFY(f.visible(f.find<CipleBlock>(u"cipleBlock"_s)));
        QCOMPARE(f.find<CipleBlock>(u"cipleBlock"_s)->overall()->text(), u"0%"_s);
        // Missing deck sizes read as 0, and zero drills leave the drills part out.
        QCOMPARE(f.find<ToneLabel>(u"progressTotals"_s)->text(), u"0 answers · 0 pt + 0 en in the deck"_s);
    }

    void withoutAConnection() {
        // A stored copy: its numbers, with the mark and its tooltip.
        Fixture stored;
        // The copy is stored before the page loads. The service then answers 503.
        stored.services->stats().cacheStats(QJsonObject{{u"stats"_s, fullStats()}, {u"course"_s, u"pt"_s}});
        stored.status = 503;
        QVERIFY(stored.showAndWait());
        auto* mark = stored.find<QLabel>(u"progressOffline"_s);
        QVERIFY(stored.visible(mark));
        QCOMPARE(mark->toolTip(), u"Saved numbers — no connection"_s);
        QVERIFY(!stored.visible(u"noNumbers"_s));
        QCOMPARE(stored.find<CipleBlock>(u"cipleBlock"_s)->overall()->text(), u"38%"_s);
        // No units loaded in this run, so the empty units panel shows beside the stored numbers.
        QVERIFY(stored.visible(u"noUnits"_s));

        // None: the two empty panels.
        Fixture none;
        // Without a stored copy, the failing service leaves both panels empty and the offline mark
        // still shows.
        none.status = 503;
        QVERIFY(none.showAndWait());
        QVERIFY(none.visible(u"progressOffline"_s));
        QVERIFY(none.visible(u"noNumbers"_s));
        QVERIFY(!none.visible(u"progressNumbers"_s));
        QVERIFY(none.visible(u"noUnits"_s));
    }

    void refusedLinkShowsThePairingPrompt() {
        Fixture f;
        f.status = 401;
        QVERIFY(f.showAndWait());
        // A 401 swaps the list for the pairing prompt.
        QVERIFY(f.visible(f.page->findChild<PairPrompt*>()));
        QVERIFY(!f.visible(u"progressList"_s));
    }

    // A failing card opens its article: the cached deck's card when it has it.
    void aFailingCardOpensItsArticle() {
        Fixture f;
        QVERIFY(f.showAndWait());
        // The second row is the second weak card, so the host is asked to open w2.
        qobject_cast<ListRow*>(f.find(u"weakRow_1"_s))->click();
        QCOMPARE(f.host.entries, QStringList{u"w2"_s});

        DeckCard cached;
        cached.id = u"w2"_s;
        cached.term = u"casa"_s;
        cached.trans = u"house"_s;
        cached.note = u"a note of the deck"_s;
        f.services->decks().saveDeck(u"pt"_s, {cached});
        // Once the deck holds the card, the stored card wins over the weak entry's own term and
        // meaning.
        QCOMPARE(f.page->controller().weakCard({u"w2"_s, 3, u"x"_s, u"y"_s}), cached);
        // With no deck card for w9, a card is built from the weak entry alone, so it has no note.
        const DeckCard made = f.page->controller().weakCard({u"w9"_s, 3, u"sol"_s, u"sun"_s});
        QCOMPARE(made.id, u"w9"_s);
        QCOMPARE(made.term, u"sol"_s);
        QCOMPARE(made.trans, u"sun"_s);
        QVERIFY(!made.note);
    }

    void loadsAgainOnF5AndOnEveryShowing() {
        Fixture f;
        QVERIFY(f.showAndWait());
        QCOMPARE(f.statsRequests(), 1);
        // The page needs focus for the F5 key press to reach it.
        f.page->setFocus();
        QTest::keyClick(f.page.get(), Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([&] { return f.statsRequests() == 2 && !f.page->controller().state().loading; }, 5000));
        f.page->hide();
        QVERIFY(f.showAndWait());
        // Showing the page again after hiding it sends a third stats request.
        QCOMPARE(f.statsRequests(), 3);
    }
};

QTEST_MAIN(ProgressPageTest)
#include "test_progress_page.moc"
