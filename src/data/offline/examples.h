#pragma once
// Example sentences of the "examples" pack and the search for the few shortest that use a word,
// in its singular or plural form. Pure and thread-safe, so the walk can run on a worker.

#include "core/wire/reading.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lg {

inline constexpr int kMaxExamples = 4;
inline constexpr int kExamplesCollected = 33; // collected before the shortest are chosen

// One row of the examples pack: its language pair ("pt-en", "pt-ru"), the Portuguese sentence and
// its translation; each empty when absent.
struct ExampleRow {
    QString p;
    QString s;
    QString d;

    friend bool operator==(const ExampleRow&, const ExampleRow&) = default;
};

using ExampleTable = std::vector<ExampleRow>;
using ExamplesPtr = std::shared_ptr<const ExampleTable>;

// The object elements of the pack's array, in file order. Throws PackError when the document is
// not an array or a row holds a non-text value.
[[nodiscard]] ExampleTable examplesFromJson(const QJsonValue& document);

// The folded word and the folded forms of its plural (or, for a typed plural, its singular), in
// the order they are tried, without repeats.
[[nodiscard]] QStringList wordForms(const QString& folded);

// Up to four rows of the pair whose sentence holds one of the word's forms as a whole word,
// shortest sentences first, chosen among the first 33 such rows of the pack.
[[nodiscard]] QList<ExamplePair> findExamples(const ExampleTable& rows, const QString& word,
                                              const QString& pair);

} // namespace lg
