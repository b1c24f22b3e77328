#pragma once
// Speech to text for one language, over 16 kHz mono 16-bit samples. Not thread-safe: one
// recogniser is used by one thread at a time.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace lg::service {

class SpeechRecogniser {
  public:
    virtual ~SpeechRecogniser() = default;
    // The words heard, as a learner would write them; empty when nothing was recognised.
    virtual QString recognise(const std::vector<int16_t>& samples) = 0;
};

// English with pocketsphinx and its US English model (acoustic model, language model and
// pronouncing dictionary); none, with the reason, when the model cannot be loaded. Loading takes
// a second or two: do it once and keep the recogniser.
std::unique_ptr<SpeechRecogniser> makeEnglishRecogniser(QString* error);

// The recogniser's lower-case words made into a learner's sentence: filler marks dropped, the
// first letter and the pronoun "I" in capitals.
QString tidyEnglishTranscript(const QString& hypothesis);

} // namespace lg::service
