#pragma once
// Rows under construction: every source adds to the row of its headword, duplicates merge,
// and ranks are given once all rows are known.

#include "lang/pack/pack_format.h"
#include "packs/text_clean.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace lg::packs {

struct RowDraft {
    QString headword;
    Senses english;
    Senses russian{3, 4};
    Senses portuguese{4, 5};
    QString pos;
    QString gender;
    QSet<QString> sources; // which sources know the headword: agreement is a sign of a common word
    int deckFreq = 0;      // rank a course card gives, 0 when none
    bool inDeck = false;

    [[nodiscard]] DictRow toRow() const;
};

// Drafts by headword, compared without case: "Agosto" and "agosto" are one row, spelled in
// lower case when any source spells it so (capitals stay for names no source lower-cases).
class DraftTable {
  public:
    RowDraft& at(const QString& headword);
    [[nodiscard]] RowDraft* find(const QString& headword);
    [[nodiscard]] QList<RowDraft>& drafts() { return m_drafts; }
    [[nodiscard]] const QList<RowDraft>& drafts() const { return m_drafts; }

  private:
    QList<RowDraft> m_drafts;
    QHash<QString, qsizetype> m_index;
};

// Gives every row its rank "r" and returns the rows ordered by it. A word of the frequency
// list ranks at its line number. The others follow, ordered by: a course card's own rank,
// then cards before other words, then more sources agreeing, then single words before
// phrases, then shorter headwords (common words are short), then alphabetically.
[[nodiscard]] QList<DictRow> rankRows(const QList<RowDraft>& drafts, const QStringList& frequency);

} // namespace lg::packs
