#pragma once
// Speech on demand: one synthesis at a time on a thread of its own (espeak-ng is not thread-safe),
// each result kept on disk so the same words are synthesised once.

#include "tts_engine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QThread>
#include <functional>

namespace lg::service {

struct SpeechRequest {
    QString text;
    QString course; // "pt" or "en"
    bool slow = false;
};

struct SpeechResult {
    QByteArray mp3;            // empty on failure
    QString error;             // why, when mp3 is empty
    bool nothingToSay = false; // the text held nothing speakable: the request's fault, not ours
};

class SpeechService : public QObject {
    Q_OBJECT
  public:
    using EngineFactory = std::function<std::unique_ptr<TtsEngine>()>;
    using Done = std::function<void(const SpeechResult&)>;

    // The engine is made on the speech thread at the first synthesis.
    SpeechService(QString cacheDir, EngineFactory factory, QObject* parent = nullptr);
    ~SpeechService() override;

    [[nodiscard]] QString cacheFile(const SpeechRequest& request) const;
    // The stored MP3, or empty when it has not been made yet.
    [[nodiscard]] QByteArray cached(const SpeechRequest& request) const;
    // The same request is already being made: a caller can wait for it at no extra cost.
    [[nodiscard]] bool inFlight(const SpeechRequest& request) const;
    // Room in the queue (or the request is in flight already): synthesize() will take it.
    [[nodiscard]] bool accepts(const SpeechRequest& request) const;
    // Makes and stores the MP3, then calls `done` on this object's thread. False when the queue is
    // full; `done` is then never called.
    bool synthesize(const SpeechRequest& request, Done done);

    // The longest text takes ~0.6 s here: 32 of them stay within the 25 s a client waits.
    static constexpr int kMaxQueued = 32;

  private:
    SpeechResult make(const SpeechRequest& request, const QString& path); // on the speech thread
    void finish(const QString& path, const SpeechResult& result);

    QString m_dir;
    EngineFactory m_factory;
    std::unique_ptr<TtsEngine> m_engine; // used only on the speech thread
    QThread m_thread;
    QObject* m_worker = nullptr;           // lives on m_thread; jobs run as its events
    QHash<QString, QList<Done>> m_waiting; // by cache file; this object's thread only
};

} // namespace lg::service
