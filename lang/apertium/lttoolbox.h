#pragma once
// Reader of compiled lttoolbox transducers (.bin), the form in which Debian ships apertium's
// bilingual dictionaries and analysers. Paths through a bilingual transducer are its entries
// ("casa<n><f>" → "house<n>"); an analyser maps a surface form to lemma and tags.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace lg {

struct LtArc {
    int symbol = 0; // index into LtFile::pairs
    int target = 0;
};

struct LtTransducer {
    QString name; // e.g. "main@standard"
    int initial = 0;
    std::vector<bool> finals;
    std::vector<std::vector<LtArc>> arcs; // per state
};

struct LtFile {
    QStringList tags; // tag i is symbol -(i + 1), stored with its angle brackets
    // Input and output symbol of every pair: a code point when positive, a tag when negative,
    // nothing (epsilon) when 0.
    std::vector<std::pair<int, int>> pairs;
    QList<LtTransducer> sections;

    [[nodiscard]] QString symbolText(int symbol) const;
};

struct LtPath {
    QString left;
    QString right;
    friend bool operator==(const LtPath&, const LtPath&) = default;
};

// Parses the bytes of a .bin file; none (with a reason in `error`) when they are not one.
[[nodiscard]] std::optional<LtFile> readLttoolbox(const QByteArray& data, QString* error = nullptr);

// Every path from the initial state to a final state. Arcs that close a loop are not
// followed: loops only carry open patterns (numbers, any word), never a dictionary entry.
// Stops after `limit` paths.
[[nodiscard]] QList<LtPath> enumeratePaths(const LtFile& file, const LtTransducer& section,
                                           qsizetype limit = 5'000'000);

// The outputs of a section for one input text (an analysis), at most `limit` of them.
[[nodiscard]] QStringList lookup(const LtFile& file, const LtTransducer& section, const QString& input,
                                 qsizetype limit = 64);

// "casa<n><f>" → ("casa", ["n", "f"]).
[[nodiscard]] std::pair<QString, QStringList> splitLemma(const QString& analysis);

} // namespace lg
