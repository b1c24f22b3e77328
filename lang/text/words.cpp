/*
 * Splits text into word spans and provides small text helpers that the language engines share:
 * case copying, accent folding, an edit distance and a Cyrillic test. Each function stands alone
 * and keeps no state.
 */
#include "lang/text/words.h"

#include <algorithm>
#include <vector>

namespace lg {

namespace {

// Combining marks count as word characters, so a decomposed accent stays inside its word, and a
// span may even begin with one.
bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing ||
           c.category() == QChar::Mark_SpacingCombining;
}

bool joiner(QChar c) { return c == u'-' || c == u'\'' || c == u'\u2019'; }

} // namespace

QList<WordSpan> wordSpans(const QString& text) {
    QList<WordSpan> spans;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!wordChar(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n) {
            if (wordChar(text[i])) {
                ++i;
            } else if (joiner(text[i]) && i + 1 < n && wordChar(text[i + 1])) {
                // Takes the joiner and the word character after it together, so "don't" stays one
                // span, while "a--b" stops at the first hyphen and a trailing "end-" leaves its
                // hyphen out.
                i += 2;
            } else {
                break;
            }
        }
        spans.append({start, i - start});
    }
    return spans;
}

QStringList words(const QString& text) {
    QStringList out;
    for (const WordSpan& w : wordSpans(text)) out.append(text.mid(w.start, w.length));
    return out;
}

QString withCaseOf(const QString& original, const QString& replacement) {
    if (original.isEmpty() || replacement.isEmpty()) return replacement;
    // All capitals needs two or more characters and at least one cased letter: "UE" upper-cases
    // the replacement, a lone "A" takes the capital-first branch, and "12" leaves the replacement
    // as given.
    const bool allUpper = original.size() > 1 && original == original.toUpper() && original != original.toLower();
    if (allUpper) return replacement.toUpper();
    if (original[0].isUpper()) return replacement.left(1).toUpper() + replacement.mid(1);
    return replacement;
}

QString withoutAccents(const QString& text) {
    QString out;
    // NFD splits "ç" into "c" and a combining cedilla, which is dropped along with the other
    // non-spacing marks.
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toLower();
}

int editDistance(const QString& a, const QString& b) {
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (qsizetype i = 0; i <= n; ++i) d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j) d[0][j] = int(j);
    // Optimal string alignment: the swap step makes "ab" against "ba" cost 1 instead of 2, but a
    // swapped pair is never edited again; it uses (n+1)·(m+1) ints.
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

bool mostlyCyrillic(const QString& text) {
    int cyrillic = 0, letters = 0;
    for (const QChar c : text) {
        if (!c.isLetter()) continue;
        ++letters;
        if (c.script() == QChar::Script_Cyrillic) ++cyrillic;
    }
    // Needs a strict majority: 2 Cyrillic letters out of 4 gives false, and text with no letters
    // gives false.
    return letters > 0 && cyrillic * 2 > letters;
}

} // namespace lg
