#pragma once
// Words of running text as the language engines see them: letters, with marks, digits and
// word-inner hyphens and apostrophes ("guarda-chuva", "d'água", "don't").

#include <QList>
#include <QString>
#include <QStringList>

namespace lg {

struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

[[nodiscard]] QList<WordSpan> wordSpans(const QString& text);
[[nodiscard]] QStringList words(const QString& text);

// `replacement` written in the case pattern of `original`: all capitals, a capital first letter,
// or as given.
[[nodiscard]] QString withCaseOf(const QString& original, const QString& replacement);

// Letters without their accents, lower case: "Económico" → "economico".
[[nodiscard]] QString withoutAccents(const QString& text);

// Edits (insert, delete, substitute, swap two neighbours) between two texts.
[[nodiscard]] int editDistance(const QString& a, const QString& b);

// True when most letters of the text are Cyrillic.
[[nodiscard]] bool mostlyCyrillic(const QString& text);

} // namespace lg
