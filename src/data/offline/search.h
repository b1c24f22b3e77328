#pragma once
// The walk of the offline word search over the rows of one dictionary pack: every row is
// classed by how the folded query meets its folded headword and meanings, and the best 25 are
// kept. Pure and thread-safe (it only reads the rows), so it can run on a worker.

#include "data/offline/pack_row.h"

#include <QList>
#include <QString>
#include <vector>

namespace lg {

inline constexpr int kMaxHits = 25;

struct Candidate {
    int tier = 9;      // 0 the headword itself ... 7 a stem inside a meaning
    qint64 weight = 0; // the rank, times four for a whole-meaning match outside the first sense
    quint32 index = 0; // the row's place in the pack
};

// The folded query and every pattern the tiers look for, built once per search.
class SearchQuery {
  public:
    explicit SearchQuery(const QString& folded);

    [[nodiscard]] const QString& text() const { return m_text; }
    // The tier of a row: 0..6, or 9 when the row does not hold the query at all.
    [[nodiscard]] int tier(const PackRow& row) const;

  private:
    [[nodiscard]] bool isWholeMeaning(std::string_view ftr) const;

    QString m_text;
    QByteArray m_q, m_qSpace, m_spaceQ, m_spaceQSpace;
    QByteArray m_qComma, m_qSemi, m_semiQ, m_commaQ;
    QByteArray m_semiQSpace, m_semiQSemi, m_semiQComma, m_commaQComma, m_commaQSemi;
};

// The best `limit` candidates for a folded query, best first: by tier, then by weight (pack order
// among equals). A Russian query whose stem differs gets a second pass that finds the stem at the
// start of a meaning.
[[nodiscard]] std::vector<Candidate> rankRows(const RowTable& rows, const QString& folded,
                                              int limit = kMaxHits);

// rankRows as search hits.
[[nodiscard]] QList<LexHit> searchRows(const RowTable& rows, const QString& folded, int limit = kMaxHits);

} // namespace lg
