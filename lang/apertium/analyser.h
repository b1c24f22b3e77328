#pragma once
// Lemmas of word forms from an apertium analyser (a compiled lttoolbox transducer), read in
// process: "chamas" → "chamar", "é" → "ser". Read-only once loaded, so safe from several threads.

#include "lang/apertium/lttoolbox.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

class Analyser {
  public:
    // Reads "<dir>/pt-es.automorf.bin" and the like; false when it is missing or damaged.
    bool load(const QString& path, QString* error = nullptr);
    [[nodiscard]] bool isLoaded() const { return m_file.has_value(); }
    // The lemmas of every reading, most likely first as the analyser lists them, without repeats.
    [[nodiscard]] QStringList lemmas(const QString& word) const;

  private:
    std::optional<LtFile> m_file;
};

} // namespace lg
