#pragma once
// The desktop player: Qt Multimedia (GStreamer on Linux). The player itself is built on the first
// play, since creating it costs about 100 ms.

#include "services/audio/audio.h"

class QAudioOutput;
class QMediaPlayer;

namespace lg {

class QtAudioOutput : public AudioOutput {
    Q_OBJECT
  public:
    explicit QtAudioOutput(QObject* parent = nullptr);

    void stop() override;
    bool play(const QString& source, double rate) override;
    bool configure(QString* error) override;

  private:
    void ensurePlayer();
    void stopQuietly();
    void ended();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_sink = nullptr;
    bool m_active = false;   // a source was started and has not ended yet
    bool m_stopping = false; // our own stop: a cut-off is not a completion
};

} // namespace lg
