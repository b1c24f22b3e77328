#pragma once
// Which headword of the lexicon a query is a form of: a verb form ("falei" → falar), a plural
// ("papéis" → papel), a feminine ("bonita" → bonito) or a spelling ("acucar" → açúcar). Read by
// apertium's analysers (Portuguese and English) with hunspell for what they do not know; loaded
// once, then safe to use from several threads.

#include "core/wire/reading.h"
#include "entry/lexicon_articles.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

namespace lg {
class Analyser;
class Speller;
class SpellingReform;
} // namespace lg

namespace lg::service {

class WordForms {
  public:
    explicit WordForms(std::shared_ptr<LexiconArticles> lexicon);
    ~WordForms();
    WordForms(const WordForms&) = delete;
    WordForms& operator=(const WordForms&) = delete;

    // Reads the analysers and dictionaries; the first use does it otherwise. Once.
    void load();

    // The headwords of the course's lexicon ("pt" or "en") the query is a form of, the likeliest
    // first (the commonest headword among the analyses: "fui" → ser, then ir). Empty when the query
    // is a headword itself, unless it is the feminine of another ("portuguesa" → português) or the
    // plural of a commoner one ("papéis" → papel).
    [[nodiscard]] QList<LexForm> formsOf(const QString& course, const QString& query);

    // The headword as the lexicon has it for a lemma, respelled; empty when it has none.
    [[nodiscard]] QString headwordFor(const QString& course, const QString& lemma);
    // The engines behind the look-ups, for the text analysis that reads whole texts with them.
    // Valid after load().
    [[nodiscard]] const Analyser& ptAnalyser() const { return *m_pt; }
    [[nodiscard]] const Speller& ptSpeller() const { return *m_ptSpeller; }
    [[nodiscard]] const Speller& enSpeller() const { return *m_enSpeller; }
    [[nodiscard]] const SpellingReform& reform() const { return *m_reform; }
    [[nodiscard]] LexiconArticles& lexicon() const { return *m_lexicon; }

  private:
    [[nodiscard]] QList<LexForm> byAnalysis(const QString& course, const QString& word, bool isHeadword);
    [[nodiscard]] QList<LexForm> byEndings(const QString& course, const QString& word);
    [[nodiscard]] QList<LexForm> bySpelling(const QString& course, const QString& word);
    [[nodiscard]] const Analyser& analyser(const QString& course) const;

    std::shared_ptr<LexiconArticles> m_lexicon;
    std::once_flag m_loaded;
    std::unique_ptr<Analyser> m_pt, m_en;
    std::unique_ptr<Speller> m_ptSpeller, m_enSpeller;
    std::unique_ptr<SpellingReform> m_reform;
    QHash<QString, QString> m_oldByFold; // an old spelling without its accents → today's spelling
};

} // namespace lg::service
