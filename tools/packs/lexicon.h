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

    // Russian senses for English ones through eng-rus: the first two synonyms of the first two
    // senses looked up as English headwords, each giving its first Russian sense.
    [[nodiscard]] QList<QStringList> russianFor(const QList<QStringList>& englishSenses) const;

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
