#include "coach/dialogue.h"

#include "entry/word_forms.h"
#include "lang/apertium/analyser.h"
#include "lang/correct/correction_tables.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"
#include "reading/text_analysis.h"

#include <QHash>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace lg::service {

namespace {

// Lower case without accents: "Não" and "nao" are the same word to a learner typing fast.
QString fold(const QString& word) {
    QString out;
    const QString d = word.toLower().normalized(QString::NormalizationForm_D);
    out.reserve(d.size());
    for (const QChar c : d)
        if (!c.isMark()) out.append(c);
    return out;
}

struct Token {
    QString lower;  // as written, lower case, composed: what the analyser reads
    QString folded; // without accents
};

// English contractions written out, so "don't" meets "not" and "I'm" meets "be"; the
// alternatives go through the same, so an author's "don't" still matches.
QString expandEnglish(QString text) {
    static const QList<std::pair<QRegularExpression, QString>> rules{
        {QRegularExpression(u"\\bcan't\\b"_s), u"can not"_s},
        {QRegularExpression(u"\\bcannot\\b"_s), u"can not"_s},
        {QRegularExpression(u"\\bwon't\\b"_s), u"will not"_s},
        {QRegularExpression(u"\\bshan't\\b"_s), u"shall not"_s},
        {QRegularExpression(u"n't\\b"_s), u" not"_s},
        {QRegularExpression(u"'m\\b"_s), u" am"_s},
        {QRegularExpression(u"'re\\b"_s), u" are"_s},
        {QRegularExpression(u"'ve\\b"_s), u" have"_s},
        {QRegularExpression(u"'ll\\b"_s), u" will"_s},
        {QRegularExpression(u"'d\\b"_s), u" would"_s},
        {QRegularExpression(u"\\blet's\\b"_s), u"let us"_s},
        // "'s" after these is "is" (or "has"); after a name it is a possessive and stays apart.
        {QRegularExpression(u"\\b(it|that|what|there|here|he|she|who|where|how|when)'s\\b"_s), u"\\1 is"_s},
    };
    for (const auto& [re, to] : rules)
        text.replace(re, to);
    return text;
}

QList<Token> tokenise(const QString& text, bool english) {
    QString lower = text.toLower().normalized(QString::NormalizationForm_C);
    lower.replace(u'\u2019', u'\'');
    if (english) lower = expandEnglish(lower);
    QList<Token> out;
    QString current;
    const auto flush = [&] {
        if (current.isEmpty()) return;
        out.append({current, fold(current)});
        current.clear();
    };
    // Hyphens and apostrophes part words too: "traga-me" is trazer and me, "d'água" de and água.
    for (const QChar c : lower) {
        if (c.isLetterOrNumber() || c.isMark())
            current.append(c);
        else
            flush();
    }
    flush();
    return out;
}

void addOnce(QStringList& list, const QString& s) {
    if (!s.isEmpty() && !list.contains(s)) list.append(s);
}

// English forms that rules cannot undo, by form.
const QHash<QString, QStringList>& englishIrregulars() {
    static const QHash<QString, QStringList> table = [] {
        // lemma: forms
        static const char* const rows[] = {
            "be: am is are was were been being", "have: has had having", "do: does did done doing",
            "go: goes went gone going", "send: sent", "spend: spent", "write: wrote written",
            "get: got gotten", "make: made", "take: took taken", "meet: met", "leave: left",
            "think: thought", "tell: told", "say: said says", "speak: spoke spoken", "forget: forgot forgotten",
            "begin: began begun", "come: came", "see: saw seen", "know: knew known", "give: gave given",
            "find: found", "buy: bought", "pay: paid", "bring: brought", "build: built", "feel: felt",
            "keep: kept", "lose: lost", "read: read", "run: ran", "sit: sat", "stand: stood",
            "understand: understood", "teach: taught", "catch: caught", "fall: fell fallen", "hear: heard",
            "hold: held", "lead: led", "mean: meant", "sell: sold", "sleep: slept", "drive: drove driven",
            "eat: ate eaten", "drink: drank drunk", "break: broke broken", "choose: chose chosen",
            "wear: wore worn", "show: shown", "fly: flew flown", "grow: grew grown", "draw: drew drawn",
            "throw: threw thrown", "rise: rose risen", "learn: learnt", "deal: dealt", "win: won",
            "lend: lent", "bend: bent", "hide: hid hidden", "ride: rode ridden", "shake: shook shaken",
            "steal: stole stolen", "swim: swam swum", "sing: sang sung", "ring: rang rung", "wake: woke woken",
            "can: could", "will: would", "shall: should", "may: might", "good: better best",
            "bad: worse worst", "child: children", "man: men", "woman: women", "person: people",
            "foot: feet", "tooth: teeth", "mouse: mice", "life: lives", "wife: wives", "knife: knives",
            "leaf: leaves", "half: halves", "shelf: shelves", "i: me my mine", "we: us our ours",
            "they: them their theirs", "he: him his", "she: her hers", "you: your yours",
        };
        QHash<QString, QStringList> out;
        for (const char* row : rows) {
            const QString line = QString::fromLatin1(row);
            const QString lemma = line.section(u':', 0, 0);
            for (const QString& form : line.section(u':', 1).split(u' ', Qt::SkipEmptyParts))
                out[form].append(lemma);
        }
        return out;
    }();
    return table;
}

bool isVowel(QChar c) {
    return QStringView(u"aeiou").contains(c);
}

// The lemmas an English word may have by its regular endings; a wrong guess ("news" → "new")
// costs little, as a guess only counts when it equals an alternative.
QStringList englishLemmas(const QString& w) {
    QStringList out;
    for (const QString& l : englishIrregulars().value(w))
        addOnce(out, l);
    const auto stem = [&](qsizetype cut, const QString& add = {}) {
        if (w.size() - cut < 2) return;
        const QString s = w.chopped(cut) + add;
        addOnce(out, s);
    };
    // A doubled last consonant comes undone: stopped → stop, planning → plan.
    const auto undouble = [&](qsizetype cut) {
        if (w.size() - cut < 3) return;
        const QString s = w.chopped(cut);
        if (s[s.size() - 1] == s[s.size() - 2] && !isVowel(s.back()) && s.back() != u'l' && s.back() != u's')
            addOnce(out, s.chopped(1));
    };
    if (w.endsWith(u"ies")) stem(3, u"y"_s);
    if (w.endsWith(u"ied")) stem(3, u"y"_s);
    if (w.endsWith(u"es")) stem(2);
    if (w.endsWith(u's') && !w.endsWith(u"ss") && !w.endsWith(u"us") && !w.endsWith(u"is")) stem(1);
    if (w.endsWith(u"ed")) {
        stem(2);
        stem(1);
        undouble(2);
    }
    if (w.endsWith(u"ing") && w.size() > 4) {
        stem(3);
        stem(3, u"e"_s);
        undouble(3);
    }
    return out;
}

// Portuguese plurals and feminines by their endings, for words the analyser does not know
// (a Madeiran "semilhas") or when it is absent.
QStringList portugueseLemmas(const QString& w) {
    QStringList out;
    const auto stem = [&](qsizetype cut, const QString& add = {}) {
        if (w.size() - cut < 2) return;
        addOnce(out, w.chopped(cut) + add);
    };
    if (w.endsWith(u"oes") || w.endsWith(u"aes")) stem(3, u"ao"_s);
    if (w.endsWith(u"is")) stem(2, u"l"_s);
    if (w.endsWith(u"ns")) stem(2, u"m"_s);
    if (w.endsWith(u"es")) stem(2);
    if (w.endsWith(u's')) stem(1);
    if (w.endsWith(u"as")) stem(2, u"o"_s);
    if (w.endsWith(u'a')) stem(1, u"o"_s);
    return out;
}

// The infinitives a form nothing knows may come from by the regular endings, so a slipped verb
// ("resrevei") still meets its alternative ("reservar") within the slips forgiven.
QStringList portugueseVerbGuesses(const QString& w) {
    static const QList<std::pair<QString, QStringList>> endings = [] {
        QList<std::pair<QString, QStringList>> out;
        const auto add = [&](const char* list, QStringList infinitives) {
            for (const QString& e : QString::fromLatin1(list).split(u' '))
                out.append({e, infinitives});
        };
        add("ar ei ou amos aram ava avas avamos avam ando ado ada ados adas arei ara aria arias ariamos ariam "
            "aste as am e em o a",
            {u"ar"_s});
        add("er eu emos eram ia ias iamos iam endo ido ida idos idas erei era eria erias eriamos eriam "
            "este es e em o a",
            {u"er"_s, u"ir"_s});
        add("ir iu imos iram indo irei ira iria irias iriamos iriam iste",
            {u"ir"_s});
        // The longest ending first: "reservamos" is reserv+amos before reservam+os.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return out;
    }();
    QStringList out;
    for (const auto& [ending, infinitives] : endings) {
        if (!w.endsWith(ending) || w.size() - ending.size() < 3) continue;
        for (const QString& inf : infinitives)
            addOnce(out, w.chopped(ending.size()) + inf);
    }
    return out;
}

// Whether `a` is within `max` edits (insert, delete, substitute, swap of neighbours) of `b`.
bool withinEdits(const QString& a, const QString& b, int max) {
    const qsizetype n = a.size(), m = b.size();
    if (std::abs(n - m) > max) return false;
    QList<int> prev2(m + 1), prev(m + 1), cur(m + 1);
    for (qsizetype j = 0; j <= m; ++j)
        prev[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        cur[0] = int(i);
        int rowMin = cur[0];
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int v = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) v = std::min(v, prev2[j - 2] + 1);
            cur[j] = v;
            rowMin = std::min(rowMin, v);
        }
        if (rowMin > max) return false;
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return prev[m] <= max;
}

// One word of an alternative: the keys a message word's forms are compared with.
struct AltWord {
    QString folded;
    QStringList keys; // folded, then its own lemma where it differs
    int edits = 0;    // spelling slips forgiven against `folded`
};
using Alternative = QList<AltWord>;

// A word of the message: its folded form first, then every lemma it may have.
struct Word {
    QStringList keys;
    bool known = false; // a word of the language: not taken for a slip of another ("quando", "quanto")
};

bool wordHits(const Word& w, const AltWord& a) {
    for (const QString& k : a.keys)
        if (w.keys.contains(k)) return true;
    if (a.edits == 0 || w.known) return false;
    // A slip may sit in the ending too ("finised"): the guessed lemmas are tried as well.
    return std::any_of(w.keys.begin(), w.keys.end(), [&](const QString& k) { return withinEdits(k, a.folded, a.edits); });
}

// One word alone anywhere, or a phrase's words one after another.
bool alternativeHits(const Alternative& alt, const QList<Word>& words) {
    if (alt.isEmpty()) return false;
    for (qsizetype i = 0; i + alt.size() <= words.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; all && j < alt.size(); ++j)
            all = wordHits(words[i + j], alt[j]);
        if (all) return true;
    }
    return false;
}

int editsFor(const QString& folded) {
    return folded.size() >= 9 ? 2 : folded.size() >= 5 ? 1 : 0;
}

QStringList forms(const QString& cell) {
    static const QRegularExpression separators(u"[,;/]"_s);
    QStringList out;
    for (const QString& piece : cell.split(separators))
        if (const QString form = piece.trimmed(); !form.isEmpty()) out.append(form);
    return out;
}

// A Brazilian form and the European words it stands for.
struct Regional {
    QStringList brazilian; // folded words
    QList<Token> european;
};

} // namespace

struct DialogueMatcher::Impl {
    std::shared_ptr<WordForms> forms;
    std::unique_ptr<TextAnalysis> analysis;
    QHash<QString, QList<Regional>> regional; // by the first folded word of the Brazilian form

    struct Lemmas {
        QStringList lemmas;
        bool known = false;
    };
    mutable std::once_flag oldLoaded;
    mutable QMultiHash<QString, QString> oldByNew;
    const QMultiHash<QString, QString>& oldSpellings() const {
        std::call_once(oldLoaded, [this] {
            const auto& spellings = forms->reform().spellings();
            for (auto it = spellings.cbegin(); it != spellings.cend(); ++it)
                oldByNew.insert(it.value(), it.key());
        });
        return oldByNew;
    }

    // Learners repeat words; each is analysed once. Keyed by course and the word as written.
    mutable QReadWriteLock lemmaLock;
    mutable QHash<QString, Lemmas> lemmaCache;
    mutable QReadWriteLock altLock;
    mutable QHash<QString, std::shared_ptr<const Alternative>> alternatives;

    // The folded lemmas of a token, the likeliest first.
    Lemmas lemmasOf(const Token& t, bool english) const {
        const QString key = (english ? u"en|"_s : u"pt|"_s) + t.lower;
        {
            QReadLocker lock(&lemmaLock);
            const auto it = lemmaCache.constFind(key);
            if (it != lemmaCache.constEnd()) return *it;
        }
        Lemmas out;
        if (english) {
            out.lemmas = englishLemmas(t.folded);
            if (forms) {
                forms->load();
                const Speller& speller = forms->enSpeller();
                out.known = speller.accepts(t.lower);
                // The likeliest first: a guess that is a word ("stopped": stop, not stopp), then
                // the word itself. hunspell's own stems are no help here ("replies": ply).
                std::stable_partition(out.lemmas.begin(), out.lemmas.end(),
                                      [&](const QString& l) { return speller.accepts(l); });
                if (out.known && (out.lemmas.isEmpty() || !speller.accepts(out.lemmas.first())))
                    out.lemmas.prepend(t.folded);
            }
        } else {
            if (analysis) {
                const TextAnalysis::Judged j = analysis->judge(t.lower, false);
                addOnce(out.lemmas, fold(j.lemma));
                // Every reading: the commonest lemma is not always the learner's ("pago" is pagar
                // here, not the adjective).
                for (const Reading& r : forms->ptAnalyser().readings(t.lower))
                    addOnce(out.lemmas, fold(forms->reform().word(r.lemma)));
                // The analyser predates the 1990 agreement: today's "para" is also its "pára" (parar).
                for (const QString& old : oldSpellings().values(t.lower))
                    for (const Reading& r : forms->ptAnalyser().readings(old))
                        addOnce(out.lemmas, fold(forms->reform().word(r.lemma)));
                out.known = !out.lemmas.isEmpty() || t.folded.front().isDigit();
            }
            // A plural or feminine of a word the analyser reads otherwise ("queijadas" only as a
            // form of queijar) or does not know at all.
            for (const QString& l : portugueseLemmas(t.folded))
                addOnce(out.lemmas, l);
            if (!out.known) {
                if (analysis)
                    for (const QString& l : withOneAccent(t.lower))
                        addOnce(out.lemmas, l);
                for (const QString& l : portugueseVerbGuesses(t.folded))
                    addOnce(out.lemmas, l);
            }
        }
        QWriteLocker lock(&lemmaLock);
        if (lemmaCache.size() > 200'000) lemmaCache.clear(); // bounded against a flood of made-up words
        lemmaCache.insert(key, out);
        return out;
    }

    // The lemmas of the word with one accent put back, or a cedilla ("ve" is vê, "recepcao"
    // receção): learners drop them, and the analyser only reads words written whole.
    QStringList withOneAccent(const QString& word) const {
        static const QHash<QChar, QString> accented{{u'a', u"áàâã"_s}, {u'e', u"éê"_s}, {u'i', u"í"_s},
                                                    {u'o', u"óôõ"_s}, {u'u', u"ú"_s},   {u'c', u"ç"_s}};
        QStringList out;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const auto it = accented.constFind(word[i]);
            if (it == accented.constEnd()) continue;
            for (const QChar c : *it) {
                QString candidate = word;
                candidate[i] = c;
                for (const Reading& r : forms->ptAnalyser().readings(candidate))
                    addOnce(out, fold(forms->reform().word(r.lemma)));
            }
        }
        return out;
    }

    Word wordOf(const Token& t, bool english) const {
        const Lemmas l = lemmasOf(t, english);
        Word w{{t.folded}, l.known};
        for (const QString& lemma : l.lemmas)
            addOnce(w.keys, lemma);
        return w;
    }

    QList<Word> wordsOf(const QList<Token>& tokens, bool english) const {
        QList<Word> out;
        out.reserve(tokens.size());
        for (const Token& t : tokens)
            out.append(wordOf(t, english));
        return out;
    }

    // The message with its Brazilian forms put as the European ones; empty when it has none.
    QList<Token> europeanised(const QList<Token>& tokens) const {
        QList<Token> out;
        bool changed = false;
        for (qsizetype i = 0; i < tokens.size();) {
            const Regional* found = nullptr;
            for (const Regional& r : regional.value(tokens[i].folded)) {
                if (i + r.brazilian.size() > tokens.size()) continue;
                bool all = true;
                for (qsizetype j = 1; all && j < r.brazilian.size(); ++j)
                    all = tokens[i + j].folded == r.brazilian[j];
                if (all && (!found || r.brazilian.size() > found->brazilian.size())) found = &r;
            }
            if (found) {
                out.append(found->european);
                i += found->brazilian.size();
                changed = true;
            } else {
                out.append(tokens[i++]);
            }
        }
        return changed ? out : QList<Token>{};
    }

    std::shared_ptr<const Alternative> compile(const QString& alternative, bool english) const {
        const QString key = (english ? u"en|"_s : u"pt|"_s) + alternative;
        {
            QReadLocker lock(&altLock);
            const auto it = alternatives.constFind(key);
            if (it != alternatives.constEnd()) return *it;
        }
        auto alt = std::make_shared<Alternative>();
        for (const Token& t : tokenise(alternative, english)) {
            AltWord w{t.folded, {t.folded}, editsFor(t.folded)};
            // Authors write lemmas; an alternative written as a form ("queria") also stands for its
            // lemma. Not where the word is a lemma itself: "vista" (a view) is not "ver".
            if (english) {
                for (const QString& l : englishIrregulars().value(t.folded))
                    addOnce(w.keys, l);
            } else if (analysis) {
                const Lemmas l = lemmasOf(t, false);
                const QString own = fold(analysis->judge(t.lower, false).lemma);
                bool isLemma = false;
                for (const Reading& r : forms->ptAnalyser().readings(t.lower))
                    isLemma = isLemma || fold(forms->reform().word(r.lemma)) == t.folded;
                if (l.known && !isLemma) addOnce(w.keys, own);
            }
            alt->append(std::move(w));
        }
        QWriteLocker lock(&altLock);
        return *alternatives.insert(key, std::move(alt));
    }

    bool groupHits(const QStringList& group, bool english, const QList<QList<Word>>& versions) const {
        for (const QString& alternative : group) {
            const auto alt = compile(alternative, english);
            for (const QList<Word>& words : versions)
                if (alternativeHits(*alt, words)) return true;
        }
        return false;
    }
};

DialogueMatcher::DialogueMatcher(std::shared_ptr<WordForms> forms, const QList<std::pair<QString, QString>>& regional)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->forms = std::move(forms);
    if (m_impl->forms) m_impl->analysis = std::make_unique<TextAnalysis>(m_impl->forms);
    for (const auto& [european, brazilian] : regional) {
        const QStringList right = ::lg::service::forms(european);
        if (right.isEmpty()) continue;
        const QList<Token> europeanTokens = tokenise(right.first(), false);
        QSet<QString> europeanForms;
        for (const QString& f : right)
            europeanForms.insert(fold(f));
        for (const QString& form : ::lg::service::forms(brazilian)) {
            // A form that is European too ("chato") keeps its own meaning.
            if (europeanForms.contains(fold(form))) continue;
            Regional r;
            for (const Token& t : tokenise(form, false))
                r.brazilian.append(t.folded);
            r.european = europeanTokens;
            if (!r.brazilian.isEmpty()) m_impl->regional[r.brazilian.first()].append(r);
        }
    }
}

DialogueMatcher::~DialogueMatcher() = default;

QList<MatchWord> DialogueMatcher::words(const QString& message, const QString& course) const {
    const bool english = course == u"en";
    QList<MatchWord> out;
    for (const Token& t : tokenise(message, english)) {
        MatchWord m;
        m.folded = t.folded;
        m.lemmas = m_impl->lemmasOf(t, english).lemmas;
        if (m.lemmas.isEmpty()) m.lemmas.append(m.folded);
        m.lemma = m.lemmas.first();
        out.append(std::move(m));
    }
    return out;
}

const SceneIntent* DialogueMatcher::match(const SceneTurn& turn, const QString& course, const QString& message,
                                          const QString& corrected) const {
    const bool english = course == u"en";
    // The message as said, as corrected, and with Brazilian forms put as European: a hit in any counts.
    QList<QList<Word>> versions;
    const QStringList texts = corrected == message ? QStringList{message} : QStringList{message, corrected};
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty()) continue;
        const QList<Token> tokens = tokenise(text, english);
        versions.append(m_impl->wordsOf(tokens, english));
        if (!english)
            if (const QList<Token> european = m_impl->europeanised(tokens); !european.isEmpty())
                versions.append(m_impl->wordsOf(european, false));
    }
    if (versions.isEmpty()) return nullptr;
    for (const SceneIntent& intent : turn.expect) {
        if (intent.match.isEmpty()) continue; // an intent without groups would take anything
        const bool all = std::all_of(intent.match.begin(), intent.match.end(), [&](const QStringList& group) {
            return m_impl->groupHits(group, english, versions);
        });
        if (all) return &intent;
    }
    return nullptr;
}

void DialogueMatcher::prepare(const Scene& scene) const {
    const bool english = scene.course == u"en";
    for (const SceneTurn& turn : scene.turns)
        for (const SceneIntent& intent : turn.expect)
            for (const QStringList& group : intent.match)
                for (const QString& alternative : group)
                    (void)m_impl->compile(alternative, english);
}

QList<std::pair<QString, QString>> DialogueMatcher::regionalPairs(const QString& tablesDir) {
    QList<std::pair<QString, QString>> out;
    for (const BrPair& p : CorrectionTables::load(tablesDir).brazil)
        out.append({p.pt, p.br});
    return out;
}

} // namespace lg::service
