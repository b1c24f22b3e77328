#pragma once
// Turns a recorded file (AAC in MPEG-4 as the program records it, or anything else GStreamer can
// decode) into 16 kHz mono 16-bit samples, the input a speech recogniser wants. Only audio
// streams are decoded; the decoded length is bounded so a small crafted file cannot fill memory.

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

namespace lg::service {

struct DecodedSpeech {
    enum class Failure {
        None,
        NotAudio,   // nothing in the bytes decodes as audio
        TooLong,    // more audio than the bound
        Unavailable // the decoder itself failed (missing plugins, a stuck pipeline)
    };
    Failure failure = Failure::None;
    QString detail;               // why, for the log
    std::vector<int16_t> samples; // 16 kHz mono; empty for a file of no length
};

inline constexpr int kSpeechRate = 16000;

// Blocks until the file is decoded; safe to call from any thread. `timeout` bounds the wall time.
DecodedSpeech decodeSpeech(QByteArrayView file, std::chrono::seconds maxLength,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace lg::service
