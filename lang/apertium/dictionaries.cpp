/*
 * Turns compiled apertium bilingual transducers into flat entry lists, and chains
 * Portuguese–Spanish entries with Spanish–English ones into Portuguese meanings. readBidix reads
 * the bytes, parses them with readLttoolbox and hands the result to bidixEntries, which walks the
 * chosen sections with enumeratePaths and splits each side into lemma and tags.
 * ApertiumPivot::load gathers both directions of each pair, fills the English word sets and the
 * Spanish–English table, and calls chain; it then keeps the Portuguese analyser that analyse
 * queries. Each file that fails to load adds a line to the notes and leaves its part empty; the
 * rest still load.
 */
#include "lang/apertium/dictionaries.h"

#include <QFile>
#include <QSet>

namespace lg {

namespace {

// An unreadable file and an empty one both give an empty array, which readBidix and load report as
// missing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the list by value and swaps each entry's sides, so a right-to-left dictionary reads like a
// left-to-right one.
QList<BidixEntry> inverted(QList<BidixEntry> entries) {
    for (BidixEntry& e : entries) {
        std::swap(e.left, e.right);
        std::swap(e.leftTags, e.rightTags);
    }
    return entries;
}

// Proper names and numbers carry no meaning worth a row.
bool usable(const BidixEntry& e) {
    // leftTags must be non-empty because every caller keys on leftTags.first().
    if (e.leftTags.isEmpty() || e.left.isEmpty() || e.right.isEmpty()) return false;
    // apertium's stand-in lemma for personal pronouns is no English word.
    if (e.left == QLatin1String("prpers") || e.right == QLatin1String("prpers")) return false;
    const QString& pos = e.leftTags.first();
    if (pos == QLatin1String("np") || pos == QLatin1String("num")) return false;
    // A single digit anywhere in the left lemma drops the entry.
    for (const QChar c : e.left)
        if (c.isDigit()) return false;
    return true;
}

} // namespace

QList<BidixEntry> bidixEntries(const LtFile& file) {
    // Sections whose names start with "main" are preferred; when none does, every section is read.
    bool anyMain = false;
    for (const LtTransducer& t : file.sections)
        anyMain |= t.name.startsWith(QLatin1String("main"));
    QList<BidixEntry> entries;
    for (const LtTransducer& t : file.sections) {
        if (anyMain && !t.name.startsWith(QLatin1String("main"))) continue;
        for (const LtPath& path : enumeratePaths(file, t)) {
            auto [left, leftTags] = splitLemma(path.left);
            auto [right, rightTags] = splitLemma(path.right);
            // Removing '#' and collapsing whitespace turns a side such as "a# b" into "a b"; a
            // side left empty drops the path.
            left = left.remove(QLatin1Char('#')).simplified();
            right = right.remove(QLatin1Char('#')).simplified();
            if (left.isEmpty() || right.isEmpty()) continue;
            entries.append({left, leftTags, right, rightTags});
        }
    }
    return entries;
}

std::optional<QList<BidixEntry>> readBidix(const QString& path, QString* error) {
    const QByteArray data = readAll(path);
    // An empty read covers both a missing and an unreadable file; on a parse failure,
    // readLttoolbox leaves its own reason in error.
    if (data.isEmpty()) {
        if (error) *error = path + QLatin1String(": missing");
        return std::nullopt;
    }
    const auto file = readLttoolbox(data, error);
    if (!file) return std::nullopt;
    return bidixEntries(*file);
}

QList<PivotMeaning> ApertiumPivot::chain(const QList<BidixEntry>& ptEs, const QList<BidixEntry>& esEn,
                                         QList<BidixEntry>* unmatched) {
    // Spanish lemma and part of speech → English lemmas in dictionary order.
    QHash<QString, QStringList> english;
    // English lemmas are keyed by "Spanish lemma|first Spanish tag", and each is listed once in
    // first-seen order.
    for (const BidixEntry& e : esEn) {
        if (!usable(e)) continue;
        QStringList& list = english[e.left + QLatin1Char('|') + e.leftTags.first()];
        if (!list.contains(e.right)) list.append(e.right);
    }
    QList<PivotMeaning> meanings;
    QHash<QString, qsizetype> byKey;
    // How many Spanish words lead to each English one: agreement ranks the meanings.
    QHash<QString, QHash<QString, int>> support;
    for (const BidixEntry& e : ptEs) {
        if (!usable(e)) continue;
        const QString key = e.left + QLatin1Char('|') + e.leftTags.first();
        // The Spanish part of speech is the right side's first tag, or the Portuguese one when the
        // right side has no tags.
        const QString& spanishPos = e.rightTags.isEmpty() ? e.leftTags.first() : e.rightTags.first();
        const QStringList found = english.value(e.right + QLatin1Char('|') + spanishPos);
        // When there is no English for that Spanish lemma and part of speech, the entry goes to
        // unmatched if the caller asked for it.
        if (found.isEmpty()) {
            if (unmatched) unmatched->append(e);
            continue;
        }
        // byKey maps "lemma|pos" to an index in meanings, so each Portuguese lemma and part of
        // speech gets one meaning, in order of first appearance.
        if (!byKey.contains(key)) {
            byKey.insert(key, meanings.size());
            meanings.append({e.left, e.leftTags.first(), e.leftTags, e.rightTags, {}});
        }
        PivotMeaning& m = meanings[byKey.value(key)];
        for (const QString& word : found) {
            if (!m.english.contains(word)) m.english.append(word);
            ++support[key][word];
        }
    }
    // Sorting by support keeps dictionary order among ties. Example: pt casa|n reaching es
    // casa→[house, home] and es hogar→[home] builds [house, home] with home counted 2 and house 1,
    // giving [home, house].
    for (PivotMeaning& m : meanings) {
        const QHash<QString, int>& counts = support[m.lemma + QLatin1Char('|') + m.pos];
        std::stable_sort(m.english.begin(), m.english.end(), [&](const QString& a, const QString& b) {
            return counts.value(a) > counts.value(b);
        });
    }
    return meanings;
}

// The error string is reused for every read, and each failed read adds its reason to m_notes.
void ApertiumPivot::load(const QString& apertiumDir) {
    const QString esPt = apertiumDir + QLatin1String("/apertium-es-pt/");
    const QString enEs = apertiumDir + QLatin1String("/apertium-eng-spa/");
    QString error;
    QList<BidixEntry> ptEs;
    if (const auto e = readBidix(esPt + QLatin1String("pt-es.autobil.bin"), &error))
        ptEs += *e;
    else
        m_notes.append(error);
    // The other direction holds entries restricted to it; inverted they still are Portuguese–Spanish.
    if (const auto e = readBidix(esPt + QLatin1String("es-pt.autobil.bin"), &error))
        ptEs += inverted(*e);
    else
        m_notes.append(error);
    QList<BidixEntry> esEn;
    if (const auto e = readBidix(enEs + QLatin1String("spa-eng.autobil.bin"), &error))
        esEn += *e;
    else
        m_notes.append(error);
    if (const auto e = readBidix(enEs + QLatin1String("eng-spa.autobil.bin"), &error))
        esEn += inverted(*e);
    else
        m_notes.append(error);

    // The adverb and adjective sets take every Spanish–English entry before the usable filter.
    // m_esEnAny, keyed by the lowercased Spanish lemma whatever the part of speech, takes only
    // usable ones.
    for (const BidixEntry& e : esEn) {
        if (!e.rightTags.isEmpty() && e.rightTags.first() == QLatin1String("adv"))
            m_englishAdverbs.insert(e.right);
        if (!e.rightTags.isEmpty() && e.rightTags.first() == QLatin1String("adj"))
            m_englishAdjectives.insert(e.right);
        if (!usable(e)) continue;
        QStringList& list = m_esEnAny[e.left.toLower()];
        if (!list.contains(e.right)) list.append(e.right);
    }
    // chain appends the entries it cannot match to m_unmatched.
    m_meanings = chain(ptEs, esEn, &m_unmatched);

    // The analyser is optional: while it is absent, analyse returns no readings.
    const QByteArray analyser = readAll(esPt + QLatin1String("pt-es.automorf.bin"));
    if (analyser.isEmpty())
        m_notes.append(esPt + QLatin1String("pt-es.automorf.bin: missing"));
    else if (auto file = readLttoolbox(analyser, &error))
        m_analyser = std::move(file);
    else
        m_notes.append(error);
}

QList<std::pair<QString, QStringList>> ApertiumPivot::analyse(const QString& word) const {
    QList<std::pair<QString, QStringList>> readings;
    if (!m_analyser) return readings;
    for (const LtTransducer& t : m_analyser->sections) {
        // Only "main" sections are consulted here, with no fallback to the others as in
        // bidixEntries.
        if (!t.name.startsWith(QLatin1String("main"))) continue;
        for (const QString& out : lookup(*m_analyser, t, word))
            readings.append(splitLemma(out));
    }
    return readings;
}

} // namespace lg
