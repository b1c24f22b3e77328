#pragma once
// Speech samples to an MP3 file's bytes.

#include "tts_engine.h"

#include <QByteArray>

namespace lg::service {

// Mono constant-bit-rate MP3 with a LAME info frame first, so players know the duration at once.
// Empty with `error` set when LAME refuses.
QByteArray encodeMp3(const Pcm& pcm, QString* error);

} // namespace lg::service
