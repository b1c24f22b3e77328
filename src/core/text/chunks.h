#pragma once
// Cutting a long text into pieces the translator takes one at a time: at paragraph breaks, then
// at sentence ends, and only as a last resort inside a sentence.

#include <QString>
#include <QStringList>

namespace lg {

inline constexpr qsizetype kChunkLimit = 600; // UTF-16 code units

[[nodiscard]] QStringList _chunks(const QString& text);

} // namespace lg
