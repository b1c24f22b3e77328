#pragma once
// Lemmas of word forms from an apertium analyser (a compiled lttoolbox transducer), read in
// process: "chamas" → "chamar", "é" → "ser", with the tags of each reading where they are needed
// ("gatos" → gato <n><m><pl>). Read-only once loaded, so safe from several threads.

#include "lang/apertium/lttoolbox.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

// One analysis of a word form: its lemma and tags, "gato" and ["n", "m", "pl"].
struct Reading {
    QString lemma;
    QStringList tags;
    friend bool operator==(const Reading&, const Reading&) = default;
};

class Analyser {
  public:
    // Reads "<dir>/pt-es.automorf.bin" and the like; false when it is missing or damaged.
    bool load(const QString& path, QString* error = nullptr);
    [[nodiscard]] bool isLoaded() const { return m_file.has_value(); }
    // The lemmas of every reading, most likely first as the analyser lists them, without repeats.
    [[nodiscard]] QStringList lemmas(const QString& word) const;
    // Every reading in the analyser's order, without repeats; compound readings (joined by "+")
    // keep only their first part.
    [[nodiscard]] QList<Reading> readings(const QString& word) const;

    // The analyses as the analyser writes them, compounds whole: "de<pr>+o<det><def><m><sg>".
    [[nodiscard]] QStringList analyses(const QString& word) const;

  private:
    std::optional<LtFile> m_file;
};

} // namespace lg
