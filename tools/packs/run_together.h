#pragma once
// Portuguese words run together. FreeDict's English–Portuguese data writes many phrases without
// their spaces or hyphens ("flocodeneve", "recémcasado", "abaixarse" for "abaixar-se"). A token
// the word lists do not know is mended when the sources spell the same letters elsewhere with
// spaces or hyphens (por-eng has "floco de neve" as a headword, hunspell "recém-casado" as a
// stem), or when it is a verb with its "-se"/"-me" run into it. Anything else stays as written:
// most unknown tokens are real words the lists lack ("dosimetria", "serotonina"), and splitting
// by the lists alone would cut them ("do simetria").

#include "lang/hunspell/hunspell_forms.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lg::packs {

class RunTogetherMender {
  public:
    enum class Kind {
        Known,     // a word of the lists: never touched
        Kept,      // unknown, but nothing says it is run together
        Phrase,    // spelled as the sources spell it with spaces or hyphens
        Clitic,    // a verb and its pronoun: "abaixar-se"
        Unchanged, // not a word token (empty, digits)
    };
    struct Mend {
        QString text;
        Kind kind = Kind::Unchanged;
    };
    struct Counts {
        int phrases = 0; // distinct tokens spelled as a phrase of the sources
        int clitics = 0; // distinct tokens given back their "-se" or "-me"
        int kept = 0;    // distinct unknown tokens left as they are
    };

    // The pt_PT dictionary: its forms are known words, its hyphenated stems the spelling of
    // today, and its verbs take clitics.
    void setHunspell(HunspellForms hunspell);
    [[nodiscard]] const HunspellForms& hunspell() const { return m_hunspell; }
    // More known words (lower case): the European word list, the words of our content.
    void addKnownWords(const QSet<QString>& words);
    void addKnownWord(const QString& word);
    // A spelling with spaces or hyphens from a source ("floco de neve"). Several spellings of the
    // same letters: the dictionary's own, else the first whose words are all known, else the
    // first given.
    void addPhrase(const QString& phrase);

    // True when the lists know the word, as written or in lower case.
    [[nodiscard]] bool knows(const QString& word) const;
    [[nodiscard]] bool isVerb(const QString& infinitive) const;

    // One token (letters, perhaps joined by hyphens) mended.
    [[nodiscard]] Mend mendToken(const QString& token) const;
    // Every token of a text mended; the rest of the text as it was. Counted once per distinct
    // token, and remembered.
    [[nodiscard]] QString mend(const QString& text);
    // The same without counting or remembering.
    [[nodiscard]] QString mended(const QString& text) const;

    [[nodiscard]] const Counts& counts() const { return m_counts; }
    // Mended tokens in the order first met, with what they became.
    [[nodiscard]] const QList<std::pair<QString, QString>>& mended() const { return m_order; }

  private:
    [[nodiscard]] std::optional<QString> phraseFor(const QString& token) const;
    [[nodiscard]] std::optional<QString> withClitic(const QString& token) const;
    [[nodiscard]] bool prefixCompound(const QString& lower) const;
    // The text with each token replaced by what `mendOne` gives for it.
    template <typename F> static QString rewrite(const QString& text, F mendOne);

    HunspellForms m_hunspell;
    QSet<QString> m_known;
    QHash<QString, QStringList> m_phrases; // squeezed lower-case letters → spellings
    QSet<QString> m_hunspellPhrases;       // of those, the dictionary's own

    QHash<QString, Mend> m_memo;
    QList<std::pair<QString, QString>> m_order;
    Counts m_counts;
};

// The letters of a phrase as run together: lower case, without spaces and hyphens.
[[nodiscard]] QString squeezed(const QString& phrase);

} // namespace lg::packs
