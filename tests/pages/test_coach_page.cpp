// The Coach page on an offscreen screen: which view shows for each state, the conversation's
// lines and band, the hint chips, the input bar's keys and hint, and the microphone's gestures.
// With LINGROVE_COACH_SHOTS set to a directory, the states are also saved there as pictures.

#include "pages/coach/coach_page.h"
#include "pages/coach/coach_widgets.h"
#include "services/voice/recorder.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/pair_prompt.h"
#include "ui/pill_chip.h"
#include "ui/snackbar.h"
#include "ui/theme.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Turns every apostrophe into a double quote so JSON can be written inline without escaping, e.g.
// "{'text':'x'}" becomes {"text":"x"}; a text that needs a literal apostrophe cannot be written
// this way.
QByteArray j(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// No microphone unless given a take to hand over, which it writes when stopped.
class Microphone final : public VoiceRecorder {
  public:
    // An empty take stands for a refused microphone: start() then reports false, which the page
    // turns into its microphone error.
    explicit Microphone(QString take = {}) : take(std::move(take)) {}
    // Recording starts only when a take path was given.
    QCoro::Task<bool> start() override { co_return !take.isEmpty(); }
    // Writes 4000 bytes of 'a' to the take path and hands that path over; when the file cannot be
    // opened for writing, which includes the empty path, stop yields std::nullopt and there is
    // nothing to transcribe.
    QCoro::Task<std::optional<QString>> stop() override {
        QFile file(take);
        if (!file.open(QIODevice::WriteOnly)) co_return std::nullopt;
        file.write(QByteArray(4000, 'a'));
        co_return take;
    }
    // The path the recording is written to; empty when this recorder refuses.
    QString take;
};

// Builds one coach turn with a fixed gloss, two hint pairs and done=false; the Portuguese side of
// each hint is what a chip shows.
QByteArray turn(const QString& reply, const QJsonObject& extra = {}) {
    QJsonObject body{{u"reply"_s, reply}, {u"gloss"_s, u"Good morning! What will it be?"_s},
                     {u"hints"_s, QJsonArray{QJsonObject{{u"pt"_s, u"Um galão, por favor"_s}, {u"en"_s, u"A milky coffee"_s}},
                                             QJsonObject{{u"pt"_s, u"Uma bica"_s}, {u"en"_s, u"An espresso"_s}}}},
                     {u"done"_s, false}};
    // QJsonObject::insert replaces an existing key, so extras override the defaults: passing
    // {"done": true} makes the turn end the scene.
    for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Builds the whole page against a scripted service: theme, one course, a device token, the
// handler, then the page, which is shown, started and awaited until loading ends. scenesStatus is
// only the status of the scenario list.
struct Fixture : AppFixture {
    explicit Fixture(int scenesStatus = 200, QString course = u"pt"_s, bool light = false, QSize size = {760, 720},
                     bool microphone = false) {
        applyTheme(*qApp, light, 1.0);
        services->settings().saveSettings(Settings{}.copyWith({.courses = QStringList{course}}));
        runTask(services->tokens().setDeviceToken(u"tok"_s));
        // The scenario list gets scenesStatus with two scenes, in the order the picker numbers
        // them (coachScene_0 is the café); /api/coach hands out queued replies first in, first
        // out; transcription always returns the same sentence; anything else is 404.
        server.setHandler([this, scenesStatus](const RecordedRequest& r) {
            if (r.path.startsWith("/api/coach/scenarios"))
                return ScriptedReply::json(
                    scenesStatus,
                    j("{'scenarios':[{'key':'cafe','label':'No café','open':'Bom dia! O que vai ser?'},"
                      "{'key':'farmacia','label':'Na farmácia','open':'Boa tarde, em que posso ajudar? Tem receita médica "
                      "ou é só para uma coisa de venda livre?'}]}"));
            if (r.path == "/api/coach") {
                // Counted before the reply is chosen, so a request that finds the queue empty and
                // gets 500 still counts; tests compare it to show that nothing went out.
                ++coachCalls;
                // A test must queue the reply before the action that sends it, or the page gets
                // 500.
                return coach.isEmpty() ? ScriptedReply::json(500, "{}") : coach.takeFirst();
            }
            if (r.path == "/api/transcribe") return ScriptedReply::json(200, j("{'text':'Queria uma bica'}"));
            return ScriptedReply::json(404, "{}");
        });
        page = std::make_unique<CoachPage>(*services, host, nullptr,
                                           std::make_unique<Microphone>(microphone ? path(u"take.m4a"_s) : QString()));
        page->resize(size);
        page->show();
        page->start();
        // Kept rather than asserted, since QVERIFY cannot be used in a constructor; a page still
        // loading after 5 s leaves it false.
        loaded = QTest::qWaitFor([this] { return !page->controller().state().loading; }, 5000);
    }

    // Several views can hold children of the same name (each bubble has a bubbleText), so only the
    // first one visible relative to the page counts; nullptr when none is visible.
    template <typename T = QWidget> T* shown(const QString& name) const {
        for (T* w : page->findChildren<T*>(name))
            if (w->isVisibleTo(page.get())) return w;
        return nullptr;
    }
    // The opening turn has to be queued before the click, because the click is what sends
    // /api/coach. A failing QVERIFY here returns only from this helper, not from the test.
    void openCafe() {
        coach.append(ScriptedReply::json(200, turn(u"Bom dia! O que vai ser?"_s)));
        QAbstractButton* scene = shown<QAbstractButton>(u"coachScene_0"_s);
        QVERIFY(scene);
        QTest::mouseClick(scene, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return !page->controller().state().sending; }, 5000));
    }
    // Return with Shift adds a line break, while a plain Return sends the box's whole text.
    void type(const QString& text, Qt::KeyboardModifiers enter = Qt::NoModifier) {
        ReplyBox* box = shown<ReplyBox>(u"coachInput"_s);
        box->setFocus();
        box->insertPlainText(text); // keyClicks only types ASCII
        QTest::keyClick(box, Qt::Key_Return, enter);
    }
    // A no-op unless LINGROVE_COACH_SHOTS names a directory; files are named "<name>-<data
    // tag>.png", e.g. "picker-wide-dark.png".
    void shoot(const QString& name) const {
        const QString dir = qEnvironmentVariable("LINGROVE_COACH_SHOTS");
        if (dir.isEmpty()) return;
        QTest::qWait(300); // the scroll to the newest line
        const QString variant = QString::fromLatin1(QTest::currentDataTag());
        page->grab().save(QDir(dir).filePath(name + u"-"_s + variant + u".png"_s));
    }
    const CoachController::State& state() const { return page->controller().state(); }

    FakePageHost host;
    std::unique_ptr<CoachPage> page;
    QList<ScriptedReply> coach;
    int coachCalls = 0;
    bool loaded = false;
};

} // namespace

class CoachPageTest : public QObject {
    Q_OBJECT

  private slots:
    // A 401 on the scenario list means the token was refused: the pairing prompt shows instead of
    // the picker, and one of its labels must read "The coach".
    void aRefusedTokenShowsThePromptTitledTheCoach() {
        Fixture f(401);
        auto* prompt = f.shown<PairPrompt>(u"pairPrompt"_s);
        QVERIFY(prompt);
        QVERIFY(!f.shown(u"coachPicker"_s));
        bool titled = false;
        for (ToneLabel* label : prompt->findChildren<ToneLabel*>()) titled |= label->text() == u"The coach";
        QVERIFY(titled);
    }

    // Each row runs the same walk-through in a different theme and width; the row name is also
    // part of each screenshot's file name.
    void aSceneFromThePickerToTheRecap_data() {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide-dark") << false << QSize(760, 720);
        QTest::newRow("narrow-light") << true << QSize(380, 720);
    }
    void aSceneFromThePickerToTheRecap() {
        QFETCH(bool, light);
        QFETCH(QSize, size);
        Fixture f(200, u"pt"_s, light, size);
        QVERIFY(f.shown(u"coachPicker"_s));
        QVERIFY(!f.shown(u"coachRecapText"_s));
        QCOMPARE(f.shown<PillChip>(u"coachPace_slow"_s)->text(), u"Slow & simple"_s);
        // Clicking the chip must change the controller's pace, not only the chip's look.
        QTest::mouseClick(f.shown<PillChip>(u"coachPace_slow"_s), Qt::LeftButton);
        QCOMPARE(f.state().pace, u"slow"_s);
        f.shoot(u"picker"_s);

        // After openCafe the conversation replaces the picker, and the scene's first bubble shows
        // the opening line with the turn's gloss under it.
        f.openCafe();
        QVERIFY(!f.shown(u"coachPicker"_s));
        QVERIFY(f.shown(u"coachConversation"_s));
        QCOMPARE(f.shown<TextBlock>(u"bubbleText"_s)->text(), u"Bom dia! O que vai ser?"_s);
        QCOMPARE(f.shown<ToneLabel>(u"bubbleGloss"_s)->text(), u"Good morning! What will it be?"_s);

        // A reply with a correction: the fix and the note under the learner's line, plain text.
        f.coach.append(ScriptedReply::json(
            200, turn(u"Mais alguma coisa?"_s, {{u"you_fixed"_s, u"Queria um galão, por favor."_s},
                                                {u"note"_s, u"\"Queria\" is the polite way to order."_s},
                                                {u"you_gloss"_s, u"I want a galão <please>"_s}})));
        // The angle brackets check that the learner's own text is shown literally, not read as
        // markup.
        f.type(u"quero um galao <please>"_s);
        // Three lines: the opening, the learner's line and the coach's answer, so coachLine_1 is
        // the learner's row and carries the correction and the note.
        QVERIFY(QTest::qWaitFor([&] { return f.state().lines.size() == 3; }, 5000));
        auto* learner = f.page->findChild<BubbleRow*>(u"coachLine_1"_s);
        QCOMPARE(learner->findChild<TextBlock*>(u"bubbleText"_s)->text(), u"quero um galao <please>"_s);
        QCOMPARE(learner->findChild<ToneLabel*>(u"bubbleFix"_s)->text(), u"→ Queria um galão, por favor."_s);
        QCOMPARE(learner->findChild<ToneLabel*>(u"bubbleNote"_s)->textFormat(), Qt::PlainText);
        QVERIFY(learner->findChild<ToneLabel*>(u"bubbleNote"_s)->isVisibleTo(f.page.get()));
        QVERIFY(f.shown(u"coachHints"_s));
        f.shoot(u"conversation"_s);

        // done=true ends the scene: the done panel appears and the hint chips go.
        f.coach.append(ScriptedReply::json(200, turn(u"São 1,20 €. Bom dia!"_s, {{u"done"_s, true}})));
        f.type(u"Só isso, obrigado"_s);
        QVERIFY(QTest::qWaitFor([&] { return f.state().complete; }, 5000));
        QVERIFY(f.shown(u"coachDone"_s));
        QVERIFY(!f.shown(u"coachHints"_s));
        f.shoot(u"complete"_s);

        // The doubled backslash leaves a JSON \n escape in the body, which arrives in the recap as
        // a real line break.
        f.coach.append(ScriptedReply::json(200, j("{'recap':'You ordered a galão and paid.\\nquero → queria'}")));
        QTest::mouseClick(f.shown<QAbstractButton>(u"coachReview"_s), Qt::LeftButton);
        // Review closes the scene; the picker returns with the recap above it.
        QVERIFY(QTest::qWaitFor([&] { return !f.state().scene; }, 5000));
        QVERIFY(f.shown(u"coachPicker"_s));
        QCOMPARE(f.shown<TextBlock>(u"coachRecapText"_s)->text(), u"You ordered a galão and paid.\nquero → queria"_s);
        f.shoot(u"recap"_s);
    }

    // A scene opens from the keyboard, like a link, and the reply box has the keyboard then.
    void aSceneOpensOnEnter() {
        // Without an active window the key click on the focused scene button would not reach it.
        Fixture f;
        f.page->activateWindow();
        f.coach.append(ScriptedReply::json(200, turn(u"Bom dia! O que vai ser?"_s)));
        QAbstractButton* scene = f.shown<QAbstractButton>(u"coachScene_0"_s);
        scene->setFocus();
        QTest::keyClick(scene, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return f.shown(u"coachConversation"_s) && !f.state().sending; }, 5000));
        QCOMPARE(f.state().scene->key, u"cafe"_s);
    }

    // Chip 1 is the second hint, "Uma bica"; clicking it fills the box and puts the cursor at its
    // end, position 8, the length of "Uma bica".
    void hintChipsFillTheInputAndEnterSends() {
        Fixture f;
        f.openCafe();
        const int started = f.coachCalls;
        auto* chip = f.shown<PillChip>(u"coachHint_1"_s);
        QCOMPARE(chip->text(), u"Uma bica"_s);
        QTest::mouseClick(chip, Qt::LeftButton);
        auto* box = f.shown<ReplyBox>(u"coachInput"_s);
        QCOMPARE(box->toPlainText(), u"Uma bica"_s);
        QCOMPARE(box->textCursor().position(), 8);
        // Shift+Enter breaks the line; nothing goes out.
        f.type(u" e"_s, Qt::ShiftModifier);
        // The space and "e" go in at the cursor, and Shift+Return adds the newline.
        QCOMPARE(box->toPlainText(), u"Uma bica e\n"_s);
        // Gives any request a moment to leave before checking that the count has not moved.
        QTest::qWait(50);
        QCOMPARE(f.coachCalls, started);
        // Escape is not "End".
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(f.state().scene);

        f.coach.append(ScriptedReply::json(200, turn(u"Com certeza."_s)));
        f.type(u"um pastel"_s);
        QVERIFY(QTest::qWaitFor([&] { return f.state().lines.size() == 3; }, 5000));
        QCOMPARE(f.coachCalls, started + 1);
        QCOMPARE(f.state().lines.at(1).text, u"Uma bica e\num pastel"_s);
        QVERIFY(box->toPlainText().isEmpty());
    }

    void theInputHintFollowsTheCourse_data() {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Portuguese") << u"pt"_s << u"Responda em português…"_s;
        QTest::newRow("English") << u"en"_s << u"Answer in English…"_s;
    }
    // The placeholder follows the course the fixture was given: pt asks for Portuguese, en for
    // English.
    void theInputHintFollowsTheCourse() {
        QFETCH(QString, course);
        QFETCH(QString, hint);
        Fixture f(200, course);
        f.openCafe();
        QCOMPARE(f.shown<ReplyBox>(u"coachInput"_s)->placeholderText(), hint);
    }

    // The fixture's recorder has no take, so the click fails at once: the error lands in state, a
    // snackbar shows it, and once the scene ends the picker keeps the same text in coachError.
    void aRefusedMicrophoneShowsAtOnceAndOnThePicker() {
        Fixture f;
        f.openCafe();
        QTest::mouseClick(f.shown<MicButton>(u"coachMic"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return f.state().error.has_value(); }, 3000));
        auto* snackbar = f.page->window()->findChild<Snackbar*>();
        QVERIFY(snackbar);
        QCOMPARE(snackbar->text(), u"Microphone access is off for Lingrove."_s);
        // An empty recap is queued for End, and the picker then shows "Scene closed." in its
        // place.
        f.coach.append(ScriptedReply::json(200, j("{'recap':''}")));
        QTest::mouseClick(f.shown<QAbstractButton>(u"coachEnd"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !f.state().scene; }, 5000));
        QCOMPARE(f.shown<ToneLabel>(u"coachError"_s)->text(), u"Microphone access is off for Lingrove."_s);
        QCOMPARE(f.shown<TextBlock>(u"coachRecapText"_s)->text(), u"Scene closed."_s);
    }

    // With a take path the recorder starts; the button and the line under the input switch to the
    // recording look and back.
    void recordingShowsOnTheButtonAndTheTranscriptLandsInTheBox() {
        Fixture f(200, u"pt"_s, false, {760, 720}, true);
        f.openCafe();
        const int started = f.coachCalls;
        auto* mic = f.shown<MicButton>(u"coachMic"_s);
        auto* under = f.shown<ToneLabel>(u"coachUnderLine"_s);
        QCOMPARE(under->tone(), Tone::muted);
        QTest::mouseClick(mic, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return f.state().recording; }, 3000));
        QCOMPARE(mic->look(), MicButton::Look::recording);
        QCOMPARE(under->text(), u"Recording… click the mic again to stop."_s);
        QCOMPARE(under->tone(), Tone::red);
        // The second click stops: the take is written, sent to /api/transcribe, and the transcript
        // lands in the box.
        QTest::mouseClick(mic, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !f.state().recording && !f.state().transcribing; }, 5000));
        QCOMPARE(mic->look(), MicButton::Look::idle);
        QCOMPARE(under->tone(), Tone::muted);
        QCOMPARE(f.shown<ReplyBox>(u"coachInput"_s)->toPlainText(), u"Queria uma bica"_s);
        QCOMPARE(f.coachCalls, started); // checked by the learner first
    }

    // The pointer's gestures on the microphone button.
    void micGestures_data() {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("releasedOn");
        QTest::addColumn<QString>("gesture");
        QTest::newRow("tap") << 0 << true << u"tapped"_s;
        // Waiting 200 ms past kHoldMs makes the press count as a hold.
        QTest::newRow("hold and release") << MicButton::kHoldMs + 200 << true << u"holdEnded"_s;
        QTest::newRow("hold and slide away") << MicButton::kHoldMs + 200 << false << u"holdCancelled"_s;
        QTest::newRow("press and slide away") << 0 << false << QString();
    }
    // Uses a bare MicButton, with no page, so only its own signals are counted.
    void micGestures() {
        QFETCH(int, heldMs);
        QFETCH(bool, releasedOn);
        QFETCH(QString, gesture);
        MicButton mic;
        mic.show();
        QSignalSpy tapped(&mic, &MicButton::tapped);
        QSignalSpy held(&mic, &MicButton::holdStarted);
        QSignalSpy ended(&mic, &MicButton::holdEnded);
        QSignalSpy cancelled(&mic, &MicButton::holdCancelled);
        QTest::mousePress(&mic, Qt::LeftButton, {}, QPoint(20, 20));
        if (heldMs) QTest::qWait(heldMs);
        // Releasing at x=200 instead of the press point stands for sliding off the button.
        QTest::mouseRelease(&mic, Qt::LeftButton, {}, releasedOn ? QPoint(20, 20) : QPoint(200, 20));
        // holdStarted fires for every held row, whether the release was on the button or away from
        // it; a quick press that slides away emits nothing at all.
        QCOMPARE(held.size(), heldMs ? 1 : 0);
        QCOMPARE(tapped.size(), gesture == u"tapped" ? 1 : 0);
        QCOMPARE(ended.size(), gesture == u"holdEnded" ? 1 : 0);
        QCOMPARE(cancelled.size(), gesture == u"holdCancelled" ? 1 : 0);
    }
};

QTEST_MAIN(CoachPageTest)
#include "test_coach_page.moc"
