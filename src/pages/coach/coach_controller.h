#pragma once
// The Coach page's state and operations: the scene list, one open scene with its transcript, the
// pace, the recap of the last scene, and the microphone (a take recorded, transcribed and put into
// the input for the learner to check). All conversation logic is the service's; this keeps the
// transcript, sends one message at a time and never touches a widget.

#include "core/wire/study.h"
#include "data/api/api_exception.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lg {

class AppServices;
class L10n;
class VoiceRecorder;

// One message of the transcript; absent values are empty texts.
struct CoachLine {
    bool fromCoach = false;
    QString text;
    QString note;  // user line: the coach's comment on it
    QString gloss; // coach line: the reply translated; user line: what the learner said, translated
    QString fix;   // user line: the corrected form, empty when nothing changed
    friend bool operator==(const CoachLine&, const CoachLine&) = default;
};

class CoachController : public QObject {
    Q_OBJECT
  public:
    struct State {
        bool paired = true;
        bool loading = true;      // the scene list is being fetched
        bool sending = false;     // a start, reply or stop is running
        bool complete = false;    // the service declared the scene done
        QList<CoachTurn::Hint> hints;
        std::optional<QString> error;
        QList<Scenario> scenarios;
        std::optional<Scenario> scene; // none: the picker
        QString pace = QStringLiteral("normal");
        QString course = QStringLiteral("pt");
        QList<CoachLine> lines;
        std::optional<QString> recap;
        bool recording = false;
        bool transcribing = false;
        bool holding = false;     // the microphone button is held down
    };

    // The pace keys in the order of their chips.
    static const QStringList& paces();
    // The English key of a pace's label.
    static QString paceLabel(const QString& pace);

    // recorder: none for the machine's microphone.
    explicit CoachController(AppServices& services, std::unique_ptr<VoiceRecorder> recorder = nullptr,
                             QObject* parent = nullptr);
    ~CoachController() override;

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const QString& input() const { return m_input; }
    [[nodiscard]] const L10n& l10n() const;

    // The page's text box changed; nothing is redrawn for it.
    void setInput(const QString& text);
    // The pace chip: counts from the next scene on.
    void setPace(const QString& pace);
    // A hint chip: its text goes into the input, nothing is sent.
    void useHint(int index);
    // Reads a line aloud, not awaited.
    void speak(const QString& text);

    // The scene list; no token or a refused one shows the pairing prompt.
    QCoro::Task<> _load();
    // The device was linked or unlinked: the primary course again, and load.
    void _onPairing();
    QCoro::Task<> _open(Scenario scenario);
    // Sends the input as the learner's next message.
    QCoro::Task<> _send();
    // "End" and "Go over the mistakes": closes the scene and brings the recap.
    QCoro::Task<> _stop();

    // The microphone button: a tap starts or finishes a take; a long press records while held and
    // a press dragged away throws the take away.
    QCoro::Task<> tapMic();
    QCoro::Task<> holdMic();
    QCoro::Task<> releaseMic();
    QCoro::Task<> _startVoice();
    QCoro::Task<> _finishVoice();
    QCoro::Task<> _cancelVoice();

  signals:
    void changed();
    // The input's text was replaced here (sent, a hint, a transcript); the page shows it.
    void inputReplaced(const QString& text);
    // A message that arose inside a scene, to show at once; it also stays in the state's error.
    void notice(const QString& text);
    // The newest message should come into view.
    void toBottom();

  private:
    void setError(const QString& message, bool inScene);
    [[nodiscard]] QString failureText(const ApiException& error) const;
    // The coach's answer appended, its hints offered (none once done), and read aloud.
    void takeCoachLine(const CoachTurn& turn);
    void replaceInput(const QString& text);
    QCoro::Task<> discardTake();

    AppServices& m_services;
    std::unique_ptr<VoiceRecorder> m_recorder;
    State m_state;
    QString m_input;
    QString m_scenePace;       // the pace the open scene started with
    QString m_listLanguage;    // the interface language the scenes were titled in
    int m_loadTicket = 0;      // only the newest load shows its list
    bool m_voiceStarting = false;
    bool m_finishWhenStarted = false; // the press ended while the microphone was opening
    bool m_cancelWhenStarted = false;
};

} // namespace lg
