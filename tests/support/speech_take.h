#pragma once
// Takes made the way the program records them (AAC-LC in MPEG-4, 44.1 kHz, stereo, 64 kbit/s),
// from any audio GStreamer reads: the transcription tests and bench send these.

#include <QByteArray>
#include <QString>

namespace lg::test {

// The recorded English sentences Debian ships for pocketsphinx's own tests (16 kHz WAV), with
// what is said in each.
struct SpeechSample {
    QString wavPath;
    QString words; // lower case, as read
};
QList<SpeechSample> englishSpeechSamples();

// Encodes what the GStreamer source description produces ("filesrc location=x.wav ! decodebin",
// "audiotestsrc num-buffers=10") into the program's take format; empty with `error` on failure.
QByteArray encodeTake(const QString& sourceDescription, QString* error);
QByteArray encodeTakeFromFile(const QString& path, QString* error);

} // namespace lg::test
