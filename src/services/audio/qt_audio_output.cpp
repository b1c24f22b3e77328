#include "services/audio/qt_audio_output.h"

#include "services/audio/audio_log.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace lg {

QtAudioOutput::QtAudioOutput(QObject* parent) : AudioOutput(parent) {}

void QtAudioOutput::ensurePlayer() {
    if (m_player)
        return;
    m_player = new QMediaPlayer(this);
    m_sink = new QAudioOutput(this);
    m_player->setAudioOutput(m_sink);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia && m_active)
            emit failed();
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            ended();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::StoppedState && !m_stopping)
            ended();
    });
    // Without a sound device or a decoder the player reports an error and may still claim to
    // be playing: the error is the end, or whoever waits for completion waits forever.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        qCDebug(lgAudio).noquote() << "playback failed: " + text;
        if (m_active) emit failed();
        ended();
    });
}

void QtAudioOutput::ended() {
    if (!m_active)
        return; // end of media and the stop that follows are one completion
    m_active = false;
    emit finished();
}

void QtAudioOutput::stopQuietly() {
    m_stopping = true;
    m_player->stop();
    m_stopping = false;
}

void QtAudioOutput::stop() {
    if (!m_player)
        return;
    m_active = false;
    stopQuietly();
}

bool QtAudioOutput::play(const QString& source, double rate) {
    ensurePlayer();
    m_active = false;
    stopQuietly();
    if (source.isEmpty() || !m_player->isAvailable())
        return false;
    const QUrl url = source.contains(QLatin1String("://")) ? QUrl(source) : QUrl::fromLocalFile(source);
    if (!url.isValid())
        return false;
    m_active = true;
    m_player->setSource(url);
    if (!m_active)
        return false; // rejected on the spot; completion has already been reported
    m_player->play();
    m_player->setPlaybackRate(rate);
    return true;
}

bool QtAudioOutput::configure(QString* error) {
    // Ducking, audio focus and loudspeaker routing belong to phones; the desktop mixer has
    // nothing of the kind to set.
    Q_UNUSED(error);
    return true;
}

} // namespace lg
