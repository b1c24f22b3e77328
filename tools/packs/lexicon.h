#pragma once
// Every source the packs are built from, loaded once: FreeDict dictionaries, apertium data,
// the European Portuguese word list, hunspell's Russian dictionary and our own content.

#include "lang/apertium/dictionaries.h"
#include "packs/content.h"
#include "packs/dictd.h"
#include "packs/run_together.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lg::packs {

struct SourcePaths {
    QString dictd;    // FreeDict databases
    QString apertium; // apertium language pairs
    QString hunspell; // hunspell dictionaries
    QString wordList; // European Portuguese word list, one form per line
    QString content;  // our content/ folder

    // The Debian locations under `share` (normally /usr/share) and our content folder.
    static SourcePaths under(const QString& share, const QString& content);
};

// A FreeDict dictionary between Portuguese and another language, used through that language's
// English dictionary for Portuguese words no direct source gives a meaning.
struct PivotDictionary {
    QString name; // e.g. "por-spa"
    bool fromPortuguese = true;
    QString language; // the other language: "spa", "fra", …
    QList<DictdEntry> entries;
};

// True when a Russian word (or a phrase's first word) has an infinitive's ending: говорить,
// сомневаться, идти, беречь.
[[nodiscard]] bool looksLikeRussianInfinitive(const QString& text);
// True when it has an adjective's ending: красивый, русская.
[[nodiscard]] bool looksLikeRussianAdjective(const QString& text);

class Lexicon {
  public:
    void load(const SourcePaths& paths);

    QList<DictdEntry> porEng;
    QList<DictdEntry> engPor;
    QList<DictdEntry> engRus;
    ApertiumPivot apertium;
    QList<PivotDictionary> pivots;
    QHash<QString, QHash<QString, QStringList>> toEnglish; // language → word → English words
    QSet<QString> europeanWords;                           // lower-case
    QList<DeckWord> decks;
    QStringList frequencyPt;
    QStringList frequencyEn;
    QList<SentencePair> sentencesEn;
    QList<SentencePair> sentencesRu;
    QStringList notes; // sources used or missing, for the report

    // A Russian sense for English ones through eng-rus, or none: eng-rus is small and does not say
    // which meaning of an English word it gives, so only what is unambiguous is taken. A one-word
    // first English sense whose entry has one sense gives it; otherwise a Russian word counts
    // when two synonyms of one of the first two English senses both give it in their entries'
    // first senses. A verb (`pos` "verb") takes only Russian infinitives, anything else none, and
    // a noun no adjectives (dúvida is not "сомневаться", multa not "красивый").
    [[nodiscard]] QList<QStringList> russianFor(const QList<QStringList>& englishSenses,
                                                const QString& pos = {}) const;
    // Replaces eng-rus (the build reads it from FreeDict).
    void setEngRus(QList<DictdEntry> entries);

    // The European spelling of a Portuguese word when the source gives a Brazilian one the
    // word list lacks (Armênia → Arménia, econômico → económico); the word itself otherwise.
    [[nodiscard]] QString europeanSpelling(const QString& word) const;
    // True when every word of a headword is in the European word list (or there is no list).
    [[nodiscard]] bool isEuropean(const QString& headword) const;

    // A Portuguese text from a source as the packs write it: words run together mended, then
    // the European spelling.
    [[nodiscard]] QString portuguese(const QString& text) const;

    // Mends run-together words and counts what it did. Mutable because mending remembers every
    // token it has seen; the builder runs on one thread.
    mutable RunTogetherMender mender;

  private:
    void prepareMender(const SourcePaths& paths);

    QHash<QString, qsizetype> m_engRusIndex;
};

} // namespace lg::packs
