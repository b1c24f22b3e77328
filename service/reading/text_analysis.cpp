#include "reading/text_analysis.h"

#include "core/text/capital_names.h"
#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "lang/apertium/analyser.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"
#include "lang/pack/pack_format.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace lg::service {

namespace {

// Function words are told by apertium's own closed-class tags: determiners and predeterminers
// (articles, demonstratives, possessives), pronouns, prepositions (and their contractions, which
// the analyser reads as preposition + article), conjunctions and relatives.
const QSet<QString> kClosedClass{u"det"_s,    u"predet"_s, u"prn"_s,    u"pr"_s,
                                 u"cnjcoo"_s, u"cnjsub"_s, u"cnjadv"_s, u"rel"_s};

// The same classes as the lexicon names them, for words only hunspell knows.
const QSet<QString> kClosedLexicon{u"preposition"_s, u"pronoun"_s, u"conjunction"_s, u"determiner"_s,
                                   u"article"_s};

QString posName(const QString& tag) {
    if (tag == u"n") return u"noun"_s;
    if (tag.startsWith(u"vb"_s)) return u"verb"_s; // vblex, vbser, vbhaver, vbmod
    if (tag == u"adj") return u"adj"_s;
    if (tag == u"adv" || tag == u"preadv") return u"adv"_s;
    if (tag == u"num") return u"num"_s;
    if (tag == u"ij") return u"interj"_s;
    return {};
}

// Pronouns that hang on a verb with a hyphen, and the endings a pronoun splits off the future
// and conditional ("dá-lo-ei", "vê-lo-ia").
const QSet<QString> kClitics{
    u"me"_s, u"te"_s,   u"se"_s,  u"lhe"_s, u"lhes"_s, u"nos"_s, u"vos"_s,   u"o"_s,    u"a"_s,  u"os"_s,
    u"as"_s, u"lo"_s,   u"la"_s,  u"los"_s, u"las"_s,  u"no"_s,  u"na"_s,    u"nas"_s,  u"ei"_s, u"ás"_s,
    u"á"_s,  u"emos"_s, u"eis"_s, u"ão"_s,  u"ia"_s,   u"ias"_s, u"íamos"_s, u"íeis"_s, u"iam"_s};

bool isApostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}

bool isRomanNumeral(const QString& token) {
    static const QRegularExpression roman(
        u"^(?=[IVXLCDM]{2,}$)M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$"_s);
    return roman.match(token).hasMatch();
}

// The word of a token for the engines: its letters, marks, hyphens and apostrophes (typographic
// ones made plain), in composed form, without the hyphens and apostrophes at its edges.
QString coreOf(const QString& token) {
    QString out;
    for (const char32_t c : token.toUcs4()) {
        if (isApostrophe(c))
            out.append(u'\'');
        else if (c == U'-' || QChar::isLetter(c) || QChar::isMark(c))
            out.append(QString::fromUcs4(&c, 1));
    }
    out = out.normalized(QString::NormalizationForm_C);
    qsizetype from = 0, to = out.size();
    while (from < to && (out[from] == u'\'' || out[from] == u'-'))
        ++from;
    while (to > from && (out[to - 1] == u'\'' || out[to - 1] == u'-'))
        --to;
    return out.mid(from, to - from);
}

} // namespace

QString surfaceOf(const QString& token) {
    QString out;
    for (const char32_t c : token.toUcs4())
        if (c == U'\'' || c == U'-' || QChar::isLetter(c) || QChar::isMark(c))
            out.append(QString::fromUcs4(&c, 1));
    return out.toLower();
}

QString sentenceAt(const QString& text, qsizetype position) {
    static const QRegularExpression boundary(u"(?<=[.!?…])\\s+"_s);
    qsizetype start = 0;
    qsizetype end = text.size();
    for (auto it = boundary.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedEnd() <= position) {
            start = m.capturedEnd();
        } else {
            if (m.capturedStart() > position) end = m.capturedStart();
            break;
        }
    }
    return text.mid(start, end - start).simplified();
}

TextAnalysis::TextAnalysis(std::shared_ptr<WordForms> forms) : m_forms(std::move(forms)) {}

TextAnalysis::~TextAnalysis() = default;

void TextAnalysis::load() {
    std::call_once(m_loaded, [this] {
        m_forms->load();
        m_brSpeller = std::make_unique<Speller>(kHunspellDir, u"pt_BR"_s);
        const auto& spellings = m_forms->reform().spellings();
        for (auto it = spellings.cbegin(); it != spellings.cend(); ++it)
            m_oldByNew.insert(it.value(), it.key());
    });
}

TextAnalysis::Judged TextAnalysis::byAnalyser(const QString& word, bool nominal) {
    QList<Reading> readings = m_forms->ptAnalyser().readings(word);
    if (readings.isEmpty()) return {};
    if (nominal) {
        const auto isNominal = [](const Reading& r) {
            return !r.tags.isEmpty() && (r.tags[0] == u"n" || r.tags[0] == u"adj");
        };
        QList<Reading> nouns;
        for (const Reading& r : readings)
            if (isNominal(r)) nouns.append(r);
        if (!nouns.isEmpty()) {
            readings = nouns;
        } else if (std::all_of(readings.begin(), readings.end(),
                               [](const Reading& r) { return r.tags.contains(u"pp"_s); })) {
            // A participle after an article is mostly a noun of its own the analyser lacks: "as
            // levadas", "a entrada".
            const QString single = word.endsWith(u's') ? word.chopped(1) : word;
            for (const LexHit& row : m_forms->lexicon().headword(u"pt"_s, single))
                if (row.pos == u"noun") return {TokenKind::Word, row.term, u"noun"_s};
        }
    }
    // The likeliest reading: the commonest lemma in the lexicon ("pela" is por + a sooner than a
    // form of pelar, "sobre" the preposition sooner than sobrar), the analyser's order among equals.
    LexiconArticles& lexicon = m_forms->lexicon();
    int bestRank = kNoRank + 1;
    QString best;
    for (const Reading& r : readings) {
        if (r.tags.isEmpty()) continue;
        const QString head = m_forms->headwordFor(u"pt"_s, r.lemma);
        const int rank = head.isEmpty() ? kNoRank : lexicon.rank(u"pt"_s, head);
        if (rank < bestRank) bestRank = rank, best = r.lemma;
    }
    if (best.isEmpty()) return {};
    Judged out;
    out.kind = TokenKind::Word;
    bool onlyNames = true;
    for (const Reading& r : readings) {
        if (r.lemma != best || r.tags.isEmpty()) continue;
        const QString& tag = r.tags.first();
        if (kClosedClass.contains(tag)) out.kind = TokenKind::FunctionWord;
        if (tag != u"np") onlyNames = false;
        if (out.pos.isEmpty()) out.pos = posName(tag);
    }
    if (onlyNames) out.kind = TokenKind::Name;
    // apertium's lemmas predate the 1990 agreement: "óptimo" is today's "ótimo".
    const QString head = m_forms->headwordFor(u"pt"_s, best);
    out.lemma = head.isEmpty() ? m_forms->reform().word(best) : head;
    return out;
}

TextAnalysis::Judged TextAnalysis::bySpeller(const QString& word) {
    for (const Speller* speller : {&m_forms->ptSpeller(), static_cast<const Speller*>(m_brSpeller.get())}) {
        if (!speller->accepts(word)) continue;
        // hunspell's Portuguese takes in English words and letter names ("is", "show"): a word
        // English knows too is Portuguese only when the lexicon has it ("bananas").
        const QStringList stems = speller->stems(word);
        if (m_forms->enSpeller().accepts(word) &&
            std::none_of(stems.begin(), stems.end(),
                         [&](const QString& stem) { return !m_forms->headwordFor(u"pt"_s, stem).isEmpty(); }))
            break;
        // The stem the lexicon knows best; hunspell lists a form's stems without an order.
        Judged out{TokenKind::Word, word, {}};
        int bestRank = kNoRank + 1;
        for (const QString& stem : stems) {
            const QString head = m_forms->headwordFor(u"pt"_s, stem);
            const int rank = head.isEmpty() ? kNoRank : m_forms->lexicon().rank(u"pt"_s, head);
            if (rank < bestRank)
                bestRank = rank, out.lemma = head.isEmpty() ? m_forms->reform().word(stem) : head;
        }
        if (const QList<LexHit> rows = m_forms->lexicon().headword(u"pt"_s, out.lemma); !rows.isEmpty()) {
            const QString pos = rows.first().pos.value_or(QString());
            if (kClosedLexicon.contains(pos)) out.kind = TokenKind::FunctionWord;
            out.pos = pos == u"adjective"                ? u"adj"_s
                      : pos == u"adverb"                 ? u"adv"_s
                      : pos == u"numeral"                ? u"num"_s
                      : pos == u"interjection"           ? u"interj"_s
                      : pos == u"noun" || pos == u"verb" ? pos
                                                         : QString();
        }
        return out;
    }
    return {TokenKind::Foreign, {}, {}};
}

bool TextAnalysis::isDeterminer(const QString& token) const {
    const QString word = coreOf(token).toLower();
    if (word.isEmpty()) return false;
    for (const QString& analysis : m_forms->ptAnalyser().analyses(word)) {
        const QString last = analysis.section(u'+', -1);
        if (last.contains(u"<det>"_s) || last.contains(u"<predet>"_s)) return true;
    }
    return false;
}

TextAnalysis::Judged TextAnalysis::judge(const QString& token, bool sentenceStart, bool afterDeterminer) {
    load();
    for (const QChar c : token)
        if (c.isDigit()) return {TokenKind::Number, {}, {}};
    const QString core = coreOf(token);
    if (core.isEmpty()) return {};
    if (isRomanNumeral(core)) return {TokenKind::Number, {}, {}};
    const QString word = core.toLower();
    const bool capital = core.front().isUpper();
    // In running Portuguese text a capital inside a sentence marks a name ("a Madeira", "o
    // Porto"), even where the name is also a common word; a lone capital is an initial.
    if (capital && (!sentenceStart || core.size() == 1)) return {TokenKind::Name, {}, {}};

    Judged found = byAnalyser(word, afterDeterminer);
    // The agreement's spellings ("deem", "veem") in the form the analyser knows ("dêem").
    if (found.kind == TokenKind::NoWord)
        if (const auto old = m_oldByNew.constFind(word); old != m_oldByNew.constEnd())
            found = byAnalyser(*old);
    // An elided preposition or article ("d'água", "n'outro"): the word after it.
    if (found.kind == TokenKind::NoWord && word.contains(u'\''))
        return judge(core.mid(core.lastIndexOf(u'\'') + 1), sentenceStart);
    // A verb with clitics the analyser does not read as one ("deem-lhe", "vê-lo-ia"): the verb.
    if (found.kind == TokenKind::NoWord && word.contains(u'-')) {
        const QStringList parts = word.split(u'-');
        bool clitics = true;
        for (const QString& p : parts.mid(1))
            clitics = clitics && kClitics.contains(p);
        if (clitics) {
            const Judged verb = judge(parts.first(), false);
            if (verb.kind == TokenKind::Word && verb.pos == u"verb") return verb;
        }
    }
    // A verb's lemma is its infinitive; the analyser gives a few forms as their own lemma ("há"),
    // where hunspell's stem is the infinitive.
    if (found.kind == TokenKind::Word && found.pos == u"verb" && !found.lemma.endsWith(u'r'))
        for (const QString& stem : m_forms->ptSpeller().stems(word))
            if (stem.endsWith(u'r')) {
                found.lemma = stem;
                break;
            }
    if (found.kind == TokenKind::NoWord) {
        if (capital && !byAnalyser(core).lemma.isEmpty()) return {TokenKind::Name, {}, {}}; // "Funchal"
        found = bySpeller(word);
        // A capital word nothing knows at a sentence start is a name too.
        if (found.kind == TokenKind::Foreign && capital) return {TokenKind::Name, {}, {}};
    }
    // A lone letter is a letter ("r" of a word cut off, "x" of a form), not a word to learn;
    // the one-letter words worth one are verb forms ("é").
    if (word.size() == 1 && found.kind == TokenKind::Word && found.pos != u"verb") return {TokenKind::NoWord, {}, {}};
    return found;
}

std::pair<QString, QString> TextAnalysis::glossOf(const QString& lemma, const QString& pos) {
    // The lexicon's row for the reading's part of speech ("é" wants ser the verb, not the noun
    // "being"), its first row otherwise; a few senses are enough for a gloss.
    const QList<LexHit> rows = m_forms->lexicon().headword(u"pt"_s, lemma);
    if (rows.isEmpty()) return {};
    const LexHit* row = &rows.first();
    if (!pos.isEmpty())
        for (const LexHit& r : rows)
            if (r.pos && r.pos->startsWith(pos.left(3))) {
                row = &r;
                break;
            }
    const auto senses = [](const QString& text) {
        QStringList out;
        for (const QString& s : text.split(u';'))
            if (const QString t = s.trimmed(); !t.isEmpty() && !out.contains(t) && out.size() < 3)
                out.append(t);
        return out.join(u"; "_s);
    };
    return {senses(row->trans), senses(row->transRu.value_or(QString()))};
}

QString TextAnalysis::lemmaOf(const QString& word) {
    const Judged j = judge(word.toLower(), false);
    return j.lemma.isEmpty() ? word.toLower() : j.lemma;
}

QList<TextWord> TextAnalysis::analyse(const QString& text, const QString& ui) {
    load();
    QList<TextWord> out;
    // A text repeats its words: each is judged and glossed once.
    QHash<QString, Judged> judged;
    QHash<QString, std::pair<QString, QString>> glosses;
    static const QRegularExpression tokens(u"\\S+"_s);
    QList<QRegularExpressionMatch> matches;
    QStringList tokenTexts;
    QList<bool> lineBreakBefore;
    qsizetype lastEnd = 0;
    for (auto it = tokens.globalMatch(text); it.hasNext();) {
        matches.append(it.next());
        tokenTexts.append(matches.last().captured());
        // A line break starts a new sentence too: headings and list items end without a stop.
        lineBreakBefore.append(text.mid(lastEnd, matches.last().capturedStart() - lastEnd).contains(u'\n'));
        lastEnd = matches.last().capturedEnd();
    }
    // The page draws these plainly whatever the analysers say ("Loja do Cidadão" at a sentence's start).
    const QList<bool> names = capitalNames(tokenTexts, lineBreakBefore);
    bool sentenceStart = true;
    bool afterDeterminer = false;
    for (qsizetype t = 0; t < matches.size(); ++t) {
        const QRegularExpressionMatch& m = matches[t];
        const QString& token = tokenTexts[t];
        if (lineBreakBefore[t]) sentenceStart = true;
        const QString key = QString::number(int(sentenceStart) * 2 + int(afterDeterminer)) + token;
        auto j = judged.constFind(key);
        if (j == judged.constEnd()) j = judged.insert(key, judge(token, sentenceStart, afterDeterminer));
        // Punctuation after the word ends the phrase the determiner belongs to.
        afterDeterminer =
            j->kind == TokenKind::FunctionWord && token.back().isLetter() && isDeterminer(token);
        // Opening punctuation alone ("—", "«") does not use up the sentence's start.
        if (!coreOf(token).isEmpty()) sentenceStart = false;
        if (endsSentence(token)) sentenceStart = true;
        if (j->kind != TokenKind::Word || names[t]) continue;

        const QString glossKey = j->lemma + u'|' + j->pos;
        auto g = glosses.constFind(glossKey);
        if (g == glosses.constEnd()) {
            const auto [en, ru] = glossOf(j->lemma, j->pos);
            g = glosses.insert(glossKey, {ui == u"ru" && !ru.isEmpty() ? ru : en, en});
        }
        out.append({surfaceOf(token), j->lemma, j->pos, g->first, g->second, m.capturedStart()});
    }
    return out;
}

} // namespace lg::service
