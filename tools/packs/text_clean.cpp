#include "packs/text_clean.h"

#include <QRegularExpression>

namespace lg::packs {

QString cleanGloss(const QString& text) {
    static const QRegularExpression markup(QStringLiteral("<[^<>]*>|\\{[^{}]*\\}|\\[[^\\[\\]]*\\]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = text;
    out.remove(markup);
    out.remove(QLatin1Char('"'));
    out.replace(blanks, QStringLiteral(" "));
    out = out.trimmed();
    while (!out.isEmpty() && QStringLiteral(".,;:").contains(out.back()))
        out.chop(1);
    while (!out.isEmpty() && QStringLiteral(",;:").contains(out.front()))
        out.remove(0, 1);
    return out.trimmed();
}

QStringList splitSynonyms(const QString& text) {
    QStringList pieces;
    QString current;
    int depth = 0;
    auto flush = [&] {
        QString piece = cleanGloss(current);
        current.clear();
        if (piece.isEmpty()) return;
        if (piece.startsWith(QLatin1Char('(')) && piece.endsWith(QLatin1Char(')'))) return;
        // An unbalanced parenthesis left by a broken source line is dropped with what follows.
        if (piece.count(QLatin1Char('(')) != piece.count(QLatin1Char(')'))) {
            piece.truncate(piece.indexOf(QLatin1Char('(')));
            piece = cleanGloss(piece);
            if (piece.isEmpty()) return;
        }
        pieces.append(piece);
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && depth > 0) --depth;
        if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            flush();
            continue;
        }
        current.append(c);
    }
    flush();
    return pieces;
}

QString wordKey(const QString& text) {
    return text.toLower().simplified();
}

QString synonymKey(const QString& text) {
    QString key = wordKey(text);
    if (key.startsWith(QLatin1String("to "))) key.remove(0, 3);
    return key;
}

QStringList Senses::fresh(const QStringList& synonyms, qsizetype room) {
    QStringList kept;
    for (const QString& raw : synonyms) {
        if (kept.size() >= room) break;
        const QString word = cleanGloss(raw);
        if (word.isEmpty() || word.size() > m_maxLength) continue;
        // Separators inside a synonym would split it into senses of its own.
        if (word.contains(QLatin1Char(';')) || word.contains(QLatin1String(", "))) continue;
        const QString key = synonymKey(word);
        if (m_seen.contains(key)) continue;
        m_seen.insert(key);
        kept.append(word);
    }
    return kept;
}

bool Senses::add(const QStringList& synonyms) {
    if (m_senses.size() >= m_maxSenses) return false;
    const QStringList kept = fresh(synonyms, m_maxSynonyms);
    if (kept.isEmpty()) return false;
    m_senses.append(kept);
    return true;
}

bool Senses::extendLast(const QStringList& synonyms) {
    if (m_senses.isEmpty()) return add(synonyms);
    const QStringList kept = fresh(synonyms, m_maxSynonyms - m_senses.last().size());
    m_senses.last().append(kept);
    return !kept.isEmpty();
}

QString Senses::joined() const {
    QStringList parts;
    for (const QStringList& sense : m_senses)
        parts.append(sense.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

void Senses::dropSqueezed() {
    QSet<QString> squeezed;
    for (const QStringList& sense : m_senses)
        for (const QString& word : sense)
            if (word.contains(QLatin1Char(' '))) squeezed.insert(QString(word).remove(QLatin1Char(' ')).toLower());
    if (squeezed.isEmpty()) return;
    QList<QStringList> kept;
    for (const QStringList& sense : m_senses) {
        QStringList words;
        for (const QString& word : sense)
            if (word.contains(QLatin1Char(' ')) || !squeezed.contains(word.toLower())) words.append(word);
        if (!words.isEmpty()) kept.append(words);
    }
    m_senses = kept;
}

} // namespace lg::packs
