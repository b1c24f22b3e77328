#pragma once
// Stand-ins for the built packs, of their real row counts, for when the pack builder has not run:
// made-up Portuguese-looking headwords with English and Russian meanings, and sentences.

#include <QByteArray>

namespace lg::bench {

// The JSON text (not compressed) of a dictionary pack of `rows` rows. Among them: "casa"
// (house / дом), many rows with "casa" in their headword or meanings, "gato"/"gata" (cat /
// кошка) and one "ornitorrinco" (platypus / утконос).
[[nodiscard]] QByteArray syntheticDictionary(int rows);

// The JSON text of an examples pack: pt-en and pt-ru rows in turn; "casa" in many sentences,
// "ornitorrinco" in one near the end.
[[nodiscard]] QByteArray syntheticExamples(int rows);

} // namespace lg::bench
