#include "services/voice/voice.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace lg {

namespace {

Q_LOGGING_CATEGORY(lgVoice, "lingrove.voice")

// A recorder that has neither started nor failed by then is treated as failed.
constexpr auto kStartLimit = 2000ms;
// Long enough for the recorder to write the file's index after a long take.
constexpr auto kStopLimit = 5000ms;

struct Recorder {
    QMediaCaptureSession session;
    QAudioInput input;
    QMediaRecorder recorder;
    bool starting = false; // a start is waiting for the recorder
    bool taking = false;   // a take was started and not yet collected
    QString path;          // where the current take is written
    bool failed = false;   // the recorder reported an error since the last start
};

Recorder* s_recorder = nullptr;

// An MPEG-4 audio file with AAC where the platform can encode it; otherwise the same container
// with the best audio codec it has, and failing that whatever the recorder picks. The audio
// flavour of MPEG-4 comes first: the recorder appends the container's usual suffix to a name
// without it, and only this one's is ".m4a".
QMediaFormat takeFormat() {
    const QMediaFormat::FileFormat containers[] = {QMediaFormat::Mpeg4Audio, QMediaFormat::MPEG4};
    const QMediaFormat::AudioCodec codecs[] = {QMediaFormat::AudioCodec::AAC, QMediaFormat::AudioCodec::MP3,
                                               QMediaFormat::AudioCodec::Opus,
                                               QMediaFormat::AudioCodec::ALAC};
    for (const auto codec : codecs) {
        for (const auto container : containers) {
            QMediaFormat format(container);
            format.setAudioCodec(codec);
            if (format.isSupported(QMediaFormat::Encode)) {
                qCDebug(lgVoice) << "recording format" << container << codec;
                return format;
            }
        }
    }
    qCDebug(lgVoice) << "no MPEG-4 audio encoder; the recorder chooses the format";
    return QMediaFormat(QMediaFormat::Mpeg4Audio);
}

// One recorder for the whole run, created on first use and never released.
Recorder& _recorder() {
    if (s_recorder) return *s_recorder;
    auto* shared = new Recorder;
    shared->session.setAudioInput(&shared->input);
    shared->session.setRecorder(&shared->recorder);
    QMediaRecorder& recorder = shared->recorder;
    recorder.setMediaFormat(takeFormat());
    recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    recorder.setAudioSampleRate(44100);
    recorder.setAudioBitRate(64000);
    recorder.setAudioChannelCount(2);
    QObject::connect(&recorder, &QMediaRecorder::errorOccurred, &recorder,
                     [shared](QMediaRecorder::Error, const QString& reason) {
                         shared->failed = true;
                         qCDebug(lgVoice) << "recorder failed:" << reason;
                     });
    s_recorder = shared;
    return *shared;
}

// Waits until the recorder is in `state`, has failed, or the limit has passed; true when it got there.
QCoro::Task<bool> reach(Recorder* shared, QMediaRecorder::RecorderState state,
                        std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    // Short slices so an error, which does not always change the state, is noticed too.
    while (shared->recorder.recorderState() != state && !shared->failed && !deadline.hasExpired())
        co_await qCoro(&shared->recorder, &QMediaRecorder::recorderStateChanged, 50ms);
    co_return shared->recorder.recorderState() == state;
}

} // namespace

QString takePath() {
    return QDir::tempPath() + u"/coach_take.m4a"_s;
}

std::optional<QString> keepTake(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return std::nullopt;
    if (info.size() < kMinTakeBytes) {
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

QCoro::Task<bool> startRecording() {
    // Qt has no microphone permission prompt on the desktop: a usable microphone is the permission.
    const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    if (microphone.isNull()) co_return false;
    Recorder& shared = _recorder();
    // Already recording this take, or about to: a second tap must not restart it.
    if (shared.taking || shared.starting) co_return true;
    if (shared.recorder.recorderState() != QMediaRecorder::StoppedState) {
        // Left running by a stop that gave up waiting: finish it before the next take.
        shared.failed = false;
        shared.recorder.stop();
        if (!co_await reach(&shared, QMediaRecorder::StoppedState, kStopLimit)) co_return false;
    }
    shared.input.setDevice(microphone); // follow a microphone plugged in since the last take
    const QString path = takePath();
    QFile::remove(path);
    shared.recorder.setOutputLocation(QUrl::fromLocalFile(path));
    shared.failed = false;
    shared.starting = true;
    shared.recorder.record();
    const bool started = co_await reach(&shared, QMediaRecorder::RecordingState, kStartLimit);
    shared.starting = false;
    if (!started) {
        qCDebug(lgVoice) << "recording did not start";
        shared.recorder.stop();
        QFile::remove(path);
        co_return false;
    }
    shared.path = path;
    shared.taking = true;
    co_return true;
}

QCoro::Task<std::optional<QString>> stopRecording() {
    std::optional<QString> none;
    if (!s_recorder || !s_recorder->taking) co_return none;
    Recorder& shared = *s_recorder;
    shared.taking = false;
    shared.recorder.stop();
    // The file is complete only once the recorder has stopped: it writes the index last.
    if (!co_await reach(&shared, QMediaRecorder::StoppedState, kStopLimit)) {
        qCDebug(lgVoice) << "recorder did not finish the take in time";
        co_return none;
    }
    const QString path = shared.path;
    const QString written = shared.recorder.actualLocation().toLocalFile();
    // Should the recorder have given the file another name, it still goes out as the take.
    if (!written.isEmpty() && QFileInfo(written) != QFileInfo(path) && QFileInfo(written).isFile()) {
        QFile::remove(path);
        if (!QFile::rename(written, path)) {
            qCDebug(lgVoice) << "take left under its recorded name:" << written;
            co_return keepTake(written);
        }
    }
    co_return keepTake(path);
}

} // namespace lg
