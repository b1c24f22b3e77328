#pragma once
// Adverbs in -mente and their English -ly meanings, derived from adjectives whose meanings
// are known. The Portuguese adverb is only used when the European word list has it.

#include <QString>

namespace lg::packs {

// "rápido" → "rapidamente", "feliz" → "felizmente": the feminine form without its written
// stress (tildes stay: "cristã" → "cristãmente") followed by "mente".
[[nodiscard]] QString portugueseAdverb(const QString& adjective);

// "quick" → "quickly", "happy" → "happily", "possible" → "possibly", "basic" → "basically",
// "full" → "fully", "true" → "truly"; empty for phrases, words already in -ly and adjectives
// whose adverb is irregular or means something else ("good", "hard", "late").
[[nodiscard]] QString englishAdverb(const QString& adjective);

} // namespace lg::packs
