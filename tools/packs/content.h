#pragma once
// Readers of what we author under content/: sentence pairs (TSV), the frequency list, and the
// course decks whose cards carry curated meanings.

#include <QList>
#include <QString>
#include <QStringList>

namespace lg::packs {

struct SentencePair {
    QString source; // Portuguese
    QString translation;
    friend bool operator==(const SentencePair&, const SentencePair&) = default;
};

// "Portuguese<TAB>translation" per line. Blank lines, lines starting with "#", lines without
// a tab or with an empty side are skipped; further columns are ignored; repeated pairs are
// kept once. Missing file: empty list.
[[nodiscard]] QList<SentencePair> parseSentencePairs(const QString& text);
[[nodiscard]] QList<SentencePair> readSentencePairs(const QString& path);

// One entry per line, most frequent first (only the first column of a tabbed line counts).
// Blank and "#" lines are skipped; a word listed twice keeps its first place.
[[nodiscard]] QStringList parseWordList(const QString& text);
[[nodiscard]] QStringList readWordList(const QString& path);

struct DeckWord {
    QString course; // "pt" or "en"
    QString term;
    QString trans; // English
    QString transRu;
    QString transPt;
    QString pos;
    QString gender;
    int freq = 0; // 0 when the card has none
};

// Every card of content/deck/<course>/*.json (a JSON array of cards, or an object holding one
// under "cards"). Cards without a term are skipped; unreadable files are reported in `errors`.
[[nodiscard]] QList<DeckWord> readDecks(const QString& contentDir, QStringList* errors = nullptr);

} // namespace lg::packs
