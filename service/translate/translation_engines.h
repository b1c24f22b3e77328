#pragma once
// The translator of the service: language detection, corrections of Portuguese input, machine
// translation by warm apertium pipelines, dictionary answers where no engine exists (Russian), and
// the notes on the Portuguese side (Brazil, register, word by word). The engines load on first use
// (or at start-up with --warm) on the translator's own threads, never on the HTTP thread.

#include "core/wire/translation.h"
#include "entry/lexicon_articles.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <stdexcept>

namespace lg {
class MachineTranslator;
class LanguageDetector;
class Corrector;
class Speller;
class SpellingReform;
class Analyser;
struct CorrectionTables;
struct Corrected;
} // namespace lg

namespace lg::service {

class TextReader;

// A request the translator refuses or cannot serve: the status and a readable message.
struct TranslateFailure : std::runtime_error {
    TranslateFailure(int status, const QString& message)
        : std::runtime_error(message.toStdString()), status(status), message(message) {}
    int status;
    QString message;
};

struct Direction {
    QString from; // "auto", "pt", "en" or "ru"
    QString to;   // "pt", "en" or "ru"
    // "auto->pt", "en->pt", …; none for anything else.
    static std::optional<Direction> parse(const QString& text);
};

class TranslationEngines {
  public:
    // `tablesDir` holds br_diff.json and learner_errors.json.
    TranslationEngines(QString tablesDir, std::shared_ptr<LexiconArticles> lexicon);
    ~TranslationEngines();

    // Loads everything and starts the pipelines; safe to call from several threads, once does it.
    void load();

    // Throws TranslateFailure (400, 422, 500).
    [[nodiscard]] Translation translate(const QString& text, const Direction& direction, const QString& ui);
    // The text of a photo (by tesseract), then translated. 422 when it holds no text; a direction
    // without an engine still answers the text read, with an empty translation and a note.
    [[nodiscard]] Translation readAndTranslate(const QByteArray& image, const std::optional<Direction>& direction,
                                               const QString& ui);

    // The corrections of a learner's Portuguese, with each fix's "why" in `ui`.
    [[nodiscard]] Corrected correct(const QString& text, const QString& ui);
    // What a learner's text says in another language, as help beside it: the machine translation
    // where there is an engine for the pair, else the dictionary's first sense of each word
    // (Russian); empty when neither says anything useful. Never throws for a failed engine.
    [[nodiscard]] QString gloss(const QString& text, const QString& from, const QString& to);

    // The language of a text as "auto" decides it ("pt", "en" or "ru"), `fallback` when nothing tells.
    [[nodiscard]] QString detectLanguage(const QString& text, const QString& fallback);
    [[nodiscard]] MachineTranslator* machine() const { return m_machine.get(); }

  private:
    // The direction with "auto" decided from the text; `detected` gets the language found.
    [[nodiscard]] std::pair<QString, QString> resolve(const QString& text, const Direction& direction,
                                                      OptText* detected) const;
    [[nodiscard]] Translation dictionaryAnswer(const QString& text, const QString& from, const QString& to,
                                               const QString& ui);
    [[nodiscard]] QString literal(const QString& ptText, const QString& language);
    // Each word's first sense in `field` ("e", "ru", "pt") from the `pack` lexicon; empty when the
    // text has fewer than minWords or more than maxWords words, or fewer than half are known.
    [[nodiscard]] QString wordByWord(const QString& text, const QString& pack, const QString& field, int minWords,
                                     int maxWords);

    QString m_tablesDir;
    std::shared_ptr<LexiconArticles> m_lexicon;
    std::once_flag m_loaded;
    std::unique_ptr<Speller> m_ptPt, m_ptBr, m_en;
    std::unique_ptr<SpellingReform> m_reform;
    std::unique_ptr<CorrectionTables> m_tables;
    std::unique_ptr<Corrector> m_corrector;
    std::unique_ptr<LanguageDetector> m_detector;
    std::unique_ptr<MachineTranslator> m_machine;
    std::unique_ptr<TextReader> m_reader;
    std::unique_ptr<Analyser> m_analyser;
};

} // namespace lg::service
