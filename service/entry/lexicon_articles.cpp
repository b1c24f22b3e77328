#include "lexicon_articles.h"

#include "core/text/search_fold.h"
#include "data/offline/pack_error.h"
#include "data/offline/search.h"
#include "lang/pack/pack_format.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lgLexicon, "lingrove.service.lexicon")

namespace lg::service {

namespace {

constexpr int kMaxMeanings = 8;
constexpr int kMaxSynonyms = 5;

// Senses are separated by ";" in every meaning field of a pack row.
QStringList senses(const QString& field) {
    QStringList out;
    for (const QString& piece : field.split(u';')) {
        const QString sense = piece.trimmed();
        if (!sense.isEmpty() && !out.contains(sense)) out.append(sense);
    }
    return out;
}

QString meaningField(const PackRow& row, const QString& ui) {
    if (ui == u"ru" && !row.ru().value_or(QString()).trimmed().isEmpty()) return *row.ru();
    if (ui == u"pt" && !row.pt().value_or(QString()).trimmed().isEmpty()) return *row.pt();
    // "d" stands in for an empty "e"; an English headword may only have its Portuguese meaning.
    for (const OptText& field : {OptText(row.e()), row.d(), row.pt()})
        if (field && !field->trimmed().isEmpty()) return *field;
    return {};
}

QString senseKey(const PackRow& row) {
    const QStringList all = row.senses();
    const QString first = all.isEmpty() ? QString() : all.first();
    if (first.isEmpty()) return {};
    return first + u'\t' + row.p().value_or(QString());
}

// Words as they are written (case aside): "avó" and "avô" stay two words.
QStringList exactWords(const QString& text) {
    QStringList out;
    QString word;
    for (const QChar c : matchKey(text)) {
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing) {
            word += c;
        } else if (!word.isEmpty()) {
            out.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty()) out.append(word);
    return out;
}

bool holdsInRow(const QStringList& words, const QStringList& phrase) {
    if (phrase.isEmpty() || phrase.size() > words.size()) return false;
    for (qsizetype i = 0; i + phrase.size() <= words.size(); ++i)
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + i)) return true;
    return false;
}

} // namespace

QString matchKey(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toLower().trimmed();
}

LexiconArticles::LexiconArticles(QString packsDir, QSet<QString> notSynonyms)
    : m_dir(std::move(packsDir)), m_notSynonyms(std::move(notSynonyms)) {}

const LexiconArticles::Pack& LexiconArticles::pack(const QString& id) {
    // Entries are never changed once made, so a reference stays valid after the lock.
    std::lock_guard lock(m_loading);
    const auto found = m_packs.find(id);
    if (found != m_packs.end()) return found->second;
    Pack& pack = m_packs[id]; // a pack that cannot be read stays empty until the next start
    const PackContent content = readPackFile(m_dir + u'/' + id + QStringLiteral(".json.gz"));
    if (content.state != PackState::Read || !content.value.isArray()) {
        qCWarning(lgLexicon) << "no usable pack" << id << "in" << m_dir;
        return pack;
    }
    try {
        auto rows = std::make_shared<RowTable>(rowsFromJson(content.value.toArray()));
        for (quint32 i = 0; i < rows->size(); ++i) {
            const QString key = senseKey((*rows)[i]);
            if (!key.isEmpty()) pack.byFirstSense[key].append(i);
            pack.byHeadword[matchKey((*rows)[i].t())].append(i);
            pack.byFolded[fold((*rows)[i].t())].append(i);
        }
        pack.rows = std::move(rows);
    } catch (const PackError& e) {
        qCWarning(lgLexicon) << "pack" << id << "not read:" << e.message;
        pack.byFirstSense.clear();
        pack.byHeadword.clear();
        pack.byFolded.clear();
    }
    return pack;
}

QList<LexHit> LexiconArticles::search(const QString& packId, const QString& query, int limit) {
    const Pack& p = pack(packId);
    if (!p.rows) return {};
    return searchRows(*p.rows, fold(query), limit);
}

QList<LexHit> LexiconArticles::rankedSearch(const QString& packId, const QString& query, int limit) {
    const Pack& p = pack(packId);
    if (!p.rows || limit <= 0) return {};
    const RowTable& rows = *p.rows;
    const QString folded = fold(query);
    if (folded.isEmpty()) return {};
    // A Russian meaning is matched by its stem: the offline search's own passes do that.
    if (hasCyrillic(folded)) return searchRows(rows, folded, limit);

    enum Class { kExact, kPrefix, kWholeMeaning, kWordInMeaning, kInHeadword, kInMeaning };
    struct Ranked {
        int cls;
        qint64 first;
        qint64 second;
        quint32 index;
        auto operator<=>(const Ranked&) const = default;
    };
    const SearchQuery search(folded);
    const QByteArray q = folded.toUtf8();
    const std::string_view qv(q.constData(), size_t(q.size()));
    const QString typed = matchKey(query);
    std::vector<Ranked> found;
    for (quint32 i = 0; i < rows.size(); ++i) {
        const PackRow& row = rows[i];
        const int tier = search.tier(row);
        if (tier == 9) continue;
        const qint64 rank = row.r();
        const auto length = qint64(row.ft().size());
        if (tier == 0)
            found.push_back({kExact, matchKey(row.t()) == typed ? 0 : 1, rank, i});
        else if (row.ft().starts_with(qv))
            found.push_back({kPrefix, length, rank, i});
        else if (tier == 1)
            // A translation that is not the row's first sense is a weaker one.
            found.push_back({kWholeMeaning, row.sensePos(folded) == 0 ? rank : rank * 4, i, i});
        else if (tier == 4)
            found.push_back({kWordInMeaning, rank, i, i});
        else if (tier == 6)
            found.push_back({kInMeaning, rank, i, i});
        else
            found.push_back({kInHeadword, length, rank, i});
    }
    std::sort(found.begin(), found.end());

    constexpr int kMeaningPlaces = 5;
    const auto count = [&found](int cls) {
        return std::count_if(found.begin(), found.end(), [cls](const Ranked& r) { return r.cls == cls; });
    };
    const qsizetype ahead = count(kExact);
    const qsizetype prefixes = count(kPrefix);
    const qsizetype meanings = std::min<qsizetype>(count(kWholeMeaning), kMeaningPlaces);
    // Prefixes give up places to whole meanings only when together they would not fit.
    const qsizetype prefixRoom = std::max<qsizetype>(0, limit - ahead - meanings);
    QList<LexHit> hits;
    qsizetype prefixTaken = 0;
    for (const Ranked& r : found) {
        if (hits.size() >= limit) break;
        if (r.cls == kPrefix && prefixTaken++ >= prefixRoom && prefixes > prefixRoom) continue;
        hits.append(rows[r.index].toHit());
    }
    return hits;
}

bool LexiconArticles::isMeaning(const QString& packId, const QString& word) {
    const Pack& p = pack(packId);
    const QString folded = fold(word);
    if (!p.rows || folded.isEmpty()) return false;
    const SearchQuery search(folded);
    return std::any_of(p.rows->begin(), p.rows->end(), [&search](const PackRow& row) { return search.tier(row) == 1; });
}

bool LexiconArticles::knows(const QString& packId, const QString& word) {
    return pack(packId).byHeadword.contains(matchKey(word));
}

QList<LexHit> LexiconArticles::headword(const QString& packId, const QString& word) {
    const Pack& p = pack(packId);
    QList<LexHit> out;
    if (!p.rows) return out;
    for (const quint32 index : p.byHeadword.value(matchKey(word))) out.append((*p.rows)[index].toHit());
    return out;
}

QStringList LexiconArticles::foldedHeadwords(const QString& packId, const QString& word) {
    const Pack& p = pack(packId);
    if (!p.rows) return {};
    QList<quint32> found = p.byFolded.value(fold(word));
    const RowTable& rows = *p.rows;
    std::stable_sort(found.begin(), found.end(), [&rows](quint32 a, quint32 b) { return rows[a].r() < rows[b].r(); });
    QStringList out;
    for (const quint32 index : found)
        if (!out.contains(rows[index].t())) out.append(rows[index].t());
    return out;
}

int LexiconArticles::rank(const QString& packId, const QString& word) {
    const Pack& p = pack(packId);
    int best = kNoRank;
    if (!p.rows) return best;
    for (const quint32 index : p.byHeadword.value(matchKey(word))) best = std::min(best, (*p.rows)[index].r());
    return best;
}

QStringList LexiconArticles::meanings(const QString& packId, const QString& word, const QString& field) {
    const Pack& p = pack(packId);
    QStringList out;
    if (!p.rows) return out;
    for (const quint32 index : p.byHeadword.value(matchKey(word))) {
        const PackRow& row = (*p.rows)[index];
        const OptText text = field == u"ru" ? row.ru() : field == u"pt" ? row.pt() : OptText(row.e());
        for (const QString& sense : senses(text.value_or(QString())))
            if (!out.contains(sense)) out.append(sense);
    }
    return out;
}

QJsonObject LexiconArticles::article(const QString& packId, const QString& word, const QString& ui,
                                     const std::optional<QString>& pos) {
    const Pack& p = pack(packId);
    if (!p.rows) return {};
    const RowTable& rows = *p.rows;
    const QString key = matchKey(word);

    // The headword tier of the offline search, narrowed to the spelling asked for.
    QList<quint32> matched;
    for (const Candidate& c : rankRows(rows, fold(word))) {
        if (c.tier != 0) break;
        if (matchKey(rows[c.index].t()) != key) continue;
        if (pos && rows[c.index].p().value_or(QString()) != *pos) continue;
        matched.append(c.index);
    }
    if (matched.isEmpty()) return {};

    QJsonArray meanings;
    QStringList seen;
    for (const quint32 index : matched) {
        const PackRow& row = rows[index];
        bool first = true;
        for (const QString& sense : senses(meaningField(row, ui))) {
            if (meanings.size() >= kMaxMeanings || seen.contains(sense)) continue;
            seen.append(sense);
            QJsonObject meaning{{QStringLiteral("trans"), sense}};
            // With several rows for one spelling, the part of speech tells them apart.
            if (first && matched.size() > 1 && row.p()) meaning.insert(QStringLiteral("note"), *row.p());
            first = false;
            meanings.append(meaning);
        }
    }

    // Other headwords whose first meaning and part of speech are the same as this word's.
    QJsonArray synonyms;
    QSet<QString> taken{key};
    const QString senseOf = senseKey(rows[matched.first()]);
    QList<quint32> others = senseOf.isEmpty() ? QList<quint32>() : p.byFirstSense.value(senseOf);
    std::stable_sort(others.begin(), others.end(),
                     [&rows](quint32 a, quint32 b) { return rows[a].r() < rows[b].r(); });
    for (const quint32 index : others) {
        const QString term = rows[index].t().trimmed();
        const QString termKey = matchKey(term);
        if (synonyms.size() >= kMaxSynonyms) break;
        if (term.isEmpty() || taken.contains(termKey) || m_notSynonyms.contains(termKey)) continue;
        taken.insert(termKey);
        synonyms.append(term);
    }

    QJsonObject out;
    if (!meanings.isEmpty()) out.insert(QStringLiteral("meanings"), meanings);
    if (!synonyms.isEmpty()) out.insert(QStringLiteral("synonyms"), synonyms);
    return out;
}

QJsonArray corpusLines(const ExampleIndex& index, const QString& pair, const QString& word, int limit) {
    const QStringList phrase = exactWords(word);
    QJsonArray lines;
    if (phrase.isEmpty()) return lines;
    // The index matches without accents; more are asked for so the exact spelling still fills the list.
    for (const ExamplePair& example : index.search(pair, word, limit * 8)) {
        if (lines.size() >= limit) break;
        if (holdsInRow(exactWords(example.src), phrase))
            lines.append(QJsonObject{{QStringLiteral("t"), example.src}});
    }
    return lines;
}

} // namespace lg::service
