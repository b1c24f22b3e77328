#pragma once
// Recorded takes to text, one at a time on a thread of its own: the decoding waits on GStreamer
// and recognition keeps a core busy for a second or more, neither of which the HTTP thread may do.
// The recogniser is made on that thread, at warmUp() or at the first take, and kept.

#include "speech_recogniser.h"

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>

namespace lg::service {

struct Transcription {
    enum class Outcome { Text, NotAudio, TooLong, Unavailable };
    Outcome outcome = Outcome::Text;
    QString text; // Text: what was heard, possibly empty
};

class Transcriber : public QObject {
    Q_OBJECT
  public:
    using RecogniserFactory = std::function<std::unique_ptr<SpeechRecogniser>(QString* error)>;
    using Done = std::function<void(const Transcription&)>;

    explicit Transcriber(RecogniserFactory factory, QObject* parent = nullptr);
    ~Transcriber() override;

    // Loads the recogniser now (on its thread) instead of at the first take.
    void warmUp();
    // Queues a take; `done` is called later on the transcriber's thread. False when the queue is
    // full; `done` is then never called.
    bool transcribe(QByteArray audio, Done done);

    // A 5-second take takes about a second here: 8 waiting stay well inside a client's 45 seconds.
    static constexpr int kMaxQueued = 8;
    // A minute is far more than one answer to the coach; longer is refused, not cut.
    static constexpr std::chrono::seconds kMaxLength{60};

  private:
    SpeechRecogniser* recogniser(); // on the thread
    Transcription run(const QByteArray& audio);

    RecogniserFactory m_factory;
    std::unique_ptr<SpeechRecogniser> m_recogniser; // used only on m_thread
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread; takes run as its events
    std::atomic<int> m_queued{0};
};

} // namespace lg::service
