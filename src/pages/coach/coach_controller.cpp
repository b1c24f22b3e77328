/*
 * Holds the Coach page's state and runs its operations as coroutines: loading the scene list,
 * opening a scene, sending a message, stopping a scene, and recording a voice take for
 * transcription. Each operation updates State, emits changed so the page redraws, awaits a service
 * call, and then checks through a QPointer that the controller still exists before touching
 * members. The sending flag lets only one start, reply or stop run at a time, and a load ticket
 * lets only the newest load apply its list. Voice work uses m_voiceStarting and two deferred
 * flags, so a release or cancel that arrives while the microphone is opening is carried out once
 * it has opened.
 */
#include "pages/coach/coach_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "services/voice/recorder.h"

#include <QFile>
#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;

const QStringList& CoachController::paces() {
    static const QStringList keys{u"slow"_s, u"normal"_s, u"street"_s};
    return keys;
}

QString CoachController::paceLabel(const QString& pace) {
    if (pace == u"slow") return u"Slow & simple"_s;
    if (pace == u"street") return u"Street"_s;
    // Any other key, including an unknown one, gets the normal label.
    return u"Normal"_s;
}

CoachController::CoachController(AppServices& services, std::unique_ptr<VoiceRecorder> recorder, QObject* parent)
    : QObject(parent), m_services(services), m_recorder(recorder ? std::move(recorder) : deviceRecorder()) {
    m_state.course = m_services.settings().settings().primaryCourse();
    connect(&m_services.notifiers(), &Notifiers::pairedChanged, this, &CoachController::_onPairing);
    // The texts are looked up when drawn: a change of language only redraws.
    connect(&m_services.notifiers(), &Notifiers::settingsChanged, this, &CoachController::changed);
    // The service titles the scenes in the interface language: another language asks for them again,
    // on the picker at once, after the open scene otherwise.
    connect(&m_services.l10n(), &L10n::languageChanged, this, [this] {
        // Reloads at once only on the picker, with nothing in flight and a paired device.
        // Otherwise _stop reloads after the scene, because m_listLanguage no longer matches.
        if (!m_state.scene && !m_state.sending && m_state.paired) detach(_load(), "coach load");
    });
}

CoachController::~CoachController() = default;

const L10n& CoachController::l10n() const {
    return m_services.l10n();
}

void CoachController::setInput(const QString& text) {
    m_input = text;
}

void CoachController::replaceInput(const QString& text) {
    m_input = text;
    emit inputReplaced(text);
}

void CoachController::setPace(const QString& pace) {
    // Unknown keys and the pace already set are ignored, so no redraw is emitted for them.
    if (!paces().contains(pace) || pace == m_state.pace) return;
    m_state.pace = pace;
    emit changed();
}

void CoachController::useHint(int index) {
    if (index < 0 || index >= m_state.hints.size()) return;
    replaceInput(m_state.hints.at(index).pt);
}

void CoachController::speak(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    detach(m_services.audio().speak(text, m_state.course), "coach speech");
}

// What a failed coach request tells the learner: the connection in words, not the socket's name.
QString CoachController::failureText(const ApiException& error) const {
    return error.isOffline() ? l10n().t(u"The coach needs a connection."_s) : error.message;
}

void CoachController::setError(const QString& message, bool inScene) {
    m_state.error = message;
    // The open conversation has no place for it: it shows at once, and on the picker later.
    if (inScene) emit notice(message);
}

void CoachController::_onPairing() {
    m_state.course = m_services.settings().settings().primaryCourse();
    detach(_load(), "coach load");
}

QCoro::Task<> CoachController::_load() {
    QPointer<CoachController> self(this);
    AppServices& services = m_services;
    // Each load takes a new ticket. After every await, the check below compares it with the newest
    // ticket, so an older load that finishes late drops its result. The lambda captures self by
    // reference, which is safe only because the lambda lives no longer than this coroutine frame.
    const int ticket = ++m_loadTicket;
    // A load overtaken by a newer one (a pairing change) must not replace its list.
    const auto current = [&self, ticket] { return self && self->m_loadTicket == ticket; };

    m_state.loading = true;
    m_state.error.reset();
    emit changed();

    const std::optional<QString> token = co_await services.tokens().deviceToken();
    if (!current()) co_return;
    // A missing or empty token counts as unpaired: the pairing prompt is shown and no request is
    // made.
    if (!token || token->isEmpty()) {
        m_state.paired = false;
        m_state.loading = false;
        emit changed();
        co_return;
    }

    // Copied before the await, so the list is tagged with the language it was requested in, even
    // if the language changes while the request runs.
    const QString course = m_state.course;
    const QString language = l10n().language();
    try {
        QList<Scenario> scenarios = co_await services.api().fetchScenarios(course);
        if (!current()) co_return;
        m_state.scenarios = std::move(scenarios);
        m_listLanguage = language;
        m_state.paired = true;
        m_state.loading = false;
    } catch (const ApiException& error) {
        if (!current()) co_return;
        m_state.loading = false;
        // A refused token shows the pairing prompt rather than an error text.
        if (error.isUnpaired())
            m_state.paired = false;
        else
            m_state.error = failureText(error);
    }
    emit changed();
}

QCoro::Task<> CoachController::_open(Scenario scenario) {
    // One request at a time: an open while a start, reply or stop is running does nothing.
    if (m_state.sending) co_return;
    QPointer<CoachController> self(this);
    AppServices& services = m_services;
    m_state.scene = scenario;
    m_state.lines.clear();
    m_state.recap.reset();
    // A message of an earlier scene or load has been seen; this scene's own ones start afresh.
    m_state.error.reset();
    m_state.hints.clear();
    m_state.sending = true;
    m_state.complete = false;
    // The pace is fixed here for the whole scene. _send uses m_scenePace, so a pace chip tapped
    // later only affects the next scene.
    m_scenePace = m_state.pace;
    replaceInput({});
    emit changed();

    const QString course = m_state.course;
    try {
        const CoachTurn turn = co_await services.api().coachStart(course, scenario.key, m_scenePace);
        if (!self) co_return;
        takeCoachLine(turn);
    } catch (const ApiException& error) {
        if (!self) co_return;
        m_state.sending = false;
        // A failed start goes back to the picker, so the error shows there rather than as a
        // notice.
        m_state.scene.reset();
        setError(failureText(error), false);
        emit changed();
    }
}

void CoachController::takeCoachLine(const CoachTurn& turn) {
    m_state.lines.append(CoachLine{true, turn.reply, {}, turn.gloss, {}});
    m_state.hints = turn.done ? QList<CoachTurn::Hint>() : turn.hints;
    m_state.sending = false;
    m_state.complete = turn.done;
    emit changed();
    emit toBottom();
    speak(turn.reply);
}

QCoro::Task<> CoachController::_send() {
    const QString text = m_input.trimmed();
    // Blank input, no open scene, or a request already in flight all make the send do nothing. The
    // input is left as it was.
    if (text.isEmpty() || !m_state.scene || m_state.sending) co_return;
    QPointer<CoachController> self(this);
    AppServices& services = m_services;

    replaceInput({});
    m_state.lines.append(CoachLine{false, text, {}, {}, {}});
    m_state.hints.clear();
    m_state.sending = true;
    emit changed();
    emit toBottom();

    const QString course = m_state.course;
    const QString key = m_state.scene->key;
    try {
        const CoachTurn turn = co_await services.api().coachSay(course, key, m_scenePace, text);
        if (!self) co_return;
        // The feedback goes to the newest learner line, found by walking back from the end. When
        // the note, gloss and correction are all empty, that line is left untouched.
        if (!turn.note.isEmpty() || !turn.youGloss.isEmpty() || !turn.youFixed.isEmpty()) {
            for (qsizetype i = m_state.lines.size() - 1; i >= 0; --i) {
                CoachLine& line = m_state.lines[i];
                if (line.fromCoach) continue;
                line.note = turn.note;
                line.gloss = turn.youGloss;
                // A correction that only trims the message corrects nothing.
                line.fix = turn.youFixed.trimmed() == line.text.trimmed() ? QString() : turn.youFixed;
                break;
            }
        }
        takeCoachLine(turn);
    } catch (const ApiException& error) {
        if (!self) co_return;
        // The learner's line stays: the scene goes on from it.
        m_state.sending = false;
        setError(failureText(error), true);
        emit changed();
    }
}

QCoro::Task<> CoachController::_stop() {
    // Does nothing while another request runs or when no scene is open.
    if (m_state.sending || !m_state.scene) co_return;
    QPointer<CoachController> self(this);
    AppServices& services = m_services;
    m_state.sending = true;
    emit changed();
    // A take still recording belongs to the scene being closed.
    if (m_state.recording) {
        m_state.recording = false;
        m_state.holding = false;
        // The recorder is stopped and its file deleted before the stop request. The flags are
        // cleared first so the page no longer shows recording.
        co_await discardTake();
        if (!self) co_return;
    }

    try {
        const QString recap = co_await services.api().coachStop();
        if (!self) co_return;
        // A blank recap is replaced by a fixed closing text, so the picker always has a recap to
        // show after a stop.
        m_state.recap = recap.trimmed().isEmpty() ? l10n().t(u"Scene closed."_s) : recap;
    } catch (const ApiException& error) {
        if (!self) co_return;
        setError(failureText(error), false);
    }
    // The scene closes whether or not the stop request succeeded.
    m_state.scene.reset();
    m_state.sending = false;
    m_state.complete = false;
    m_state.hints.clear();
    emit changed();
    if (m_listLanguage != l10n().language()) {
        // The language changed during the scene. The load clears the error, so it is kept.
        const std::optional<QString> error = m_state.error;
        co_await _load();
        if (!self) co_return;
        if (!m_state.error) m_state.error = error;
        emit changed();
    }
}

// ---- voice

QCoro::Task<> CoachController::tapMic() {
    // A tap toggles: it finishes a running take, otherwise it starts one.
    if (m_state.recording)
        co_await _finishVoice();
    else
        co_await _startVoice();
}

QCoro::Task<> CoachController::holdMic() {
    m_state.holding = true;
    co_await _startVoice();
}

QCoro::Task<> CoachController::releaseMic() {
    m_state.holding = false;
    // While the microphone is still opening, the finish is deferred: _startVoice finishes the take
    // once start returns.
    if (m_voiceStarting) {
        m_finishWhenStarted = true;
        co_return;
    }
    co_await _finishVoice();
}

QCoro::Task<> CoachController::_startVoice() {
    // Starting is refused during a request, a transcription, a running take or another start in
    // progress.
    if (m_state.sending || m_state.transcribing || m_state.recording || m_voiceStarting) co_return;
    QPointer<CoachController> self(this);
    m_voiceStarting = true;
    // Both deferred flags are reset so that a release or cancel from an earlier press cannot act
    // on this take.
    m_finishWhenStarted = false;
    m_cancelWhenStarted = false;
    const bool started = co_await m_recorder->start();
    if (!self) co_return;
    m_voiceStarting = false;
    if (!started) {
        m_state.holding = false;
        // A refused microphone also clears holding. Inside a scene the message appears as a notice
        // as well.
        setError(l10n().t(u"Microphone access is off for Lingrove."_s), m_state.scene.has_value());
        emit changed();
        co_return;
    }
    m_state.recording = true;
    m_state.error.reset();
    emit changed();
    // The press ended, or was dragged away, while the microphone was still opening.
    if (m_cancelWhenStarted) {
        // _cancelVoice acts only while holding, so holding is set back before calling it.
        m_state.holding = true;
        co_await _cancelVoice();
    } else if (m_finishWhenStarted) {
        co_await _finishVoice();
    }
}

QCoro::Task<> CoachController::_finishVoice() {
    if (!m_state.recording) co_return;
    QPointer<CoachController> self(this);
    AppServices& services = m_services;
    // The page shows transcribing from here until the text or an error comes back, including while
    // the recorder is stopping.
    m_state.recording = false;
    m_state.transcribing = true;
    emit changed();

    const std::optional<QString> take = co_await m_recorder->stop();
    if (!self) co_return;
    if (!take) {
        // Too short to be speech: nothing to send and nothing to say about it.
        m_state.transcribing = false;
        emit changed();
        co_return;
    }

    const QString course = m_state.course;
    QString text;
    try {
        text = co_await services.api().transcribe(*take, course);
    } catch (const ApiException& error) {
        // The take stays; the next one overwrites it.
        if (!self) co_return;
        m_state.transcribing = false;
        setError(error.message, m_state.scene.has_value());
        emit changed();
        co_return;
    }
    // The take file is deleted only after a successful transcription.
    QFile::remove(*take);
    if (!self) co_return;
    m_state.transcribing = false;
    if (text.isEmpty()) {
        setError(u"Didn't catch that — say it again?"_s, m_state.scene.has_value());
        emit changed();
        co_return;
    }
    // The learner checks the transcript and sends it: a misheard word should not reach the coach.
    replaceInput(text);
    emit changed();
}

QCoro::Task<> CoachController::_cancelVoice() {
    if (m_voiceStarting) {
        m_cancelWhenStarted = true;
        co_return;
    }
    // A cancel applies only to a held press that is recording, so a tapped take is never thrown
    // away by a drag.
    if (!m_state.holding || !m_state.recording) co_return;
    QPointer<CoachController> self(this);
    m_state.holding = false;
    m_state.recording = false;
    emit changed();
    co_await discardTake();
}

QCoro::Task<> CoachController::discardTake() {
    // Stops the recorder and deletes the file it produced, if any. An empty result leaves nothing
    // to delete.
    const std::optional<QString> take = co_await m_recorder->stop();
    if (take) QFile::remove(*take);
}

} // namespace lg
