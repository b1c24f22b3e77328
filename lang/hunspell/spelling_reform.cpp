#include "lang/hunspell/spelling_reform.h"

#include "lang/text/words.h"

namespace lg {

SpellingReform::SpellingReform(const HunspellForms& ptPt) {
    for (const HunspellForms::OldSpelling& s : ptPt.oldSpellings()) {
        const QStringList now = ptPt.expand(s.stem, s.flags);
        const QStringList old = ptPt.expand(s.old, s.flags);
        add(s.old, s.stem);
        // Both stems end alike (the agreement changed consonants and accents inside the word), so
        // the same rules fire in the same order; a differing count means they did not.
        if (now.size() == old.size())
            for (qsizetype i = 0; i < now.size(); ++i) add(old[i], now[i]);
    }
    // The circumflex of "-êem" and the accent that told "pára" (stops) from "para" went too.
    for (const auto& [old, now] : {std::pair{"dêem", "deem"}, {"lêem", "leem"}, {"vêem", "veem"},
                                   {"crêem", "creem"}, {"relêem", "releem"}, {"prevêem", "preveem"},
                                   {"revêem", "reveem"}, {"descrêem", "descreem"}, {"pára", "para"},
                                   {"pêra", "pera"}, {"pólo", "polo"}, {"pélo", "pelo"}})
        add(QString::fromUtf8(old), QString::fromUtf8(now));
}

SpellingReform SpellingReform::load(const QString& dir) {
    HunspellForms forms;
    if (!forms.loadFiles(dir + QStringLiteral("/pt_PT.aff"), dir + QStringLiteral("/pt_PT.dic"))) return {};
    return SpellingReform(forms);
}

void SpellingReform::add(const QString& old, const QString& now) {
    const QString o = old.toLower(), n = now.toLower();
    if (o != n && !o.isEmpty() && !n.isEmpty()) m_map.insert(o, n);
}

QString SpellingReform::word(const QString& word) const {
    const auto it = m_map.constFind(word.toLower());
    return it == m_map.constEnd() ? word : withCaseOf(word, *it);
}

QString SpellingReform::apply(const QString& text) const {
    if (m_map.isEmpty()) return text;
    QString out;
    qsizetype done = 0;
    for (const WordSpan& w : wordSpans(text)) {
        out += QStringView(text).mid(done, w.start - done);
        out += word(text.mid(w.start, w.length));
        done = w.start + w.length;
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace lg
