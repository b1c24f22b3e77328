// The Coach page without a screen: the scene list and the pairing prompt, a conversation with its
// corrections, hints and recap, one request at a time, and the microphone through a recorder that
// plays a prepared take or has no microphone.

#include "data/notifiers.h"
#include "pages/coach/coach_controller.h"
#include "services/voice/recorder.h"
#include "services/voice/voice.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// "Records" by writing a take of `takeBytes` bytes where the real recorder would, and hands it
// over as the real one does: a take under the minimum is deleted and gives none.
class FakeRecorder final : public VoiceRecorder {
  public:
    // The path is where each take is written; tests check QFile::exists on it afterwards to see
    // whether the controller or keepTake removed the take or left it in place.
    explicit FakeRecorder(QString path) : path(std::move(path)) {}
    // Counts every call and reports `microphone` as the result, so setting it false makes the
    // controller see a refused microphone; `starts` staying 0 shows that the controller never
    // asked.
    QCoro::Task<bool> start() override {
        ++starts;
        co_return microphone;
    }
    // Writes `takeBytes` copies of 'a' over any earlier file at `path`, then leaves the
    // keep-or-delete decision to keepTake; if the file cannot be opened nothing is written and
    // keepTake judges whatever is already there.
    QCoro::Task<std::optional<QString>> stop() override {
        ++stops;
        QFile take(path);
        if (take.open(QIODevice::WriteOnly)) take.write(QByteArray(takeBytes, 'a'));
        take.close();
        co_return keepTake(path);
    }
    // Shared with the controller's view of the take: the transcribe tests expect "coach_take.m4a"
    // as the multipart filename.
    QString path;
    // Set to false before tapMic to simulate refused access.
    bool microphone = true;
    // 6000 bytes is the size aTakeIsTranscribedIntoTheInputAndNotSent looks for in the upload;
    // takesThatComeToNothing lowers it to 1999 (dropped, nothing sent) or 4000 (sent).
    int takeBytes = 6000;
    // Counters for calls from the controller: aHoldSlidAwayThrowsTheTakeAway expects one stop
    // after a cancelled hold, theMicrophoneWaitsForTheCoach expects no start while a message is
    // out.
    int starts = 0;
    int stops = 0;
};

// JSON written with single quotes, so the file needs no raw strings (moc skips a class after some).
QByteArray j(const char* text) {
    // Every single quote becomes a double quote, so "{'text':'  '}" turns into {"text":"  "}; an
    // apostrophe meant as text would be turned too, so these strings avoid them.
    return QByteArray(text).replace('\'', '"');
}

// A default coach turn: the gloss is "gloss of " plus the reply, note and the learner's gloss and
// correction are empty, one hint (Sim/Yes) and done false.
QByteArray turnJson(const QString& reply, const QJsonObject& extra = {}) {
    QJsonObject body{{u"reply"_s, reply}, {u"gloss"_s, u"gloss of "_s + reply}, {u"note"_s, u""_s},
                     {u"you_gloss"_s, u""_s}, {u"you_fixed"_s, u""_s},
                     {u"hints"_s, QJsonArray{QJsonObject{{u"pt"_s, u"Sim"_s}, {u"en"_s, u"Yes"_s}}}},
                     {u"done"_s, false}};
    // QJsonObject::insert replaces an existing key, so extra {{"done", true}} overrides the
    // default false and keys not in the defaults are added.
    for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

struct Fixture : AppFixture {
    // The single course becomes the whole course list, which the tests then see as course= in
    // scene requests and as the language field of a transcription.
    explicit Fixture(bool linked = true, QString course = u"pt"_s) {
        services->settings().saveSettings(Settings{}.copyWith({.courses = QStringList{course}}));
        // Without this token the controller stays unpaired and loadFailures expects no request at
        // all.
        if (linked) runTask(services->tokens().setDeviceToken(u"tok"_s));
        // The handler captures `this`, so a test may replace `scenarios`, `coach` or `transcribe`
        // after construction and the next request sees the new value.
        server.setHandler([this](const RecordedRequest& r) {
            // Matched by prefix so any query string (course, ui) gets the same scene list.
            if (r.path.startsWith("/api/coach/scenarios")) return scenarios;
            // Each /api/coach request takes the next queued reply in order; one that finds the
            // queue empty gets a 500 with an empty object.
            if (r.path == "/api/coach") return coach.isEmpty() ? ScriptedReply::json(500, "{}") : coach.takeFirst();
            if (r.path == "/api/transcribe") return transcribe;
            // Everything else, /api/tts included, gets a 404 but is still recorded, which is how
            // the transcript test sees that speech was asked for.
            return ScriptedReply::json(404, j("{'error':'no script'}"));
        });
        // The controller owns the recorder after the move; `recorder` is a plain pointer into it
        // and stays valid only while `controller` lives.
        auto fake = std::make_unique<FakeRecorder>(path(u"coach_take.m4a"_s));
        recorder = fake.get();
        controller = std::make_unique<CoachController>(*services, std::move(fake));
    }

    const CoachController::State& state() const { return controller->state(); }
    // An exact path, or a prefix when the argument ends in '?': seen("/api/coach") leaves out
    // "/api/coach/scenarios?course=pt&ui=en", while seen("/api/coach/scenarios?") takes every
    // query.
    QList<RecordedRequest> seen(const QByteArray& path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path == path || (path.endsWith('?') && r.path.startsWith(path))) out.append(r);
        return out;
    }
    // Bodies in request order, so first() is the scene's start and last() the latest turn or stop.
    QList<QJsonObject> coachBodies() const {
        QList<QJsonObject> out;
        for (const RecordedRequest& r : seen("/api/coach")) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    // A scene open with its first turn.
    void openCafe() {
        // The reply is queued before _open because the start request consumes the head of the
        // queue as soon as it is sent.
        coach.append(ScriptedReply::json(200, turnJson(u"Bom dia! O que vai ser?"_s)));
        // QVERIFY in a void helper only returns from the helper on failure; the test is marked
        // failed but goes on.
        QVERIFY(runTask(controller->_open(cafe)).ok());
        QVERIFY(state().scene.has_value());
    }
    // Same order as openCafe: reply queued first, then the input set, since _send reads the input
    // and sends at once.
    void say(const QString& text, const QByteArray& reply) {
        coach.append(ScriptedReply::json(200, reply));
        controller->setInput(text);
        QVERIFY(runTask(controller->_send()).ok());
    }

    // Fields are key, label and opening line; the key is what the start request sends as
    // "scenario".
    Scenario cafe{u"cafe"_s, u"At the café"_s, u"Bom dia!"_s};
    // Two scenes in wire form; loadFailures swaps in a failing reply before _load.
    ScriptedReply scenarios = ScriptedReply::json(
        200, j("{'scenarios':[{'key':'cafe','label':'At the café','open':'Bom dia!'},{'key':'taxi','label':'Taxi','open':'Para onde?'}]}"));
    QList<ScriptedReply> coach;
    // The surrounding spaces are there to show that the controller trims the text: the input
    // becomes "Queria um galão".
    ScriptedReply transcribe = ScriptedReply::json(200, j("{'text':'  Queria um galão  '}"));
    FakeRecorder* recorder = nullptr;
    std::unique_ptr<CoachController> controller;
};

} // namespace

class CoachControllerTest : public QObject {
    Q_OBJECT

  private slots:
    // The query carries the first course and the interface language, en under default settings,
    // and the request carries the device token header.
    void loadsTheScenesInTheInterfaceLanguage() {
        Fixture f;
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(f.state().paired);
        QVERIFY(!f.state().loading);
        QVERIFY(!f.state().error);
        QCOMPARE(f.state().scenarios.size(), 2);
        QCOMPARE(f.state().scenarios.at(1).open, u"Para onde?"_s);
        // The trailing '?' makes seen() match by prefix, so the exact query can be checked below.
        const auto asked = f.seen("/api/coach/scenarios?");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().path, "/api/coach/scenarios?course=pt&ui=en");
        QCOMPARE(asked.first().header("x-device-token"), "tok");
    }

    // Rows give linked, status, the expected paired flag and the expected error; 401 and 403 mean
    // pairing with no error shown, other failures keep paired and show a message.
    void loadFailures_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("status"); // 0: the service is not there
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("error");
        QTest::newRow("no token: pairing, nothing asked") << false << 200 << false << QString();
        QTest::newRow("401: pairing") << true << 401 << false << QString();
        QTest::newRow("403: pairing") << true << 403 << false << QString();
        QTest::newRow("no connection") << true << 0 << true << u"The coach needs a connection."_s;
        // The body says 'scenes are resting'; the shown message has its first letter raised, as
        // "Unknown scene" does for 'unknown scene' below.
        QTest::newRow("the service's message") << true << 500 << true << u"Scenes are resting"_s;
    }
    void loadFailures() {
        QFETCH(bool, linked);
        QFETCH(int, status);
        QFETCH(bool, paired);
        QFETCH(QString, error);
        // A scripted server cannot drop a connection before answering, so this row builds its own
        // services and controller against an address nothing answers on.
        if (status == 0) {
            // Nothing listens on port 9 of loopback.
            AppFixture elsewhere(u"http://127.0.0.1:9"_s);
            runTask(elsewhere.services->tokens().setDeviceToken(u"tok"_s));
            CoachController c(*elsewhere.services, std::make_unique<FakeRecorder>(elsewhere.path(u"t.m4a"_s)));
            QVERIFY(runTask(c._load()).ok());
            QCOMPARE(c.state().paired, paired);
            QCOMPARE(c.state().error.value_or(QString()), error);
            return;
        }
        Fixture f(linked);
        // Replaced after construction but before _load; the handler reads the member, so this
        // reply is the one served.
        f.scenarios = ScriptedReply::json(status, j("{'error':'scenes are resting'}"));
        QVERIFY(runTask(f.controller->_load()).ok());
        QCOMPARE(f.state().paired, paired);
        QVERIFY(!f.state().loading);
        QCOMPARE(f.state().error.value_or(QString()), error);
        // With no token nothing goes to the server: pairing is shown without asking.
        if (!linked) QCOMPARE(f.server.requestCount(), 0);
    }

    // Once a token exists and the paired notifier fires, the controller reloads on its own with
    // the first course of the new list, "en" here rather than "pt".
    void pairingReloadsWithThePrimaryCourse() {
        Fixture f(false);
        QVERIFY(runTask(f.controller->_load()).ok());
        QVERIFY(!f.state().paired);
        runTask(f.services->tokens().setDeviceToken(u"tok"_s));
        f.services->settings().saveSettings(Settings{}.copyWith({.courses = QStringList{u"en"_s, u"pt"_s}}));
        f.notifiers().bumpPaired();
        // Polls up to 5000 ms because the reload runs on its own, not through a task the test
        // holds.
        QVERIFY(QTest::qWaitFor([&] { return !f.state().loading && f.state().paired; }, 5000));
        QCOMPARE(f.state().course, u"en"_s);
        QCOMPARE(f.seen("/api/coach/scenarios?").last().path, "/api/coach/scenarios?course=en&ui=en");
    }

    // A language change during an open scene asks for nothing; stopping the scene reloads the
    // titles in the new language, and a change on the picker reloads at once.
    void anotherLanguageTitlesTheScenesAgainOnceNoSceneIsOpen() {
        Fixture f;
        QVERIFY(runTask(f.controller->_load()).ok());
        f.openCafe();
        const auto setUi = [&f](const QString& ui) {
            f.services->settings().saveSettings(f.services->settings().settings().copyWith({.ui = ui}));
        };
        setUi(u"pt"_s);
        // Gives the controller time to react to the saved settings before checking that it did
        // not.
        QTest::qWait(50);
        QCOMPARE(f.seen("/api/coach/scenarios?").size(), 1); // the scene goes on undisturbed
        QVERIFY(f.state().scene);
        f.coach.append(ScriptedReply::json(200, j("{'recap':'Pediu um galão.'}")));
        QVERIFY(runTask(f.controller->_stop()).ok());
        QCOMPARE(f.seen("/api/coach/scenarios?").last().path, "/api/coach/scenarios?course=pt&ui=pt");
        QCOMPARE(f.state().recap, std::optional<QString>(u"Pediu um galão."_s));
        // On the picker a change asks at once.
        setUi(u"ru"_s);
        // Three requests: the first load, the reload after the stop, and this one for "ru".
        QVERIFY(QTest::qWaitFor([&] { return f.seen("/api/coach/scenarios?").size() == 3; }, 5000));
        QCOMPARE(f.seen("/api/coach/scenarios?").last().path, "/api/coach/scenarios?course=pt&ui=ru");
    }

    // The first field of a CoachLine is true for the coach's lines and false for the learner's;
    // then text, note, gloss and correction.
    void openingAndReplyingBuildTheTranscript() {
        Fixture f;
        f.openCafe();
        QCOMPARE(f.coachBodies().first(),
                 (QJsonObject{{u"course"_s, u"pt"_s}, {u"scenario"_s, u"cafe"_s}, {u"level"_s, u"normal"_s},
                              {u"start"_s, true}, {u"ui"_s, u"en"_s}}));
        QCOMPARE(f.state().lines, (QList<CoachLine>{{true, u"Bom dia! O que vai ser?"_s, {}, u"gloss of Bom dia! O que vai ser?"_s, {}}}));
        QCOMPARE(f.state().hints.size(), 1);
        QVERIFY(!f.state().sending);
        QVERIFY(!f.state().complete);

        // Leading and trailing spaces are trimmed before sending, and the transcript grows to
        // three lines: opening, learner, reply.
        f.say(u"  um cafe por favor "_s,
              turnJson(u"Mais alguma coisa?"_s, {{u"you_fixed"_s, u"Um café, por favor."_s},
                                                {u"note"_s, u"café takes an accent"_s},
                                                {u"you_gloss"_s, u"a coffee, please"_s}}));
        QCOMPARE(f.coachBodies().last().value(u"message"_s).toString(), u"um cafe por favor"_s);
        QCOMPARE(f.state().lines.size(), 3);
        QCOMPARE(f.state().lines.at(1), (CoachLine{false, u"um cafe por favor"_s, u"café takes an accent"_s,
                                                   u"a coffee, please"_s, u"Um café, por favor."_s}));
        QCOMPARE(f.state().lines.at(2).text, u"Mais alguma coisa?"_s);
        // A successful send empties the input.
        QVERIFY(f.controller->input().isEmpty());
        // The coach's lines are read aloud.
        QVERIFY(QTest::qWaitFor([&] { return !f.seen("/api/tts").isEmpty(); }, 3000));
    }

    // What the reply says about the learner's message, and the line it leaves.
    void userLineAfterTheReply_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("youGloss");
        QTest::addColumn<QString>("youFixed");
        QTest::addColumn<QString>("fix");
        // you_fixed "  Obrigado " trims to the sent text, so no correction is kept; a real
        // difference is kept as given, and an empty one leaves none.
        QTest::newRow("fix equal apart from spaces: no fix")
            << u"Obrigado"_s << u"sounds natural"_s << u"Thank you"_s << u"  Obrigado "_s << QString();
        QTest::newRow("a real fix") << u"obrigada pelo cafe"_s << QString() << QString() << u"Obrigada pelo café"_s
                                    << u"Obrigada pelo café"_s;
        QTest::newRow("nothing to say: the line as sent") << u"Sim"_s << QString() << QString() << QString()
                                                          << QString();
    }
    void userLineAfterTheReply() {
        QFETCH(QString, sent);
        QFETCH(QString, note);
        QFETCH(QString, youGloss);
        QFETCH(QString, youFixed);
        QFETCH(QString, fix);
        Fixture f;
        f.openCafe();
        f.say(sent, turnJson(u"Ok."_s, {{u"note"_s, note}, {u"you_gloss"_s, youGloss}, {u"you_fixed"_s, youFixed}}));
        // The learner's line takes note and gloss straight from the reply and the correction only
        // when it differs from what was sent.
        QCOMPARE(f.state().lines.at(1), (CoachLine{false, sent, note, youGloss, fix}));
    }

    void aDoneTurnHidesTheHintsAndTheRecapClosesTheScene() {
        Fixture f;
        f.openCafe();
        // A done turn marks the scene complete and clears the hints, even though turnJson still
        // sends one.
        f.say(u"Um galão"_s, turnJson(u"Aqui tem. Bom dia!"_s, {{u"done"_s, true}}));
        QVERIFY(f.state().complete);
        QVERIFY(f.state().hints.isEmpty());

        // "Go over the mistakes"
        f.coach.append(ScriptedReply::json(200, j("{'recap':'You ordered a galão.\\ncafe → café'}")));
        QVERIFY(runTask(f.controller->_stop()).ok());
        // The stop request carries only stop and ui, no course, scene or level.
        QCOMPARE(f.coachBodies().last(), (QJsonObject{{u"stop"_s, true}, {u"ui"_s, u"en"_s}}));
        QVERIFY(!f.state().scene);
        QVERIFY(!f.state().sending);
        QVERIFY(!f.state().complete);
        QCOMPARE(f.state().recap, std::optional<QString>(u"You ordered a galão.\ncafe → café"_s));

        // An empty recap still says the scene is over; opening the next one clears it.
        f.openCafe();
        QVERIFY(!f.state().recap);
        f.coach.append(ScriptedReply::json(200, j("{'recap':''}")));
        QVERIFY(runTask(f.controller->_stop()).ok());
        QCOMPARE(f.state().recap, std::optional<QString>(u"Scene closed."_s));
    }

    void emptyPortugueseHintsAreDroppedAndAHintOnlyFillsTheInput() {
        Fixture f;
        QSignalSpy replaced(f.controller.get(), &CoachController::inputReplaced);
        // Two hints, the first with an empty Portuguese side: only the second is kept, so index 0
        // below refers to it.
        f.coach.append(ScriptedReply::json(
            200, turnJson(u"Olá"_s, {{u"hints"_s, QJsonArray{QJsonObject{{u"pt"_s, u""_s}, {u"en"_s, u"Hello"_s}},
                                                            QJsonObject{{u"pt"_s, u"Olá, bom dia"_s}, {u"en"_s, u"Hi"_s}}}}})));
        QVERIFY(runTask(f.controller->_open(f.cafe)).ok());
        QCOMPARE(f.state().hints.size(), 1);
        f.controller->useHint(0);
        QCOMPARE(f.controller->input(), u"Olá, bom dia"_s);
        // useHint both sets the input and emits inputReplaced with the same text, and sends
        // nothing.
        QCOMPARE(replaced.last().first().toString(), u"Olá, bom dia"_s);
        QCOMPARE(f.seen("/api/coach").size(), 1); // only the start
    }

    void failuresOfAScene() {
        Fixture f;
        QSignalSpy notices(f.controller.get(), &CoachController::notice);
        // A failed start goes back to the picker with the message.
        f.coach.append(ScriptedReply::json(400, j("{'error':'unknown scene'}")));
        QVERIFY(runTask(f.controller->_open(f.cafe)).ok());
        QVERIFY(!f.state().scene);
        QVERIFY(!f.state().sending);
        QCOMPARE(f.state().error, std::optional<QString>(u"Unknown scene"_s));

        // A failed reply keeps the scene and the learner's line, and shows the message at once.
        f.openCafe();
        QVERIFY(!f.state().error);
        // A failed reply keeps the scene and the learner's line, with empty note, gloss and
        // correction, and emits one notice with the message.
        f.coach.append(ScriptedReply::json(413, j("{'error':'That message is too long.'}")));
        f.controller->setInput(u"Olá"_s);
        QVERIFY(runTask(f.controller->_send()).ok());
        QVERIFY(f.state().scene);
        QVERIFY(!f.state().sending);
        QCOMPARE(f.state().lines.last(), (CoachLine{false, u"Olá"_s, {}, {}, {}}));
        QCOMPARE(f.state().error, std::optional<QString>(u"That message is too long."_s));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"That message is too long."_s);
        // A reply lost on the way says so in words, not by the socket's name.
        ScriptedReply broken = ScriptedReply::json(200, j("{'reply':'Muito bem.'}"));
        // The body is cut off mid-reply; the shown error is the same wording as for no connection.
        broken.closeMidBody = true;
        f.coach.append(broken);
        f.controller->setInput(u"Olá outra vez"_s);
        QVERIFY(runTask(f.controller->_send()).ok());
        QVERIFY(f.state().scene);
        QCOMPARE(f.state().error, std::optional<QString>(u"The coach needs a connection."_s));

        // A failed stop still closes the scene, with the message on the picker.
        f.coach.append(ScriptedReply::json(500, j("{'error':'database unavailable'}")));
        QVERIFY(runTask(f.controller->_stop()).ok());
        QVERIFY(!f.state().scene);
        QCOMPARE(f.state().error, std::optional<QString>(u"Database unavailable"_s));
        QVERIFY(!f.state().recap);
    }

    void sendTakesOneMessageAtATime() {
        Fixture f;
        f.openCafe();
        // Nothing to send: blank input.
        f.controller->setInput(u"   "_s);
        QVERIFY(runTask(f.controller->_send()).ok());
        QCOMPARE(f.seen("/api/coach").size(), 1);

        ScriptedReply slow = ScriptedReply::json(200, turnJson(u"Certo."_s));
        // The 300 ms delay keeps the first send open while the test tries the other calls.
        slow.delayMs = 300;
        f.coach.append(slow);
        f.controller->setInput(u"Um galão"_s);
        // The task is kept, not awaited; the check below relies on _send having set `sending`
        // before returning it.
        QCoro::Task<> first = f.controller->_send();
        QVERIFY(f.state().sending);
        // While the coach answers: another message, "End" and a new scene are all refused.
        f.controller->setInput(u"E um pastel"_s);
        QVERIFY(runTask(f.controller->_send()).ok());
        QVERIFY(runTask(f.controller->_stop()).ok());
        // Each refused call finishes without a request, so /api/coach stays at two: the start and
        // the first send.
        QVERIFY(runTask(f.controller->_open(Scenario{u"taxi"_s, u"Taxi"_s, {}})).ok());
        QVERIFY(runTask(std::move(first)).ok());
        QCOMPARE(f.seen("/api/coach").size(), 2);
        QCOMPARE(f.state().scene->key, u"cafe"_s);
        QCOMPARE(f.state().lines.size(), 3);
        // The newer text survives the first send's success rather than being emptied with it.
        QCOMPARE(f.controller->input(), u"E um pastel"_s); // the refused text is still there to send
    }

    // setPace during a scene leaves that scene's turns at "normal"; the chosen pace applies from
    // the next start and stays for its turns, and an unknown pace is ignored.
    void theScenesPaceStaysUntilTheNextScene() {
        Fixture f;
        f.openCafe();
        f.controller->setPace(u"street"_s);
        QCOMPARE(f.state().pace, u"street"_s);
        f.say(u"Um galão"_s, turnJson(u"Já está."_s));
        QCOMPARE(f.coachBodies().last().value(u"level"_s).toString(), u"normal"_s);
        f.coach.append(ScriptedReply::json(200, j("{'recap':'ok'}")));
        QVERIFY(runTask(f.controller->_stop()).ok());
        f.openCafe();
        QCOMPARE(f.coachBodies().last().value(u"level"_s).toString(), u"street"_s);
        f.say(u"Bora"_s, turnJson(u"Fixe."_s));
        QCOMPARE(f.coachBodies().last().value(u"level"_s).toString(), u"street"_s);
        f.controller->setPace(u"fast"_s); // not a pace
        QCOMPARE(f.state().pace, u"street"_s);
    }

    // ---- voice

    void aRefusedMicrophoneSaysSo() {
        Fixture f;
        f.openCafe();
        QSignalSpy notices(f.controller.get(), &CoachController::notice);
        f.recorder->microphone = false;
        // With start() reporting false the controller shows the refused-microphone message once
        // and stays out of recording.
        QVERIFY(runTask(f.controller->tapMic()).ok());
        QVERIFY(!f.state().recording);
        QCOMPARE(f.state().error, std::optional<QString>(u"Microphone access is off for Lingrove."_s));
        QCOMPARE(notices.size(), 1);
        QVERIFY(f.seen("/api/transcribe").isEmpty());
    }

    // Rows differ in how the take starts and ends, whether a token exists and the course sent as
    // the language.
    void aTakeIsTranscribedIntoTheInputAndNotSent_data() {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("course");
        QTest::newRow("tap, speak, tap") << false << true << u"pt"_s;
        QTest::newRow("hold, speak, release") << true << true << u"en"_s;
        QTest::newRow("no token: sent without one") << false << false << u"pt"_s;
    }
    void aTakeIsTranscribedIntoTheInputAndNotSent() {
        QFETCH(bool, hold);
        QFETCH(bool, linked);
        QFETCH(QString, course);
        Fixture f(linked, course);
        // The unlinked row records without an open scene; the transcription still goes out, only
        // without a token header.
        if (linked) f.openCafe();
        // Baseline so the check below proves the transcribed text was not sent to the coach.
        const int coachCalls = int(f.seen("/api/coach").size());
        QVERIFY(runTask(hold ? f.controller->holdMic() : f.controller->tapMic()).ok());
        QVERIFY(f.state().recording);
        QCOMPARE(f.state().holding, hold);
        QVERIFY(runTask(hold ? f.controller->releaseMic() : f.controller->tapMic()).ok());
        QVERIFY(!f.state().recording);
        QVERIFY(!f.state().transcribing);

        const auto sent = f.seen("/api/transcribe");
        QCOMPARE(sent.size(), 1);
        const RecordedRequest& r = sent.first();
        QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
        // The multipart language field is the course, the file part is named after the take's
        // file, and the 6000-byte take is the payload.
        QVERIFY(r.body.contains("name=\"language\"\r\n\r\n" + course.toUtf8() + "\r\n"));
        QVERIFY(r.body.contains("name=\"audio\"; filename=\"coach_take.m4a\""));
        QVERIFY(r.body.contains(QByteArray(6000, 'a')));
        // accept-language follows the interface language, en by default.
        QCOMPARE(r.header("accept-language"), "en");
        QCOMPARE(r.header("x-device-token"), linked ? QByteArray("tok") : QByteArray());

        QCOMPARE(f.controller->input(), u"Queria um galão"_s);
        QCOMPARE(f.seen("/api/coach").size(), coachCalls); // left to the learner to send
        // A transcribed take is removed from disk.
        QVERIFY(!QFile::exists(f.recorder->path));
        QVERIFY(!f.state().error);
    }

    void takesThatComeToNothing_data() {
        QTest::addColumn<int>("takeBytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("takeKept");
        // 1999 bytes is dropped before sending; 4000 is sent, and what comes back decides the
        // message and whether the take stays: an empty or blank text removes it, a service error
        // keeps it.
        QTest::newRow("too short: nothing sent, nothing said") << 1999 << 200 << QByteArray() << 0 << QString() << false;
        QTest::newRow("200 without text") << 4000 << 200 << QByteArray("{}") << 1
                                          << u"Didn't catch that — say it again?"_s << false;
        QTest::newRow("200 with blank text") << 4000 << 200 << QByteArray(j("{'text':'  '}")) << 1
                                             << u"Didn't catch that — say it again?"_s << false;
        QTest::newRow("no Portuguese recogniser") << 4000 << 422
                                                  << QByteArray(j("{'error':'No Portuguese recogniser here — type instead.'}"))
                                                  << 1 << u"No Portuguese recogniser here — type instead."_s << true;
        // A body that is not JSON has no message to show, so the general service message is used.
        QTest::newRow("no error text") << 4000 << 502 << QByteArray("<html>") << 1
                                       << u"The Lingrove service is not answering right now. Try again in a moment."_s << true;
    }
    void takesThatComeToNothing() {
        QFETCH(int, takeBytes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, requests);
        QFETCH(QString, error);
        QFETCH(bool, takeKept);
        Fixture f;
        f.openCafe();
        // Set before the taps since stop() is what writes the take at this size.
        f.recorder->takeBytes = takeBytes;
        f.transcribe = ScriptedReply::json(status, body);
        // The first tap starts recording, the second stops it and hands the take on.
        QVERIFY(runTask(f.controller->tapMic()).ok());
        QVERIFY(runTask(f.controller->tapMic()).ok());
        QCOMPARE(int(f.seen("/api/transcribe").size()), requests);
        QCOMPARE(f.state().error.value_or(QString()), error);
        QVERIFY(!f.state().transcribing);
        QVERIFY(!f.state().recording);
        QVERIFY(f.controller->input().isEmpty());
        QCOMPARE(QFile::exists(f.recorder->path), takeKept);
    }

    // Cancelling a hold stops the recorder once, deletes the take and sends nothing; a take
    // started by a tap ignores the cancel and keeps recording.
    void aHoldSlidAwayThrowsTheTakeAway() {
        Fixture f;
        f.openCafe();
        QVERIFY(runTask(f.controller->holdMic()).ok());
        QVERIFY(f.state().recording);
        QVERIFY(runTask(f.controller->_cancelVoice()).ok());
        QVERIFY(!f.state().recording);
        QVERIFY(!f.state().holding);
        QCOMPARE(f.recorder->stops, 1);
        QVERIFY(!QFile::exists(f.recorder->path));
        QVERIFY(f.seen("/api/transcribe").isEmpty());
        // A tap-started take is not a hold: cancelling it does nothing.
        QVERIFY(runTask(f.controller->tapMic()).ok());
        QVERIFY(runTask(f.controller->_cancelVoice()).ok());
        QVERIFY(f.state().recording);
    }

    // tapMic while a message is still out returns without starting the recorder.
    void theMicrophoneWaitsForTheCoach() {
        Fixture f;
        f.openCafe();
        ScriptedReply slow = ScriptedReply::json(200, turnJson(u"Certo."_s));
        slow.delayMs = 300;
        f.coach.append(slow);
        f.controller->setInput(u"Um galão"_s);
        QCoro::Task<> sending = f.controller->_send();
        QVERIFY(runTask(f.controller->tapMic()).ok());
        QCOMPARE(f.recorder->starts, 0);
        QVERIFY(!f.state().recording);
        // Finishes the delayed send so the test does not end with the task pending.
        QVERIFY(runTask(std::move(sending)).ok());
    }
};

// Generates main(), which runs each private slot in turn, once per row for those with a _data
// companion.
QTEST_MAIN(CoachControllerTest)
#include "test_coach_controller.moc"
