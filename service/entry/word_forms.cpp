#include "entry/word_forms.h"

#include "core/text/search_fold.h"
#include "lang/apertium/analyser.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"
#include "lang/pack/pack_format.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lgForms, "lingrove.service.forms")

using namespace Qt::StringLiterals;

namespace lg::service {

namespace {

const QString kVerb = QStringLiteral("verb");
const QString kPlural = QStringLiteral("plural");
const QString kFeminine = QStringLiteral("feminine");
const QString kSpelling = QStringLiteral("spelling");

// How many of hunspell's suggestions are tried, best first.
constexpr int kSuggestions = 8;
// The shortest query a spelling is guessed for.
constexpr int kMinGuessed = 3;

struct Ending {
    const char* from;
    const char* to;
};

// Regular endings, for the words the analyser does not know. A candidate counts only when the
// lexicon has it as a headword (accents aside), so a rule that does not apply finds nothing.
constexpr Ending kPtPlurals[] = {{"ões", "ão"}, {"ães", "ão"}, {"ãos", "ão"}, {"éis", "el"}, {"óis", "ol"},
                                 {"ais", "al"}, {"eis", "il"}, {"uis", "ul"}, {"is", "il"},  {"ns", "m"},
                                 {"res", "r"},  {"zes", "z"},  {"ses", "s"},  {"s", ""}};
constexpr Ending kPtFeminines[] = {{"oras", "or"}, {"esas", "ês"}, {"ãs", "ão"}, {"oas", "ão"}, {"as", "o"},
                                   {"as", ""},     {"ora", "or"},  {"esa", "ês"}, {"ã", "ão"},   {"oa", "ão"},
                                   {"a", "o"},     {"a", ""}};
constexpr Ending kEnPlurals[] = {{"ies", "y"}, {"ves", "f"}, {"ves", "fe"}, {"es", ""}, {"s", ""}};

struct Candidate {
    LexForm form;
    int rank;
};

// One candidate per headword; a noun's or adjective's reading names it before a verb's
// ("houses" is a plural of house sooner than a form of to house).
void addCandidate(QList<Candidate>& out, LexForm form, int rank) {
    for (Candidate& c : out) {
        if (c.form.word != form.word) continue;
        if (c.form.kind == kVerb && (form.kind == kPlural || form.kind == kFeminine)) c.form.kind = form.kind;
        return;
    }
    out.append({std::move(form), rank});
}

// The commonest headword first; the analyser's order among equals.
QList<LexForm> byRank(QList<Candidate> found) {
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    QList<LexForm> out;
    for (Candidate& c : found) out.append(std::move(c.form));
    return out;
}

// Levenshtein distance: insertions, deletions and substitutions of one character.
int editDistance(const QString& a, const QString& b) {
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row.back();
}

} // namespace

WordForms::WordForms(std::shared_ptr<LexiconArticles> lexicon) : m_lexicon(std::move(lexicon)) {}

WordForms::~WordForms() = default;

void WordForms::load() {
    std::call_once(m_loaded, [this] {
        const auto open = [](const QString& path) {
            auto analyser = std::make_unique<Analyser>();
            QString why;
            if (!analyser->load(path, &why)) qCWarning(lgForms).noquote() << "apertium analyser:" << why;
            return analyser;
        };
        m_pt = open(QStringLiteral("/usr/share/apertium/apertium-es-pt/pt-es.automorf.bin"));
        m_en = open(QStringLiteral("/usr/share/apertium/apertium-eng-spa/eng-spa.automorf.bin"));
        m_ptSpeller = std::make_unique<Speller>(kHunspellDir, QStringLiteral("pt_PT"));
        m_enSpeller = std::make_unique<Speller>(kHunspellDir, QStringLiteral("en_US"));
        for (const Speller* s : {m_ptSpeller.get(), m_enSpeller.get()})
            if (!s->isOpen()) qCWarning(lgForms) << "hunspell dictionary missing:" << s->name();
        m_reform = std::make_unique<SpellingReform>(SpellingReform::load(kHunspellDir));
        for (auto it = m_reform->spellings().cbegin(); it != m_reform->spellings().cend(); ++it)
            m_oldByFold.insert(fold(it.key()), it.value());
        // The packs are read now rather than by the first request that needs them.
        (void)m_lexicon->knows(QStringLiteral("pt"), QStringLiteral("casa"));
        (void)m_lexicon->knows(QStringLiteral("en"), QStringLiteral("house"));
    });
}

const Analyser& WordForms::analyser(const QString& course) const {
    return course == u"en" ? *m_en : *m_pt;
}

QString WordForms::headwordFor(const QString& course, const QString& lemma) {
    // apertium's Portuguese predates the 1990 agreement: "adoptar" is today's "adotar".
    const QString word = course == u"pt" ? m_reform->word(lemma) : lemma;
    const QList<LexHit> rows = m_lexicon->headword(course, word);
    return rows.isEmpty() ? QString() : rows.first().term;
}

QList<LexForm> WordForms::byAnalysis(const QString& course, const QString& word, bool isHeadword) {
    const Analyser& reader = analyser(course);
    QList<Candidate> found;
    for (const Reading& r : reader.readings(word)) {
        if (r.tags.isEmpty()) continue;
        const QString& pos = r.tags.first();
        const bool verb = pos.startsWith(QLatin1String("vb"));
        if (!verb && pos != u"n" && pos != u"adj") continue;
        const QString head = headwordFor(course, r.lemma);
        if (head.isEmpty() || matchKey(head) == matchKey(word)) continue;
        QString kind;
        if (verb) {
            kind = kVerb;
        } else if (r.tags.contains(u"f"_s)) {
            // "cidades" is the plural of a feminine noun, "bonitas" a feminine of a masculine.
            bool feminineLemma = false;
            for (const LexHit& row : m_lexicon->headword(course, head))
                if (row.gender == u"f") feminineLemma = true;
            for (const Reading& own : reader.readings(r.lemma))
                if (own.lemma == r.lemma && own.tags.contains(u"f"_s)) feminineLemma = true;
            kind = feminineLemma ? (r.tags.contains(u"pl"_s) ? kPlural : QString()) : kFeminine;
        } else if (r.tags.contains(u"pl"_s)) {
            kind = kPlural;
        } else if (matchKey(r.lemma) == matchKey(word)) {
            kind = kSpelling; // the old spelling of today's headword: "óptimo" → ótimo
        }
        if (kind.isEmpty()) continue;
        // A headword is a form of another only as a feminine, or as the plural of a commoner
        // word ("papéis" of papel; "costas", the back, is commoner than "costa", the coast).
        if (isHeadword && kind != kFeminine &&
            !(kind == kPlural && m_lexicon->rank(course, head) < m_lexicon->rank(course, word)))
            continue;
        addCandidate(found, LexForm{word, head, kind}, m_lexicon->rank(course, head));
    }
    return byRank(found);
}

QList<LexForm> WordForms::byEndings(const QString& course, const QString& word) {
    QList<Candidate> found;
    const auto tryRules = [&](const auto& rules, const QString& kind) {
        for (const Ending& e : rules) {
            const QString from = QString::fromUtf8(e.from);
            if (!word.endsWith(from) || word.size() <= from.size() + 1) continue;
            const QString stem = word.left(word.size() - from.size()) + QString::fromUtf8(e.to);
            QString head = headwordFor(course, stem);
            if (head.isEmpty()) {
                const QStringList alike = m_lexicon->foldedHeadwords(course, stem);
                if (!alike.isEmpty()) head = alike.first();
            }
            if (head.isEmpty() || matchKey(head) == matchKey(word)) continue;
            if (kind == kFeminine) {
                bool feminineLemma = false;
                for (const LexHit& row : m_lexicon->headword(course, head))
                    if (row.gender == u"f") feminineLemma = true;
                if (feminineLemma) continue;
            }
            addCandidate(found, LexForm{word, head, kind}, m_lexicon->rank(course, head));
        }
    };
    if (course == u"pt") {
        tryRules(kPtPlurals, kPlural);
        tryRules(kPtFeminines, kFeminine);
    } else {
        tryRules(kEnPlurals, kPlural);
    }
    return byRank(found);
}

QList<LexForm> WordForms::bySpelling(const QString& course, const QString& word) {
    for (const QString& head : m_lexicon->foldedHeadwords(course, word))
        if (matchKey(head) != matchKey(word)) return {LexForm{word, head, kSpelling}};
    // The spelling before the 1990 agreement, typed without its accents: "optimo" → ótimo.
    if (course == u"pt")
        if (const auto now = m_oldByFold.constFind(fold(word)); now != m_oldByFold.constEnd()) {
            const QString head = headwordFor(course, *now);
            if (!head.isEmpty()) return {LexForm{word, head, kSpelling}};
            if (const QList<LexForm> forms = byAnalysis(course, *now, false); !forms.isEmpty())
                return {LexForm{word, forms.first().word, kSpelling}};
        }
    // A word that translates a headword ("cat" in the Portuguese dictionary) is no misspelling,
    // and a letter or two is too little to guess from.
    // hunspell corrects single words only.
    if (word.size() < kMinGuessed || word.contains(u' ') || m_lexicon->isMeaning(course, word)) return {};
    const Speller& speller = course == u"en" ? *m_enSpeller : *m_ptSpeller;
    // The nearest suggestion first, accents aside ("optimo" is rather "ótimo" than "timo"), a
    // headword before a form of one at the same distance, then hunspell's order.
    struct Suggestion {
        int distance;
        int formOnly;
        LexForm form;
    };
    QList<Suggestion> ranked;
    const QString typed = fold(word);
    // A guess further off than a slip or two is another word, not a spelling of this one ("cidades"
    // is no "suicide"); a split into two words ("on boarding") is not a spelling of one either.
    const int maxDistance = typed.size() < 5 ? 1 : 2;
    for (const QString& s : speller.suggest(word).mid(0, kSuggestions)) {
        if (s.contains(u' ') || editDistance(fold(s), typed) > maxDistance) continue;
        const QString head = headwordFor(course, s.toLower());
        if (!head.isEmpty() && matchKey(head) != matchKey(word)) {
            ranked.append({editDistance(fold(s), typed), 0, LexForm{word, head, kSpelling}});
            continue;
        }
        // A misspelt form of a headword: "falavamos" is hunspell's "falávamos", a form of falar.
        // Not for a word hunspell splits ("on-boarding"): its parts are other words.
        if (s.contains(u'-') && !word.contains(u'-')) continue;
        const QList<LexForm> forms = byAnalysis(course, s.toLower(), false);
        if (!forms.isEmpty()) ranked.append({editDistance(fold(s), typed), 1, LexForm{word, forms.first().word, kSpelling}});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Suggestion& a, const Suggestion& b) {
        return std::tie(a.distance, a.formOnly) < std::tie(b.distance, b.formOnly);
    });
    if (!ranked.isEmpty()) return {ranked.first().form};
    return {};
}

QList<LexForm> WordForms::formsOf(const QString& course, const QString& query) {
    load();
    const QString word = matchKey(query);
    // A Russian query is a meaning to search for, never a form of a Portuguese or English word.
    if (word.isEmpty() || hasCyrillic(word)) return {};
    if (m_lexicon->knows(course, word)) return byAnalysis(course, word, true);
    // Typed without accents, the accented headword is what was meant ("historia" is rather
    // "história" than a form of "historiar").
    if (word == fold(word))
        for (const QString& head : m_lexicon->foldedHeadwords(course, word))
            if (matchKey(head) != word) return {LexForm{word, head, kSpelling}};
    if (const QList<LexForm> forms = byAnalysis(course, word, false); !forms.isEmpty()) return forms;
    if (const QList<LexForm> forms = byEndings(course, word); !forms.isEmpty()) return forms;
    return bySpelling(course, word);
}

} // namespace lg::service
