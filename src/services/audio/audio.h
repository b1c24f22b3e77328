#pragma once
// Every sound of the program goes through one player, with a file cache so a sound heard once
// plays again without a connection. Nothing here raises: failures are false, 0 or nothing.

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lg {

// What actually makes the sound. The real one wraps Qt Multimedia; tests give a fake.
class AudioOutput : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Cuts off whatever plays.
    virtual void stop() = 0;
    // Starts a local file path or an address at the rate; false when it cannot start at all.
    virtual bool play(const QString& source, double rate) = 0;
    // Sets up the platform's audio context; false when the platform refuses.
    virtual bool configure(QString* error) { Q_UNUSED(error); return true; }
  signals:
    // The current source ended: played through, or stopped by an error (no device, no decoder).
    void finished();
    // The current source could not be played (no device, no decoder); finished() follows.
    void failed();
};

struct AudioConfig {
    QString baseUrl;  // the service, no trailing slash
    QString cacheDir; // empty: the per-user cache directory, looked up on first use
    std::chrono::milliseconds ttsLimit{25000};
    std::chrono::milliseconds playLimit{20000};
    std::chrono::milliseconds prefetchLimit{15000};
};

class Audio : public QObject {
    Q_OBJECT
  public:
    using OutputFactory = std::function<AudioOutput*(QObject* parent)>;
    // Without a factory the Qt Multimedia output is created on first use.
    explicit Audio(AudioConfig config, OutputFactory makeOutput = {}, QObject* parent = nullptr);
    ~Audio() override;

    static constexpr double kNormalRate = 1.0;
    static constexpr double kSlowRate = 0.65;
    static constexpr int kPieceLimit = 280;

    QCoro::Task<> initAudio();
    QCoro::Task<bool> playAudio(QString url, bool slow = false);
    QCoro::Task<bool> speak(QString text, QString course, bool slow = false);
    QCoro::Task<> speakLong(QString text);
    // Downloads what is not cached yet, stopping at the first failed download; the number fetched.
    QCoro::Task<int> prefetchAudio(QStringList urls);
    QCoro::Task<qint64> audioCacheBytes();
    QCoro::Task<> clearAudioCache();

    // "audio_" + the name with every character outside [A-Za-z0-9._-] as "_".
    [[nodiscard]] static QString cacheFileName(const QString& name);
    // The speech file's name: "tts_<course>_<hash>.mp3".
    [[nodiscard]] static QString speechName(const QString& text, const QString& course);
    // Deterministic across runs.
    [[nodiscard]] static qint64 textHash(const QString& text);
    // Sentences packed into pieces of at most kPieceLimit characters.
    [[nodiscard]] static QStringList splitLong(const QString& text);

  signals:
    // A sound could not be played (not fetched, no device, a missing file). Raised once per run of
    // failures, so a page can say so without repeating itself at every press; a sound that plays
    // through ends the run.
    void playbackFailed();

  private:
    // Passes `played` through, keeping the run of failures.
    bool settle(bool played);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace lg
