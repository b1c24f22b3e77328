#pragma once
// Portuguese ↔ English by apertium through Spanish (Debian has no direct pair): pt→es→en and
// en→es→pt, each step a warm pipeline. The unknown-word marks of the first step are removed
// before the second, where they would double up ("*nao" → "*nao"), and every Portuguese output is
// respelled to today's European spelling.

#include "lang/apertium/pipeline.h"
#include "lang/hunspell/spelling_reform.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace lg {

struct MachineTranslation {
    QString text;
    QStringList unknown; // words apertium did not know, as written in the source
};

class MachineTranslator {
  public:
    static inline const QString kModesDir = QStringLiteral("/usr/share/apertium/modes");

    // `timeout` bounds one step's answer: a stuck step is restarted and tried once more, and both
    // tries stay inside the 25 s a client waits (a 600-character piece takes well under a second).
    MachineTranslator(SpellingReform reform, QString modesDir = kModesDir,
                      std::chrono::milliseconds timeout = std::chrono::seconds(8));

    // Starts every pipeline; false with the reasons when a mode is missing (the others still run).
    bool warm(QString* error);
    // True for "pt" → "en" and "en" → "pt".
    [[nodiscard]] static bool supports(const QString& from, const QString& to);
    [[nodiscard]] std::optional<MachineTranslation> translate(const QString& text, const QString& from,
                                                              const QString& to, QString* error);
    [[nodiscard]] const SpellingReform& reform() const { return m_reform; }
    // The pipeline of one mode ("pt-es", "spa-eng", "eng-spa", "es-pt"), or null.
    [[nodiscard]] ApertiumPipeline* pipeline(const QString& mode) const;

  private:
    [[nodiscard]] QStringList steps(const QString& from, const QString& to) const;

    SpellingReform m_reform;
    std::map<QString, std::unique_ptr<ApertiumPipeline>> m_pipelines;
    QStringList m_missing;
};

} // namespace lg
