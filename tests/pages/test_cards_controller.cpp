// The Cards page without a screen: loading from the service or the local deck, answering through
// the queue, losing the link, courses, study sets and the one-time level offer.

#include "data/notifiers.h"
#include "pages/cards/cards_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QJsonObject cardJson(const QString& id, const QString& trans, const QString& unit = u"casa"_s) {
    return QJsonObject{{u"id"_s, id}, {u"term"_s, u"t_"_s + id}, {u"trans"_s, trans}, {u"unit"_s, unit}};
}

QList<DeckCard> deckOf(int count) {
    QList<DeckCard> cards;
    for (int i = 1; i <= count; ++i)
        cards.append(*DeckCard::fromJson(cardJson(u"d%1"_s.arg(i), u"meaning %1"_s.arg(i))));
    return cards;
}

QCoro::Task<> countCall(int* counter) {
    ++*counter;
    co_return;
}

QCoro::Task<std::optional<int>> levelResult(std::optional<int> known) {
    co_return known;
}

// The program's services over a temporary directory and a scripted service. The service answers
// by path; each status can be changed per test.
struct Fixture : AppFixture {
    explicit Fixture(bool linked = true, std::optional<QString> baseUrl = std::nullopt)
        : AppFixture(baseUrl.value_or(QString())) {
        if (linked) runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) { return reply(r); });
        controller = std::make_unique<CardsController>(*services, 7u);
        controller->setRescheduler([this] { return countCall(&reschedules); });
    }

    ScriptedReply reply(const RecordedRequest& r) {
        if (r.path.startsWith("/api/next")) {
            if (nextStatus != 200) return ScriptedReply::json(nextStatus, R"({"error":"no"})");
            const QJsonObject body{{u"card"_s, nextCard}, {u"isNew"_s, isNew}};
            return ScriptedReply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        if (r.path.startsWith("/api/answer"))
            return ScriptedReply::json(answerStatus, answerStatus == 200 ? R"({"due":"2026-01-16T10:00:00"})"
                                                                       : R"({"error":"no"})");
        if (r.path.startsWith("/api/progress")) {
            if (progressStatus != 200) return ScriptedReply::json(progressStatus, R"({"error":"no"})");
            return ScriptedReply::json(200, u"{\"answers\":%1}"_s.arg(answers).toUtf8());
        }
        if (r.path.startsWith("/api/deck"))
            return ScriptedReply::json(200, R"({"cards":[{"id":"d1","term":"casa","trans":"house"}]})");
        return ScriptedReply::json(404, R"({"error":"no script"})");
    }

    // The paths the service saw that start with `prefix`, in order.
    QStringList seen(const QByteArray& prefix) const {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix)) out.append(QString::fromUtf8(r.path));
        return out;
    }
    QJsonObject storedSettings() const {
        return QJsonDocument::fromJson(fileText(u"lg_settings.json"_s)).object();
    }
    const CardsController::State& state() const { return controller->state(); }
    void setSettings(const Settings::Changes& changes) {
        services->settings().saveSettings(services->settings().settings().copyWith(changes));
    }
    // Waits for detached work (an answer, a load started by a signal) to reach the service.
    bool waitFor(const QByteArray& prefix, int count) {
        return QTest::qWaitFor([&] { return seen(prefix).size() >= count; }, 5000);
    }

    std::unique_ptr<CardsController> controller;
    int reschedules = 0;

    int nextStatus = 200;
    QJsonValue nextCard = cardJson(u"c1"_s, u"house"_s);
    bool isNew = false;
    int answerStatus = 200;
    int progressStatus = 200;
    int answers = 3;
};

} // namespace

class CardsControllerTest : public QObject {
    Q_OBJECT

  private slots:
    void loadsTheServicesCardWithOptionsFromTheCachedDeck() {
        Fixture f;
        f.services->decks().saveDeck(u"pt"_s, deckOf(6));
        f.isNew = true;
        QVERIFY(runTask(f.controller->initState()).ok());
        QVERIFY(!f.state().loading);
        QVERIFY(f.state().paired);
        QVERIFY(!f.state().offline);
        QCOMPARE(f.state().card->id, u"c1"_s);
        QVERIFY(f.state().isNew);
        QCOMPARE(f.state().kind, ExerciseKind::recognise);
        QCOMPARE(f.state().options.size(), 4);
        QVERIFY(f.controller->usesQuiz());
        QCOMPARE(f.seen("/api/next"), QStringList{u"/api/next?course=pt"_s});

        // Flip mode in the settings: the same options, but no quiz.
        f.setSettings({.quizMode = false});
        QVERIFY(!f.controller->usesQuiz());
    }

    // The options come from the course's deck as stored, also before anything loaded it into
    // memory; a card shown without options gets them when its deck arrives, until it is answered.
    void optionsComeFromTheStoredDeckAndFollowItsArrival() {
        Fixture f;
        QStringList stored;
        for (const DeckCard& card : deckOf(5)) stored.append(QString::fromUtf8(card.toJsonText()));
        f.services->storage()._writeJsonText(DeckStore::fileName(u"pt"_s), (u"["_s + stored.join(u',') + u"]"_s).toUtf8());
        QVERIFY(runTask(f.controller->_load()).ok());
        QCOMPARE(f.state().options.size(), 4);

        Fixture empty;
        QVERIFY(runTask(empty.controller->_load()).ok());
        QCOMPARE(empty.state().options.size(), 1); // the card alone: flip controls
        QSignalSpy changes(empty.controller.get(), &CardsController::changed);
        empty.services->decks().saveDeck(u"pt"_s, deckOf(6));
        QCOMPARE(empty.state().options.size(), 4);
        QVERIFY(empty.controller->usesQuiz());
        QVERIFY(changes.count() >= 1);

        // Once answered, a new deck leaves the card as it was asked.
        Fixture answered;
        QVERIFY(runTask(answered.controller->_load()).ok());
        answered.controller->reveal();
        answered.services->decks().saveDeck(u"pt"_s, deckOf(6));
        QCOMPARE(answered.state().options.size(), 1);
    }

    void withoutATokenThePageAsksForPairing() {
        Fixture f(false);
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().paired);
        QVERIFY(!f.state().card);
        QVERIFY(f.seen("/api/next").isEmpty());
    }

    void refusedTokenWhileLoadingAsksForPairing_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }
    void refusedTokenWhileLoadingAsksForPairing() {
        QFETCH(int, status);
        Fixture f;
        f.services->decks().saveDeck(u"pt"_s, deckOf(4));
        f.nextStatus = status;
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().paired);
        // The local deck is not offered to an unlinked device.
        QVERIFY(!f.state().card);

        // Linking again reloads the page.
        f.nextStatus = 200;
        f.notifiers().bumpPaired();
        QVERIFY(QTest::qWaitFor([&] { return f.state().paired && f.state().card; }, 5000));
    }

    void withoutTheServiceTheLocalDeckAnswers_data() {
        QTest::addColumn<bool>("dead");
        QTest::addColumn<int>("status");
        QTest::newRow("no connection") << true << 0;
        QTest::newRow("server error") << false << 500;
    }
    void withoutTheServiceTheLocalDeckAnswers() {
        QFETCH(bool, dead);
        QFETCH(int, status);
        Fixture f(true, dead ? std::optional(deadAddress()) : std::nullopt);
        f.nextStatus = status;
        f.answerStatus = status;
        f.setSettings({.studySet = u"verbos"_s});
        f.services->decks().saveDeck(u"pt"_s, deckOf(5));
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(f.state().offline);
        QVERIFY(f.state().paired);
        // Never answered here: the first card of the deck, whatever the study set, and new as online.
        QCOMPARE(f.state().card->id, u"d1"_s);
        QVERIFY(f.state().isNew);
        QCOMPARE(f.state().waiting, 0);
        QCOMPARE(f.state().options.size(), 4);

        // An answer given now waits in the queue; the page stays offline.
        f.controller->reveal();
        QVERIFY(runTask(f.controller->grade(Grade::good)).ok());
        QVERIFY(f.state().offline);
        QCOMPARE(f.services->queue().pendingAnswers().size(), 1);
        QCOMPARE(f.services->queue().pendingAnswers().first().cardId, u"d1"_s);
        QCOMPARE(f.state().waiting, 1); // the header's marker counts it
        QCOMPARE(f.reschedules, 1);

        // The answered card is due tomorrow, so the next offline card is another one.
        QVERIFY(runTask(f.controller->_load()).ok());
        QCOMPARE(f.state().card->id, u"d2"_s);
        QVERIFY(f.state().isNew);
        QCOMPARE(f.state().waiting, 1);

        // A card answered here before and due again is not new.
        f.services->due().bumpLocalDueFrom(u"d4"_s, 1, QDateTime::currentDateTime().addDays(-2));
        QVERIFY(runTask(f.controller->_load()).ok());
        QCOMPARE(f.state().card->id, u"d4"_s);
        QVERIFY(!f.state().isNew);
        if (dead) return;

        // The service answers again: the load sends what waited, without waiting for an answer.
        f.nextStatus = 200;
        f.answerStatus = 200;
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().offline);
        QTRY_COMPARE(f.state().waiting, 0);
        QVERIFY(f.services->queue().pendingAnswers().isEmpty());
        QCOMPARE(f.seen("/api/answer").size(), 2); // the refused try, then the one that landed
    }

    void anEmptyLocalDeckOfflineShowsAllDone() {
        Fixture f(true, deadAddress());
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().loading);
        QVERIFY(f.state().paired);
        QVERIFY(f.state().offline);
        QVERIFY(!f.state().card);
    }

    void answerOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("reschedules");
        QTest::newRow("taken") << 200 << true << true << false << 1;
        QTest::newRow("taken, reminders off") << 200 << false << true << false << 0;
        QTest::newRow("queued") << 503 << true << true << true << 1;
        // Not linked any more: the reminders are planned anew all the same.
        QTest::newRow("401") << 401 << true << false << false << 1;
        QTest::newRow("403, reminders off") << 403 << false << false << false << 0;
    }
    void answerOutcomes() {
        QFETCH(int, status);
        QFETCH(bool, notify);
        QFETCH(bool, paired);
        QFETCH(bool, offline);
        QFETCH(int, reschedules);
        Fixture f;
        f.setSettings({.notify = notify});
        QVERIFY(runTask(f.controller->_load()).ok());
        f.answerStatus = status;
        f.controller->reveal();
        QVERIFY(runTask(f.controller->grade(Grade::hard)).ok());
        QCOMPARE(f.state().paired, paired);
        QCOMPARE(f.state().offline, offline);
        QCOMPARE(f.reschedules, reschedules);
        const QList<RecordedRequest> requests = f.server.requests();
        const QJsonObject sent = QJsonDocument::fromJson(requests.last().body).object();
        QCOMPARE(sent.value(u"card_id").toString(), u"c1"_s);
        QCOMPARE(sent.value(u"grade").toInt(), 2);
        QCOMPARE(sent.value(u"exercise").toString(), exerciseCode(f.state().kind));
    }

    void aSecondPressForTheSameCardSendsNothing() {
        Fixture f;
        f.services->decks().saveDeck(u"pt"_s, deckOf(6));
        QVERIFY(runTask(f.controller->_load()).ok());
        // Flip: two grade presses before the first answer is through.
        f.controller->reveal();
        QCoro::Task<> good = f.controller->grade(Grade::good);
        QCoro::Task<> easy = f.controller->grade(Grade::easy);
        QVERIFY(runTask(twice(std::move(good), std::move(easy))).ok());
        QCOMPARE(QJsonDocument::fromJson(f.server.requests().last().body).object().value(u"grade").toInt(), 3);
        QVERIFY(f.state().graded);
        QCOMPARE(f.seen("/api/answer").size(), 1);

        // Multiple choice: two taps, one answer; a wrong tap sends "again" and is remembered.
        QVERIFY(runTask(f.controller->_load()).ok());
        const DeckCard asked = *f.state().card;
        DeckCard wrong;
        for (const DeckCard& o : f.state().options)
            if (o.id != asked.id) wrong = o;
        QCoro::Task<> wrongTap = f.controller->pickOption(wrong);
        QCoro::Task<> rightTap = f.controller->pickOption(asked);
        QVERIFY(runTask(twice(std::move(wrongTap), std::move(rightTap))).ok());
        QCOMPARE(f.seen("/api/answer").size(), 2);
        QCOMPARE(QJsonDocument::fromJson(f.server.requests().last().body).object().value(u"grade").toInt(), 1);
        QCOMPARE(f.state().chosen->id, wrong.id);
        QVERIFY(f.state().revealed);
    }

    void nextBeforeAGradeSendsNothing() {
        Fixture f;
        QVERIFY(runTask(f.controller->_load()).ok());
        f.controller->reveal();
        QVERIFY(f.state().revealed);
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().revealed && !f.state().graded && !f.state().chosen);
        // Grading needs the answer shown first.
        QVERIFY(runTask(f.controller->grade(Grade::good)).ok());
        QVERIFY(f.seen("/api/answer").isEmpty());
        QCOMPARE(f.reschedules, 0);
    }

    void aCourseChipIsForThisPageOnly() {
        Fixture f;
        f.setSettings({.courses = QStringList{u"pt"_s, u"en"_s}});
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(runTask(f.controller->pickCourse(u"en"_s)).ok());
        QCOMPARE(f.state().course, u"en"_s);
        QCOMPARE(f.seen("/api/next").last(), u"/api/next?course=en"_s);
        QCOMPARE(f.services->settings().settings().courses, (QStringList{u"pt"_s, u"en"_s}));

        // Linking (or unlinking) puts the page back on the primary course.
        f.notifiers().bumpPaired();
        QCOMPARE(f.state().course, u"pt"_s);
        QVERIFY(f.waitFor("/api/next", 3));
        QCOMPARE(f.seen("/api/next").last(), u"/api/next?course=pt"_s);
    }

    void aStudySetIsSavedAndNarrowsTheNextCard() {
        Fixture f;
        QVERIFY(runTask(f.controller->applyStudySet(u"verbos"_s)).ok());
        QCOMPARE(f.services->settings().settings().studySet, std::optional(u"verbos"_s));
        QCOMPARE(f.seen("/api/next").last(), u"/api/next?course=pt&unit=verbos"_s);
        QCOMPARE(f.storedSettings().value(u"studySet").toString(), u"verbos"_s);

        // Dismissed: nothing changes, nothing loads.
        QVERIFY(runTask(f.controller->applyStudySet(std::nullopt)).ok());
        QCOMPARE(f.seen("/api/next").size(), 1);

        // All sets clears it.
        QVERIFY(runTask(f.controller->applyStudySet(QString())).ok());
        QCOMPARE(f.services->settings().settings().studySet, std::nullopt);
        QCOMPARE(f.seen("/api/next").last(), u"/api/next?course=pt"_s);
    }

    void refreshSyncsTheDecksThenLoads() {
        Fixture f;
        QVERIFY(runTask(f.controller->refresh()).ok());
        const QList<RecordedRequest> requests = f.server.requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests[0].path.startsWith("/api/deck"));
        QVERIFY(requests[1].path.startsWith("/api/next"));
        QCOMPARE(f.services->decks().loadCachedDeck(u"pt"_s).size(), 1);
    }

    void theLevelOfferIsForAccountsWithoutAnswers_data() {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("progressStatus");
        QTest::addColumn<bool>("offer");
        QTest::addColumn<bool>("asked");
        QTest::newRow("new account") << 0 << 200 << true << false;
        QTest::newRow("account with answers") << 3 << 200 << false << true;
        // A failed check asks again next time.
        QTest::newRow("progress failed") << 0 << 500 << false << false;
    }
    void theLevelOfferIsForAccountsWithoutAnswers() {
        QFETCH(int, answers);
        QFETCH(int, progressStatus);
        QFETCH(bool, offer);
        QFETCH(bool, asked);
        Fixture f;
        f.answers = answers;
        f.progressStatus = progressStatus;
        QVERIFY(runTask(f.controller->initState()).ok());
        QCOMPARE(f.state().showLevelOffer, offer);
        QCOMPARE(f.services->settings().settings().levelAsked, asked);
        // What was decided is on disk for the next start.
        QCOMPARE(f.storedSettings().value(u"levelAsked").toBool(), asked);

        // Once asked, the service is not asked again.
        f.controller = std::make_unique<CardsController>(*f.services, 1u);
        const int progressChecks = f.seen("/api/progress").size();
        QVERIFY(runTask(f.controller->_maybeOfferLevel()).ok());
        QCOMPARE(f.seen("/api/progress").size(), progressChecks + (asked ? 0 : 1));
    }

    void answeringTheLevelOffer() {
        Fixture f;
        f.answers = 0;
        QVERIFY(runTask(f.controller->initState()).ok());
        QVERIFY(f.state().showLevelOffer);
        const int loads = f.seen("/api/next").size();

        // The chooser dismissed: the offer stays and nothing is stored.
        QVERIFY(runTask(f.controller->pickLevel([] { return levelResult(std::nullopt); }, true)).ok());
        QVERIFY(f.state().showLevelOffer);
        QVERIFY(!f.services->settings().settings().levelAsked);
        QCOMPARE(f.seen("/api/next").size(), loads);

        // A level set (even one that skips nothing): asked, hidden, and the next card comes.
        QVERIFY(runTask(f.controller->pickLevel([] { return levelResult(0); }, true)).ok());
        QVERIFY(!f.state().showLevelOffer);
        QVERIFY(f.services->settings().settings().levelAsked);
        QCOMPARE(f.seen("/api/next").size(), loads + 1);
    }

    void startingFromScratchAnswersTheOfferWithoutALoad() {
        Fixture f;
        f.answers = 0;
        QVERIFY(runTask(f.controller->initState()).ok());
        const int loads = f.seen("/api/next").size();
        f.controller->startFromScratch();
        QVERIFY(!f.state().showLevelOffer);
        QVERIFY(f.services->settings().settings().levelAsked);
        QCOMPARE(f.seen("/api/next").size(), loads);
    }

    void aLoadOvertakenByANewerOneIsDropped() {
        Fixture f;
        // The first request is slow; the second answers at once with another card.
        int calls = 0;
        f.server.setHandler([&](const RecordedRequest& r) {
            if (!r.path.startsWith("/api/next")) return f.reply(r);
            const QJsonObject body{{u"card"_s, cardJson(calls == 0 ? u"slow"_s : u"fast"_s, u"x"_s)}};
            ScriptedReply reply = ScriptedReply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
            if (calls++ == 0) reply.delayMs = 400;
            return reply;
        });
        QCoro::Task<> slow = f.controller->_load();
        QVERIFY(f.waitFor("/api/next", 1));
        QVERIFY(runTask(f.controller->_load()).ok());
        QCOMPARE(f.state().card->id, u"fast"_s);
        QVERIFY(runTask(std::move(slow)).ok());
        QCOMPARE(f.state().card->id, u"fast"_s);
        QVERIFY(!f.state().loading);
    }
};

QTEST_GUILESS_MAIN(CardsControllerTest)
#include "test_cards_controller.moc"
