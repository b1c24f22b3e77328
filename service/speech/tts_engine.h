#pragma once
// Text to speech samples. The engine sits behind an interface so a better voice can replace it.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace lg::service {

struct Pcm {
    std::vector<short> samples; // mono, 16-bit
    int sampleRate = 0;
};

class TtsEngine {
  public:
    virtual ~TtsEngine() = default;
    // The speech of `text` in the course's language ("pt" or "en"); none with `error` set on failure.
    virtual std::optional<Pcm> speak(const QString& text, const QString& course, bool slow, QString* error) = 0;
};

// espeak-ng: European Portuguese voice "pt", British English "en". The library keeps global state
// and is not thread-safe: create and use the engine on one thread only, and at most one at a time.
std::unique_ptr<TtsEngine> makeEspeakEngine();

} // namespace lg::service
