/*
 * Loads a compiled lttoolbox transducer and answers look-ups from it. A word runs through every
 * section whose name starts with "main". The results are then deduplicated, keeping the order in
 * which they first appear. Before any successful load, every look-up returns an empty list.
 */
#include "lang/apertium/analyser.h"

#include <QFile>

namespace lg {

bool Analyser::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + QStringLiteral(": missing");
        return false;
    }
    // A later load replaces the earlier file, and a failed read leaves the analyser unloaded.
    m_file = readLttoolbox(file.readAll(), error);
    return m_file.has_value();
}

QStringList Analyser::lemmas(const QString& word) const {
    QStringList out;
    // Two readings that share a lemma but differ in tags add that lemma only once.
    for (const Reading& r : readings(word))
        if (!out.contains(r.lemma)) out.append(r.lemma);
    return out;
}

QList<Reading> Analyser::readings(const QString& word) const {
    QList<Reading> out;
    if (!m_file) return out;
    for (const LtTransducer& t : m_file->sections) {
        if (!t.name.startsWith(QLatin1String("main"))) continue;
        for (const QString& analysis : lookup(*m_file, t, word)) {
            // "dá<vblex><pri><p3><sg>+lhe<prn>…": the word itself is the first part.
            auto [lemma, tags] = splitLemma(analysis.section(u'+', 0, 0));
            Reading reading{lemma, tags};
            // Readings compare on lemma and tags together, so one lemma with different tags is
            // kept once per tag set; an analysis with an empty lemma is dropped.
            if (!lemma.isEmpty() && !out.contains(reading)) out.append(std::move(reading));
        }
    }
    return out;
}

QStringList Analyser::analyses(const QString& word) const {
    QStringList out;
    if (!m_file) return out;
    for (const LtTransducer& t : m_file->sections)
        if (t.name.startsWith(QLatin1String("main")))
            for (const QString& analysis : lookup(*m_file, t, word))
                if (!out.contains(analysis)) out.append(analysis);
    return out;
}

} // namespace lg
