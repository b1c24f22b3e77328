#include "core/text/capital_names.h"

#include <QSet>

namespace lg {

namespace {

// The letters of a token (and marks), its punctuation left out.
QString lettersOf(const QString& token) {
    QString out;
    for (const QChar c : token)
        if (c.isLetter() || c.isMark()) out.append(c);
    return out;
}

bool capitalised(const QString& token) {
    for (const QChar c : token)
        if (c.isLetter()) return c.isUpper();
    return false;
}

// Nothing but letters at its end: no comma or stop parts it from the next word.
bool endsInLetter(const QString& token) {
    return !token.isEmpty() && (token.back().isLetter() || token.back().isMark());
}

bool opensRun(const QStringList& tokens, const QList<bool>& lineBreakBefore, qsizetype i) {
    static const QSet<QString> joiners{QStringLiteral("do"), QStringLiteral("da"), QStringLiteral("de"),
                                       QStringLiteral("dos"), QStringLiteral("das")};
    const auto joined = [&](qsizetype a) {
        return a + 1 < tokens.size() && endsInLetter(tokens[a]) && !lineBreakBefore.value(a + 1) &&
               tokens[a + 1].front().isLetter();
    };
    if (!joined(i)) return false;
    if (capitalised(tokens[i + 1])) return true;
    return joiners.contains(tokens[i + 1]) && joined(i + 1) && capitalised(tokens[i + 2]);
}

} // namespace

bool endsSentence(const QString& token) {
    for (qsizetype i = token.size() - 1; i >= 0; --i) {
        const QChar c = token[i];
        if (c == u'.' || c == u'!' || c == u'?' || c == u'…') return true;
        // Closing quotes and brackets may follow the stop: «…fim.»
        if (!(c == u'"' || c == u'\'' || c == u'»' || c == u')' || c == u'”' || c == u'’')) return false;
    }
    return false;
}

QList<bool> capitalNames(const QStringList& tokens, const QList<bool>& lineBreakBefore) {
    QList<bool> out(tokens.size(), false);
    bool sentenceStart = true;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (lineBreakBefore.value(i)) sentenceStart = true;
        const QString letters = lettersOf(tokens[i]);
        if (!letters.isEmpty() && letters.front().isUpper()) {
            bool digits = false;
            for (const QChar c : tokens[i])
                digits = digits || c.isDigit();
            out[i] =
                !digits && (!sentenceStart || letters.size() == 1 || opensRun(tokens, lineBreakBefore, i));
        }
        // Opening punctuation alone ("—", "«") does not use up the sentence's start.
        if (!letters.isEmpty()) sentenceStart = false;
        if (endsSentence(tokens[i])) sentenceStart = true;
    }
    return out;
}

} // namespace lg
