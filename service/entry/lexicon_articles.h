#pragma once
// Articles written from the lexicon for words that have no authored one: meanings and synonyms
// from the dictionary packs (found by the same search as the offline dictionary), and lines from
// the sentence pairs that use the word.

#include "data/offline/pack_row.h"
#include "examples/example_index.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <map>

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

  private:
    struct Pack {
        RowsPtr rows;
        QHash<QString, QList<quint32>> byFirstSense; // first folded English sense + pos -> rows
    };
    const Pack& pack(const QString& id);

    QString m_dir;
    QSet<QString> m_notSynonyms;
    std::map<QString, Pack> m_packs; // read once: packs change only with a new build and a restart
};

// Up to `limit` sentences of `index`'s pair that hold the word (or phrase) as whole words with its
// accents, shortest first, as corpus lines.
[[nodiscard]] QJsonArray corpusLines(const ExampleIndex& index, const QString& pair, const QString& word,
                                     int limit);

// The text lower-cased and in composed form, the key words and terms are matched by.
[[nodiscard]] QString matchKey(const QString& text);

} // namespace lg::service
