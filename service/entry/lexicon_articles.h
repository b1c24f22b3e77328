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

namespace lg::service {

class LexiconArticles {
  public:
    // packsDir holds "pt.json.gz" and "en.json.gz"; notSynonyms are forms never offered as a
    // synonym (Brazilian-only words, lower case).
    LexiconArticles(QString packsDir, QSet<QString> notSynonyms);

    // "meanings" and "synonyms" for a headword of the pack ("pt" or "en"), matched without regard
    // to case but with its accents; an empty object when the pack has no such headword. ui picks
    // the language of the meanings where the row has it ("ru", "pt"), English otherwise.
    [[nodiscard]] QJsonObject article(const QString& pack, const QString& word, const QString& ui);

    // The offline search over one pack ("pt" or "en"): the best `limit` hits, best first.
    [[nodiscard]] QList<LexHit> search(const QString& pack, const QString& query, int limit = kMaxHits);
    // True when the pack has the word as a headword (case aside, accents kept).
    [[nodiscard]] bool knows(const QString& pack, const QString& word);
    // The senses of a headword in one meaning field: "e" (English), "ru" or "pt"; rows in pack order.
    [[nodiscard]] QStringList meanings(const QString& pack, const QString& word, const QString& field);

  private:
    struct Pack {
        RowsPtr rows;
        QHash<QString, QList<quint32>> byFirstSense; // first folded English sense + pos -> rows
        QHash<QString, QList<quint32>> byHeadword;   // matchKey of the headword -> rows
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
