/*
 * Applies corrections to a learner's Portuguese and finds the Brazil notes for a Portuguese text.
 * The constructor prepares the tables once as lower-case word sequences. correct then lets each
 * kind of correction claim words in turn and marks every claimed word so that no two edits
 * overlap. Last, it rebuilds the text from the edits sorted by position. brazilNotes uses the same
 * longest-first, claim-once matching over the European forms.
 */
#include "lang/correct/corrector.h"

#include "lang/text/words.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace lg {

namespace {

// One planned replacement over a run of words. right is recased against the text's own span before
// use.
struct Edit {
    qsizetype first = 0; // word indices, inclusive
    qsizetype last = 0;
    QString right;
    QString why;
};

// Where the words of `phrase` follow each other in `lower` (lower-case words of the text), from `from`.
qsizetype findPhrase(const QStringList& lower, const QStringList& phrase, qsizetype from) {
    // An empty phrase would equal the text at every index, so a blank table cell never matches.
    if (phrase.isEmpty()) return -1;
    // Callers restart one past each match, so overlapping occurrences are all visited and the
    // claimed-word checks decide which one is used.
    for (qsizetype i = from; i + phrase.size() <= lower.size(); ++i)
        if (std::equal(phrase.begin(), phrase.end(), lower.begin() + i)) return i;
    return -1;
}

QStringList lowerWords(const QString& text) {
    QStringList out = words(text);
    for (QString& w : out) w = w.toLower();
    return out;
}

// The forms of one table cell: "chato, entediante" is two.
QStringList alternatives(const QString& cell) {
    QStringList out;
    // Pieces are cut at a comma, semicolon or slash and trimmed. Empty pieces, as from "a,,b", are
    // dropped.
    for (const QString& piece : cell.split(QRegularExpression(QStringLiteral("[,;/]")))) {
        const QString form = piece.trimmed();
        if (!form.isEmpty()) out.append(form);
    }
    return out;
}

bool hasDigit(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

// A closed speller is stored as null, so later code needs only null checks. The LearnerPhrase
// entries point into m_tables->learner, so the tables must stay alive and unchanged while the
// Corrector is used.
Corrector::Corrector(const Speller* ptPt, const Speller* ptBr, const SpellingReform* reform,
                     const CorrectionTables* tables)
    : m_ptPt(ptPt && ptPt->isOpen() ? ptPt : nullptr), m_ptBr(ptBr && ptBr->isOpen() ? ptBr : nullptr),
      m_reform(reform), m_tables(tables) {
    if (!m_tables) return;
    // Longer phrases first, so "eu é" wins over a one-word entry inside it.
    for (const LearnerError& e : m_tables->learner) m_learner.append({lowerWords(e.wrong), &e});
    // stable_sort keeps the table's order among phrases of equal word count, so the earlier entry
    // claims first.
    std::stable_sort(m_learner.begin(), m_learner.end(),
                     [](const LearnerPhrase& a, const LearnerPhrase& b) { return a.words.size() > b.words.size(); });
    // A Brazilian form is corrected only where it is no European Portuguese at all: many
    // ("chato", "trem", "de graça") are words in Portugal too, with their own uses.
    QSet<QString> european;
    // Every European alternative of every row counts. A Brazilian form of one row is therefore
    // also skipped when it is the European form of another row.
    for (const BrPair& p : m_tables->brazil)
        for (const QString& form : alternatives(p.pt)) european.insert(form.toLower());
    for (const BrPair& p : m_tables->brazil) {
        const QString right = alternatives(p.pt).value(0);
        for (const QString& form : alternatives(p.br)) {
            if (european.contains(form.toLower())) continue;
            const QStringList formWords = words(form);
            // A form is skipped only when pt_PT accepts each of its words. With no open pt_PT
            // speller, nothing is skipped here.
            if (m_ptPt && std::all_of(formWords.begin(), formWords.end(),
                                      [this](const QString& w) { return m_ptPt->accepts(w); }))
                continue;
            m_brazil.append({lowerWords(form), right});
        }
    }
}

Corrected Corrector::correct(const QString& text, const QString& ui) const {
    const QList<WordSpan> spans = wordSpans(text);
    QStringList original, lower;
    for (const WordSpan& s : spans) {
        original.append(text.mid(s.start, s.length));
        lower.append(original.last().toLower());
    }
    QList<Edit> edits;
    // taken holds one flag per word. An edit is added only where all its words are unclaimed,
    // which keeps edits disjoint and lets the rebuild run in a single left-to-right pass.
    std::vector<bool> taken(size_t(spans.size()), false);
    const auto free = [&](qsizetype first, qsizetype last) {
        for (qsizetype i = first; i <= last; ++i)
            if (taken[size_t(i)]) return false;
        return true;
    };
    const auto take = [&](qsizetype first, qsizetype last, const QString& right, const QString& why) {
        for (qsizetype i = first; i <= last; ++i) taken[size_t(i)] = true;
        edits.append({first, last, right, why});
    };

    for (const LearnerPhrase& e : m_learner) {
        const QStringList& phrase = e.words;
        // Each occurrence is tried. With phrase ["é"] in "é que é", words 0 and 2 are both
        // corrected unless an earlier phrase already claimed them.
        for (qsizetype at = findPhrase(lower, phrase, 0); at >= 0; at = findPhrase(lower, phrase, at + 1))
            if (free(at, at + phrase.size() - 1))
                take(at, at + phrase.size() - 1, e.error->right, inUi(ui, e.error->en, e.error->pt, e.error->ru));
    }
    for (const BrazilPhrase& b : m_brazil) {
        const QStringList& phrase = b.words;
        for (qsizetype at = findPhrase(lower, phrase, 0); at >= 0; at = findPhrase(lower, phrase, at + 1))
            if (free(at, at + phrase.size() - 1))
                take(at, at + phrase.size() - 1, b.right,
                     inUi(ui, QStringLiteral("Brazilian word; in Portugal: %1"),
                          QStringLiteral("Palavra do Brasil; em Portugal diz-se %1"),
                          QStringLiteral("Бразильское слово; в Португалии говорят %1"))
                         .arg(b.right));
    }

    for (qsizetype i = 0; i < original.size(); ++i) {
        if (taken[size_t(i)] || hasDigit(original[i])) continue;
        const QString& word = original[i];
        if (m_reform) {
            if (const QString now = m_reform->word(word); now != word) {
                take(i, i, now,
                     inUi(ui, QStringLiteral("Spelling before the 1990 agreement"),
                          QStringLiteral("Grafia anterior ao Acordo Ortográfico de 1990"),
                          QStringLiteral("Написание до реформы орфографии 1990 года")));
                continue;
            }
        }
        // One-letter words and words that pt_PT already accepts are never touched.
        if (!m_ptPt || word.size() < 2 || m_ptPt->accepts(word)) continue;
        const bool brazilian = m_ptBr && m_ptBr->accepts(word);
        const QStringList suggestions = m_ptPt->suggest(word);
        const QString bare = withoutAccents(word);
        QString fix;
        bool accentOnly = false;
        // The first single-word suggestion that differs from the word but equals it under
        // withoutAccents wins. The speller's order of suggestions decides among several.
        for (const QString& s : suggestions)
            if (s != word && withoutAccents(s) == bare && !s.contains(u' ')) {
                fix = s;
                accentOnly = true;
                break;
            }
        if (fix.isEmpty()) {
            // One slip, and only one suggestion that is one slip away: otherwise the fix is a guess.
            QStringList close;
            for (const QString& s : suggestions)
                if (!s.contains(u' ') && !s.contains(u'-') && editDistance(s.toLower(), word.toLower()) == 1)
                    close.append(s);
            // With two or more suggestions at distance 1, the choice stays open and the word is
            // left unchanged.
            if (close.size() == 1) fix = close.first();
        }
        if (fix.isEmpty()) continue;
        QString why;
        // Brazil's dictionary takes some accentless slips ("cafe"); a fix Brazil writes too is no
        // Brazilian spelling, just a missing accent.
        if (brazilian && !m_ptBr->accepts(fix))
            why = inUi(ui, QStringLiteral("Brazilian spelling; in Portugal: %1"),
                       QStringLiteral("Grafia do Brasil; em Portugal: %1"),
                       QStringLiteral("Бразильское написание; в Португалии: %1"))
                      .arg(fix);
        else if (accentOnly)
            why = inUi(ui, QStringLiteral("Missing or wrong accent"), QStringLiteral("Acento em falta ou errado"),
                       QStringLiteral("Пропущен или неверен диакритический знак"));
        else
            why = inUi(ui, QStringLiteral("Spelling"), QStringLiteral("Ortografia"), QStringLiteral("Орфография"));
        // The fix takes the word's case through withCaseOf, and it is recased again against the
        // span when the text is rebuilt.
        take(i, i, withCaseOf(word, fix), why);
    }

    // Edits were added by kind, not by position. Sorting by first word restores text order, and
    // since no two edits share a word, each one starts after the previous one ends.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.first < b.first; });
    Corrected out;
    qsizetype done = 0;
    for (const Edit& e : edits) {
        const qsizetype start = spans[e.first].start;
        // With spans Eu(0,2), é(3,1) and feliz(5,5) in "Eu é feliz", an edit over words 0..1 gives
        // start 0 and end 4. wrong is then "Eu é", and " feliz" is copied after the replacement.
        const qsizetype end = spans[e.last].start + spans[e.last].length;
        const QString wrong = text.mid(start, end - start);
        const QString right = withCaseOf(wrong, e.right);
        // A replacement equal to the original after recasing yields no fix entry, and that stretch
        // is copied unchanged with the following text.
        if (right == wrong) continue;
        out.text += QStringView(text).mid(done, start - done);
        out.text += right;
        done = end;
        out.fixes.append({wrong, right, e.why});
    }
    out.text += QStringView(text).mid(done);
    return out;
}

QList<BrazilNote> Corrector::brazilNotes(const QString& ptText, const QString& ui) const {
    QList<BrazilNote> notes;
    if (!m_tables) return notes;
    const QStringList lower = lowerWords(ptText);
    std::vector<bool> taken(size_t(lower.size()), false);
    // Each European form of the table, longer phrases first.
    QList<std::pair<QString, const BrPair*>> forms;
    for (const BrPair& p : m_tables->brazil)
        for (const QString& form : alternatives(p.pt)) forms.append({form, &p});
    // Forms are ordered by word count, longest first, keeping table order among equals. A phrase
    // therefore claims its words before any shorter form inside it.
    std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) {
        return words(a.first).size() > words(b.first).size();
    });
    // said holds the forms already noted, in lower case. A form found twice gives one note, but
    // each occurrence still claims its words and blocks shorter forms there.
    QSet<QString> said;
    for (const auto& [form, p] : forms) {
        const QStringList phrase = lowerWords(form);
        for (qsizetype at = findPhrase(lower, phrase, 0); at >= 0; at = findPhrase(lower, phrase, at + 1)) {
            const qsizetype last = at + phrase.size() - 1;
            bool free = true;
            for (qsizetype i = at; i <= last; ++i) free = free && !taken[size_t(i)];
            if (!free) continue;
            for (qsizetype i = at; i <= last; ++i) taken[size_t(i)] = true;
            if (said.contains(form.toLower())) continue;
            said.insert(form.toLower());
            // The table glosses in English and Russian; a Portuguese interface reads the English.
            notes.append({form, p->br, ui == u"ru" && !p->ru.isEmpty() ? p->ru : p->en});
        }
    }
    return notes;
}

QString registerRemark(const QString& ptText, const QString& ui) {
    const QStringList lower = lowerWords(ptText);
    static const QSet<QString> informal{QStringLiteral("tu"),   QStringLiteral("te"),    QStringLiteral("ti"),
                                        QStringLiteral("contigo"), QStringLiteral("teu"), QStringLiteral("tua"),
                                        QStringLiteral("teus"), QStringLiteral("tuas")};
    // tu is set by any informal pronoun. formal is set by você, or by "o senhor" or "a senhora" as
    // adjacent words.
    bool tu = false, formal = false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        tu = tu || informal.contains(lower[i]);
        formal = formal || lower[i] == u"você" ||
                 (i + 1 < lower.size() && ((lower[i] == u"o" && lower[i + 1] == u"senhor") ||
                                           (lower[i] == u"a" && lower[i + 1] == u"senhora")));
    }
    // A text with both kinds of address, or with neither, gets no remark. For example, "tu e você"
    // sets both flags and returns empty.
    if (tu && !formal)
        return inUi(ui, QStringLiteral("Informal (tu): for friends, family and children. To a stranger: o senhor / a senhora."),
                    QStringLiteral("Informal (tu): para amigos, família e crianças. A um desconhecido: o senhor / a senhora."),
                    QStringLiteral("Неформально (tu): друзьям, семье, детям. Незнакомому: o senhor / a senhora."));
    if (formal && !tu)
        return inUi(ui, QStringLiteral("Polite (o senhor / a senhora / você). Among friends: tu."),
                    QStringLiteral("Formal (o senhor / a senhora / você). Entre amigos: tu."),
                    QStringLiteral("Вежливо (o senhor / a senhora / você). С друзьями: tu."));
    return {};
}

} // namespace lg
