#include "transcriber.h"

#include "audio_decoder.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lgTranscribe, "lingrove.service.transcribe")

namespace lg::service {

Transcriber::Transcriber(RecogniserFactory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)) {
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("transcribe"));
    m_thread.start();
}

Transcriber::~Transcriber() {
    // The take being worked on completes; the queued ones are dropped with the worker.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
    m_recogniser.reset();
}

void Transcriber::warmUp() {
    QMetaObject::invokeMethod(
        m_worker, [this] { recogniser(); }, Qt::QueuedConnection);
}

bool Transcriber::transcribe(QByteArray audio, Done done) {
    if (m_queued.fetch_add(1) >= kMaxQueued) {
        --m_queued;
        return false;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, audio = std::move(audio), done = std::move(done)] {
            const Transcription result = run(audio);
            --m_queued;
            done(result);
        },
        Qt::QueuedConnection);
    return true;
}

SpeechRecogniser* Transcriber::recogniser() {
    if (!m_recogniser) {
        // Tried again at the next take when it fails: the model may be installed meanwhile.
        QString error;
        QElapsedTimer timer;
        timer.start();
        m_recogniser = m_factory(&error);
        if (m_recogniser)
            qCInfo(lgTranscribe) << "speech recogniser loaded in" << timer.elapsed() << "ms";
        else
            qCWarning(lgTranscribe).noquote() << "no speech recogniser:" << error;
    }
    return m_recogniser.get();
}

Transcription Transcriber::run(const QByteArray& audio) {
    using Failure = DecodedSpeech::Failure;
    const DecodedSpeech decoded = decodeSpeech(audio, kMaxLength);
    switch (decoded.failure) {
    case Failure::None:
        break;
    case Failure::NotAudio:
        return {Transcription::Outcome::NotAudio, {}};
    case Failure::TooLong:
        return {Transcription::Outcome::TooLong, {}};
    case Failure::Unavailable:
        qCWarning(lgTranscribe).noquote() << "decoding failed:" << decoded.detail;
        return {Transcription::Outcome::Unavailable, {}};
    }
    SpeechRecogniser* engine = recogniser();
    if (!engine) return {Transcription::Outcome::Unavailable, {}};
    return {Transcription::Outcome::Text, engine->recognise(decoded.samples).trimmed()};
}

} // namespace lg::service
