#pragma once
// Example sentence pairs (Portuguese and a translation) from content/sentences/<pair>.tsv, held in
// memory and searchable by whole words without regard to accents or case.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace lg::service {

struct ExamplePair {
    QString src; // Portuguese
    QString dst; // the translation
};

class ExampleIndex {
  public:
    static const QStringList& pairs(); // "pt-en", "pt-ru"

    // Reads every known pair's file; a missing file leaves that pair empty.
    static ExampleIndex load(const QString& contentDir);
    // One pair from TSV text: Portuguese<TAB>translation per line; blank lines and "#" comments skipped.
    void add(const QString& pair, const QString& tsv);

    [[nodiscard]] qsizetype size(const QString& pair) const;
    // Up to `limit` different pairs drawn at random.
    [[nodiscard]] QList<ExamplePair> random(const QString& pair, int limit) const;
    // Sentences holding the words of `query` in a row, as whole words, shortest sentence first.
    [[nodiscard]] QList<ExamplePair> search(const QString& pair, const QString& query, int limit) const;

    // Lower case without accents, split into words of letters and digits.
    static QStringList words(const QString& text);

  private:
    struct Row {
        ExamplePair pair;
        QString words; // " w1 w2 … ": a phrase matches as " q1 q2 "
    };
    struct Pair {
        QList<Row> rows;                   // shortest Portuguese sentence first
        QHash<QString, QList<int>> byWord; // word -> rows holding it, ascending
    };
    std::map<QString, Pair> m_pairs;
};

} // namespace lg::service
