#include "lang/apertium/analyser.h"

#include <QFile>

namespace lg {

bool Analyser::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + QStringLiteral(": missing");
        return false;
    }
    m_file = readLttoolbox(file.readAll(), error);
    return m_file.has_value();
}

QStringList Analyser::lemmas(const QString& word) const {
    QStringList out;
    if (!m_file) return out;
    for (const LtTransducer& t : m_file->sections) {
        if (!t.name.startsWith(QLatin1String("main"))) continue;
        for (const QString& reading : lookup(*m_file, t, word)) {
            const QString lemma = splitLemma(reading).first;
            if (!lemma.isEmpty() && !out.contains(lemma)) out.append(lemma);
        }
    }
    return out;
}

} // namespace lg
