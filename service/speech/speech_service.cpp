#include "speech_service.h"

#include "mp3_encoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lgSpeech, "lingrove.service.speech")

namespace lg::service {

SpeechService::SpeechService(QString cacheDir, EngineFactory factory, QObject* parent)
    : QObject(parent), m_dir(std::move(cacheDir)), m_factory(std::move(factory)) {
    QDir().mkpath(m_dir);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("speech"));
    m_thread.start();
}

SpeechService::~SpeechService() {
    // The job running now completes; queued ones are dropped with the worker.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
    m_engine.reset();
}

QString SpeechService::cacheFile(const SpeechRequest& request) const {
    // The version prefix lets a change of voice or encoder settings start a fresh cache.
    const QByteArray key =
        "v1\n" + request.course.toUtf8() + '\n' + (request.slow ? "slow" : "normal") + '\n' + request.text.toUtf8();
    return m_dir + u'/' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".mp3");
}

QByteArray SpeechService::cached(const SpeechRequest& request) const {
    QFile file(cacheFile(request));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool SpeechService::inFlight(const SpeechRequest& request) const {
    return m_waiting.contains(cacheFile(request));
}

bool SpeechService::accepts(const SpeechRequest& request) const {
    return inFlight(request) || m_waiting.size() < kMaxQueued;
}

bool SpeechService::synthesize(const SpeechRequest& request, Done done) {
    const QString path = cacheFile(request);
    const auto it = m_waiting.find(path);
    if (it != m_waiting.end()) {
        it->append(std::move(done)); // the same words are being made: wait for them
        return true;
    }
    if (m_waiting.size() >= kMaxQueued)
        return false;
    m_waiting.insert(path, {std::move(done)});
    QMetaObject::invokeMethod(
        m_worker,
        [this, request, path] {
            const SpeechResult result = make(request, path);
            // `this` outlives the job: the destructor waits for the speech thread first.
            QMetaObject::invokeMethod(
                this, [this, path, result] { finish(path, result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

SpeechResult SpeechService::make(const SpeechRequest& request, const QString& path) {
    SpeechResult result;
    if (!m_engine)
        m_engine = m_factory();
    const auto pcm = m_engine->speak(request.text, request.course, request.slow, &result.error);
    if (!pcm)
        return result;
    if (pcm->samples.empty()) {
        result.error = QStringLiteral("there is nothing to say in this text");
        result.nothingToSay = true;
        return result;
    }
    result.mp3 = encodeMp3(*pcm, &result.error);
    if (result.mp3.isEmpty())
        return result;
    // Written whole or not at all, so a crash never leaves a truncated file to be served.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.mp3) != result.mp3.size() || !file.commit())
        qCWarning(lgSpeech) << "cannot store" << path << file.errorString(); // served anyway, made again next time
    return result;
}

void SpeechService::finish(const QString& path, const SpeechResult& result) {
    const QList<Done> waiting = m_waiting.take(path);
    if (result.mp3.isEmpty() && !result.nothingToSay)
        qCWarning(lgSpeech) << "synthesis failed:" << result.error;
    for (const Done& done : waiting)
        done(result);
}

} // namespace lg::service
