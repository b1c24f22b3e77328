#pragma once
// The words to learn in a Portuguese text: every whitespace-separated token gets its lemma and
// part of speech from apertium's analyser (hunspell's stems where apertium knows nothing) and a
// gloss from the lexicon. Function words, names, numbers and foreign words are left out: they
// are not words to learn. Loaded once, then safe to use from several threads.

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

namespace lg {
class Speller;
}

namespace lg::service {

class LexiconArticles;
class WordForms;

// A token of the text that is a word to learn.
struct TextWord {
    QString surface; // the token's letters, marks, apostrophes and hyphens, lower case
    QString lemma;   // today's spelling, as the lexicon writes it where it has it
    QString pos;     // "noun", "verb", "adj", "adv", "num", "interj"; empty when unknown
    QString gloss;   // in the asked language where the lexicon has it, English otherwise
    QString glossEn;
    qsizetype start = 0; // where the token starts in the text
};

// How a token was judged; the words to learn are the `Word` ones.
enum class TokenKind { Word, FunctionWord, Name, Number, Foreign, NoWord };

class TextAnalysis {
  public:
    explicit TextAnalysis(std::shared_ptr<WordForms> forms);
    ~TextAnalysis();
    TextAnalysis(const TextAnalysis&) = delete;
    TextAnalysis& operator=(const TextAnalysis&) = delete;

    // Reads the analysers and dictionaries; the first analysis does it otherwise. Once.
    void load();

    // The words to learn, in text order; `ui` picks the gloss language ("ru", else English).
    [[nodiscard]] QList<TextWord> analyse(const QString& text, const QString& ui);

    // One token judged on its own: `sentenceStart` tells whether a capital may be a name.
    struct Judged {
        TokenKind kind = TokenKind::NoWord;
        QString lemma;
        QString pos;
    };
    // `afterDeterminer`: the token before is an article or determiner, so a noun is likelier than
    // a verb ("nas levadas", "o passeio").
    [[nodiscard]] Judged judge(const QString& token, bool sentenceStart, bool afterDeterminer = false);
    // True when the token can be an article or determiner, alone or ending a contraction ("nas").
    [[nodiscard]] bool isDeterminer(const QString& token) const;

    // The lemma of a word, or the word itself when nothing knows it (for matching card terms).
    [[nodiscard]] QString lemmaOf(const QString& word);

  private:
    [[nodiscard]] Judged byAnalyser(const QString& word, bool nominal = false);
    [[nodiscard]] Judged bySpeller(const QString& word);
    // The English and Russian glosses of a lemma for a part of speech; empty where there are none.
    [[nodiscard]] std::pair<QString, QString> glossOf(const QString& lemma, const QString& pos);

    std::shared_ptr<WordForms> m_forms;
    std::once_flag m_loaded;
    std::unique_ptr<Speller> m_brSpeller;
    QHash<QString, QString> m_oldByNew; // today's spelling → the one apertium knows
};

// The surface of a token as the reader looks it up: letters, combining marks, "'" and "-" kept,
// lower case.
[[nodiscard]] QString surfaceOf(const QString& token);

// The sentence of the text a position falls in: split after . ! ? … followed by white space,
// trimmed, white-space runs made one space.
[[nodiscard]] QString sentenceAt(const QString& text, qsizetype position);

} // namespace lg::service
