/*
 * Cuts prose into sentences, into shorter forms of a sentence, and into look-up words.
 * splitSentences scans the simplified text for stops and accepts one only when it is followed by a
 * space and a likely sentence opening, and does not close an abbreviation. sentenceForms strips
 * the end marks, removes parentheses and dash asides, then cuts again and again at the last
 * trailing clause, offering each result that keeps four words and balanced quotes. wordSurface
 * filters one token's characters on its own.
 */
#include "news_text.h"

#include <QRegularExpression>

namespace lg::service {

namespace {

bool endsWithAbbreviation(const QString& before) {
    static const QStringList abbreviations{"sr", "sra", "dr", "dra", "prof", "profa", "eng", "arq", "av", "n",
                                           "nº", "p", "pág", "séc", "etc", "st", "sto", "sta", "s"};
    // Walks back over the letters just before the stop: in "o Sr" start lands after the space, so
    // the word is "Sr".
    qsizetype start = before.size();
    while (start > 0 && before[start - 1].isLetter()) --start;
    const QString word = before.mid(start);
    // A stop after a digit, quote or space has no word before it and never marks an abbreviation.
    if (word.isEmpty()) return false;
    // An initial ("D. Pedro") or a title.
    if (word.size() == 1 && word[0].isUpper()) return true;
    return abbreviations.contains(word.toLower());
}

int wordCount(const QString& s) {
    return int(s.split(u' ', Qt::SkipEmptyParts).size());
}

// A clause that follows the main one and can be left out.
const QRegularExpression& trailingClause() {
    static const QRegularExpression re(
        QStringLiteral(",\\s+(?:que|onde|quando|porque|pois|mas|e|embora|enquanto|como|o que|a qual|o qual|os quais|"
                       "as quais|cujo|cuja|cujos|cujas|sobretudo|sendo|com|sem|entre|desde|até|perto|junto|a partir|"
                       "segundo|incluindo|nomeadamente|especialmente)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

QStringList splitSentences(const QString& text) {
    QStringList out;
    const QString s = text.simplified();
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'.' && c != u'!' && c != u'?' && c != u'…') continue;
        // end moves past runs of stops and closers, so "?!" or ".»" close one sentence together.
        qsizetype end = i + 1;
        // Closing quotes and brackets belong to the sentence they close.
        while (end < s.size() && (s[end] == u'.' || s[end] == u'"' || s[end] == u'»' || s[end] == u')' ||
                                  s[end] == u'”' || s[end] == u'!' || s[end] == u'?'))
            ++end;
        if (end < s.size() && s[end] != u' ') continue; // "3.5", "www.x.pt"
        if (c == u'.' && endsWithAbbreviation(s.mid(start, i - start))) continue;
        // The next sentence starts with a capital, a digit or an opening quote.
        if (end + 1 < s.size()) {
            // end + 1 skips the single space that simplified() leaves; at the text's end no
            // opening is checked.
            const QChar next = s[end + 1];
            if (!(next.isUpper() || next.isDigit() || next == u'"' || next == u'«' || next == u'“' || next == u'¿' ||
                  next == u'—' || next == u'–'))
                continue;
        }
        const QString sentence = s.mid(start, end - start).trimmed();
        if (!sentence.isEmpty()) out.append(sentence);
        start = end;
        // The loop's ++i then resumes just past the accepted sentence.
        i = end - 1;
    }
    // Text after the last accepted stop, or the whole text when none was accepted, becomes a last
    // sentence even without closing punctuation.
    const QString rest = s.mid(start).trimmed();
    if (!rest.isEmpty()) out.append(rest);
    return out;
}

QStringList sentenceForms(const QString& sentence) {
    QString body = sentence.trimmed();
    QString end;
    // Collects every trailing end mark: "Chegou?!" gives body "Chegou" and end "?!"; a sentence
    // with none ends with a period.
    while (!body.isEmpty() && QStringLiteral(".!?…").contains(body.back())) {
        end.prepend(body.back());
        body.chop(1);
    }
    if (end.isEmpty()) end = QStringLiteral(".");
    const auto finish = [&](QString s) {
        s = s.simplified();
        // Commas and spaces left before the end by a cut.
        while (!s.isEmpty() && (s.back() == u',' || s.back() == u';' || s.back() == u':' || s.back() == u' '))
            s.chop(1);
        s.replace(QStringLiteral(" ,"), QStringLiteral(","));
        return s + end;
    };
    // The whole sentence is always the first form, however short; only shorter ones face the
    // four-word test in offer, which counts before finish adds the end.
    QStringList forms{finish(body)};
    const auto offer = [&](const QString& shorter) {
        const QString form = finish(shorter);
        if (wordCount(shorter) >= 4 && !forms.contains(form)) forms.append(form);
    };

    static const QRegularExpression parentheses(QStringLiteral("\\s*\\([^()]*\\)"));
    static const QRegularExpression dashAside(QStringLiteral("\\s+[—–]\\s+[^—–]*?\\s+[—–](?=\\s|,)"));
    static const QRegularExpression dashTail(QStringLiteral("\\s+[—–]\\s+[^—–]*$"));
    QString plain = body;
    plain.remove(parentheses);
    plain.remove(dashAside);
    plain.remove(dashTail);
    // An unpaired bracket or dash means the sentence is not shaped as the rules expect.
    if (!plain.contains(u'(') && !plain.contains(u')') && !plain.contains(u'—') && !plain.contains(u'–'))
        offer(plain);
    else
        plain = body;

    QString shorter = plain;
    for (;;) {
        QRegularExpressionMatch last;
        // Only the last match is cut on each pass, so "A, que B, onde C." yields "A, que B." and
        // then "A.", each offered if long enough.
        for (auto it = trailingClause().globalMatch(shorter); it.hasNext();) last = it.next();
        if (!last.hasMatch()) break;
        shorter = shorter.left(last.capturedStart());
        // A quote or bracket left open by the cut would no longer close.
        if (shorter.count(u'"') % 2 != 0 || shorter.count(u'«') != shorter.count(u'»') ||
            shorter.count(u'(') != shorter.count(u')'))
            break;
        offer(shorter);
    }
    return forms;
}

QString wordSurface(const QString& token) {
    QString out;
    out.reserve(token.size());
    for (const QChar c : token) {
        // The typographic apostrophe becomes a plain one: "«d’água»," gives "d'água".
        if (c.isLetter() || c.isMark() || c == u'\'' || c == u'’' || c == u'-')
            out.append(c == u'’' ? QChar(u'\'') : c);
    }
    while (!out.isEmpty() && (out.front() == u'-' || out.front() == u'\'')) out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == u'-' || out.back() == u'\'')) out.chop(1);
    return out;
}

} // namespace lg::service
