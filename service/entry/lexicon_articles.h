#pragma once
// The lexicon of the dictionary packs, read once and shared by every endpoint that needs words:
// articles for words that have no authored one (meanings and synonyms, found by the same search as
// the offline dictionary, and lines from the sentence pairs that use the word), the word search,
// and the look-ups of the translator. Safe to use from several threads.

#include "data/offline/pack_row.h"
#include "data/offline/search.h"
#include "examples/example_index.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <map>
#include <mutex>
#include <optional>

namespace lg::service {

class LexiconArticles {
  public:
    // packsDir holds "pt.json.gz" and "en.json.gz"; notSynonyms are forms never offered as a
    // synonym (Brazilian-only words, lower case).
    LexiconArticles(QString packsDir, QSet<QString> notSynonyms);

    // "meanings" and "synonyms" for a headword of the pack ("pt" or "en"), matched without regard
    // to case but with its accents; an empty object when the pack has no such headword. ui picks
    // the language of the meanings where the row has it ("ru", "pt"), English otherwise. A part
    // of speech narrows the rows to those that have it ("" to those without one).
    [[nodiscard]] QJsonObject article(const QString& pack, const QString& word, const QString& ui,
                                      const std::optional<QString>& pos = std::nullopt);

    // The offline search over one pack ("pt" or "en"): the best `limit` hits, best first.
    [[nodiscard]] QList<LexHit> search(const QString& pack, const QString& query, int limit = kMaxHits);
    // The search of the dictionary: the headword itself first (the spelling typed before other
    // accents), then headwords that start with the query, shorter and commoner first, then
    // headwords whose meanings hold it, then the rest. A few places are kept for whole-meaning
    // matches, so that an English word typed into the Portuguese dictionary still finds its
    // translations behind a long run of headwords that merely start with it.
    [[nodiscard]] QList<LexHit> rankedSearch(const QString& pack, const QString& query, int limit = kMaxHits);
    // True when the word is one whole meaning of a row of the pack (accents and case aside).
    [[nodiscard]] bool isMeaning(const QString& pack, const QString& word);
    // True when the pack has the word as a headword (case aside, accents kept).
    [[nodiscard]] bool knows(const QString& pack, const QString& word);
    // The rows of a headword (case aside, accents kept) as hits, in pack order.
    [[nodiscard]] QList<LexHit> headword(const QString& pack, const QString& word);
    // The headwords, as the pack writes them, that are the word once accents and case are set
    // aside, commonest first: "acucar" → "açúcar".
    [[nodiscard]] QStringList foldedHeadwords(const QString& pack, const QString& word);
    // The best frequency rank among the rows of a headword; kNoRank when there is none.
    [[nodiscard]] int rank(const QString& pack, const QString& word);
    // The senses of a headword in one meaning field: "e" (English), "ru" or "pt"; rows in pack order.
    [[nodiscard]] QStringList meanings(const QString& pack, const QString& word, const QString& field);

  private:
    struct Pack {
        RowsPtr rows;
        QHash<QString, QList<quint32>> byFirstSense; // first folded English sense + pos -> rows
        QHash<QString, QList<quint32>> byHeadword;   // matchKey of the headword -> rows
        QHash<QString, QList<quint32>> byFolded;     // fold of the headword -> rows
    };
    const Pack& pack(const QString& id);

    QString m_dir;
    QSet<QString> m_notSynonyms;
    std::mutex m_loading;
    std::map<QString, Pack> m_packs; // read once: packs change only with a new build and a restart
};

// Up to `limit` sentences of `index`'s pair that hold the word (or phrase) as whole words with its
// accents, shortest first, as corpus lines.
[[nodiscard]] QJsonArray corpusLines(const ExampleIndex& index, const QString& pair, const QString& word,
                                     int limit);

// The text lower-cased and in composed form, the key words and terms are matched by.
[[nodiscard]] QString matchKey(const QString& text);

} // namespace lg::service
