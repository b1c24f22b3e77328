#include "packs/rows.h"

#include <algorithm>
#include <climits>

namespace lg::packs {

DictRow RowDraft::toRow() const {
    DictRow row;
    row.t = headword;
    // Empty texts stay out of the file.
    auto optional = [](const QString& text) { return text.isEmpty() ? OptText() : OptText(text); };
    row.p = optional(pos);
    row.g = optional(gender);
    row.e = english.joined();
    row.ru = optional(russian.joined());
    row.pt = optional(portuguese.joined());
    return row;
}

RowDraft& DraftTable::at(const QString& headword) {
    const QString key = wordKey(headword);
    if (const auto it = m_index.constFind(key); it != m_index.cend()) {
        RowDraft& draft = m_drafts[*it];
        if (draft.headword != headword && headword == headword.toLower()) draft.headword = headword;
        return draft;
    }
    m_index.insert(key, m_drafts.size());
    RowDraft draft;
    draft.headword = headword.simplified();
    m_drafts.append(std::move(draft));
    return m_drafts.last();
}

RowDraft* DraftTable::find(const QString& headword) {
    const auto it = m_index.constFind(wordKey(headword));
    return it == m_index.cend() ? nullptr : &m_drafts[*it];
}

QList<DictRow> rankRows(const QList<RowDraft>& drafts, const QStringList& frequency) {
    QHash<QString, int> listed;
    for (qsizetype i = 0; i < frequency.size(); ++i)
        listed.insert(wordKey(frequency[i]), static_cast<int>(i + 1));

    QList<qsizetype> rest;
    QList<DictRow> rows;
    rows.reserve(drafts.size());
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        DictRow row = drafts[i].toRow();
        row.r = listed.value(wordKey(row.t), 0);
        if (row.r == 0) rest.append(i);
        rows.append(std::move(row));
    }
    auto words = [](const QString& s) { return s.count(QLatin1Char(' ')) + s.count(QLatin1Char('-')); };
    std::sort(rest.begin(), rest.end(), [&](qsizetype a, qsizetype b) {
        const RowDraft& x = drafts[a];
        const RowDraft& y = drafts[b];
        const int fx = x.deckFreq > 0 ? x.deckFreq : INT_MAX;
        const int fy = y.deckFreq > 0 ? y.deckFreq : INT_MAX;
        if (fx != fy) return fx < fy;
        if (x.inDeck != y.inDeck) return x.inDeck;
        if (x.sources.size() != y.sources.size()) return x.sources.size() > y.sources.size();
        if (words(x.headword) != words(y.headword)) return words(x.headword) < words(y.headword);
        if (x.headword.size() != y.headword.size()) return x.headword.size() < y.headword.size();
        return x.headword < y.headword;
    });
    int next = static_cast<int>(frequency.size()) + 1;
    for (const qsizetype i : rest)
        rows[i].r = next++;
    std::stable_sort(rows.begin(), rows.end(), [](const DictRow& a, const DictRow& b) { return a.r < b.r; });
    return rows;
}

} // namespace lg::packs
