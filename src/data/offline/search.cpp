#include "data/offline/search.h"

#include "core/text/search_fold.h"
#include "core/text/utf8_view.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

using utf8::View;

View v(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// The word w as sensePos looks for it.
struct SenseWord {
    explicit SenseWord(const QString& w) : bytes(w.toUtf8()), prefixRule(w.size() >= 4 && hasCyrillic(w)) {}
    QByteArray bytes;
    bool prefixRule;
    [[nodiscard]] int posIn(const PackRow& row) const { return row.sensePos(v(bytes), prefixRule); }
};

qint64 weight(int tier, const PackRow& row, const SenseWord& s, const SenseWord& q) {
    // A whole-meaning match that is not the row's first sense is a weaker translation of the word.
    if ((tier == 1 || tier == 2) && s.posIn(row) != 0 && q.posIn(row) != 0) return qint64(row.r()) * 4;
    return row.r();
}

} // namespace

SearchQuery::SearchQuery(const QString& folded) : m_text(folded) {
    m_q = folded.toUtf8();
    m_qSpace = m_q + ' ';
    m_spaceQ = ' ' + m_q;
    m_spaceQSpace = ' ' + m_q + ' ';
    m_qComma = m_q + ',';
    m_qSemi = m_q + ';';
    m_semiQ = "; " + m_q;
    m_commaQ = ", " + m_q;
    m_semiQSpace = m_semiQ + ' ';
    m_semiQSemi = m_semiQ + ';';
    m_semiQComma = m_semiQ + ',';
    m_commaQComma = m_commaQ + ',';
    m_commaQSemi = m_commaQ + ';';
}

// The query is one whole meaning, or one whole synonym within a meaning.
bool SearchQuery::isWholeMeaning(View ftr) const {
    if (ftr == v(m_q) || ftr.starts_with(v(m_qSpace)) || ftr.starts_with(v(m_qComma)) ||
        ftr.starts_with(v(m_qSemi)))
        return true;
    for (const QByteArray* inner :
         {&m_semiQSpace, &m_semiQSemi, &m_semiQComma, &m_commaQComma, &m_commaQSemi})
        if (utf8::contains(ftr, v(*inner))) return true;
    return ftr.ends_with(v(m_commaQ)) || ftr.ends_with(v(m_semiQ));
}

int SearchQuery::tier(const PackRow& row) const {
    const View ft = row.ft();
    const View ftr = row.ftr();
    // Most rows hold the query nowhere: two substring tests settle them.
    const bool inHead = utf8::contains(ft, v(m_q));
    const bool inMeaning = utf8::contains(ftr, v(m_q));
    if (!inHead && !inMeaning) return 9;
    if (inHead && ft == v(m_q)) return 0;
    if (inMeaning && isWholeMeaning(ftr)) return 1;
    if (inHead && ft.starts_with(v(m_qSpace))) return 2;
    if (inHead &&
        (utf8::contains(ft, v(m_spaceQSpace)) || ft.ends_with(v(m_spaceQ)) || ft.starts_with(v(m_q))))
        return 3;
    if (inMeaning && (utf8::contains(ftr, v(m_spaceQSpace)) || ftr.ends_with(v(m_spaceQ)))) return 4;
    return inHead ? 5 : 6;
}

std::vector<Candidate> rankRows(const RowTable& rows, const QString& folded, int limit) {
    std::vector<Candidate> candidates;
    if (folded.isEmpty()) return candidates; // an empty text is inside every row; no query means no hits
    const SearchQuery query(folded);
    const SenseWord q(folded);

    std::vector<bool> taken(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int tier = query.tier(rows[i]);
        if (tier < 9) {
            candidates.push_back({tier, 0, quint32(i)});
            taken[i] = true;
        }
    }

    QString stem = folded;
    if (hasCyrillic(folded)) {
        const QString shorter = _ruStem(folded);
        if (shorter != folded) {
            // A Russian meaning typed in another case: look for the stem at the start of a meaning.
            stem = shorter;
            const QByteArray s = stem.toUtf8();
            const QByteArray semiS = "; " + s, commaS = ", " + s, spaceS = ' ' + s, parenS = '(' + s;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (taken[i]) continue;
                const View ftr = rows[i].ftr();
                if (!utf8::contains(ftr, v(s))) continue;
                if (ftr.starts_with(v(s)) || utf8::contains(ftr, v(semiS)) || utf8::contains(ftr, v(commaS)))
                    candidates.push_back({candidates.empty() ? 1 : 2, 0, quint32(i)});
                else if (utf8::contains(ftr, v(spaceS)) || utf8::contains(ftr, v(parenS)))
                    candidates.push_back({7, 0, quint32(i)});
            }
        }
    }

    const SenseWord s(stem);
    for (Candidate& c : candidates)
        c.weight = weight(c.tier, rows[c.index], s, q);

    const auto better = [](const Candidate& a, const Candidate& b) {
        return std::tie(a.tier, a.weight, a.index) < std::tie(b.tier, b.weight, b.index);
    };
    const size_t keep = std::min(candidates.size(), size_t(std::max(limit, 0)));
    std::partial_sort(candidates.begin(), candidates.begin() + qsizetype(keep), candidates.end(), better);
    candidates.resize(keep);
    return candidates;
}

QList<LexHit> searchRows(const RowTable& rows, const QString& folded, int limit) {
    QList<LexHit> hits;
    for (const Candidate& c : rankRows(rows, folded, limit))
        hits.append(rows[c.index].toHit());
    return hits;
}

} // namespace lg
