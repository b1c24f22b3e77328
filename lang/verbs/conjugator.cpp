/*
 * Builds a Portuguese verb engine from hunspell pt_PT affix and dictionary text, optional pt_BR
 * text and three authored tab-separated tables, then conjugates verbs and maps word forms back to
 * them. Loading runs in a fixed order: suffix and prefix classes first, since dictionary flags are
 * kept only when they name one; then verbs and their listed irregular forms, family and
 * ending-based class repairs, pt_BR additions, participles and overrides. finish then builds the
 * lookup indexes. conjugate layers listed forms, class rules, derived forms, tie repairs and
 * authored overrides into a VerbTable, and analyse reverses rules to find candidate infinitives
 * and conjugates each one to confirm.
 */
#include "lang/verbs/conjugator.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace lg::verbs {

namespace {

// A missing or unreadable file reads as empty, and load treats that the same as a file with
// nothing in it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// hunspell's tense codes.
QString tenseOf(const QString& code) {
    // An unknown code gives an empty text, which makes parseTags reject the rule.
    static const QHash<QString, QString> map{
        {QStringLiteral("p"), QStringLiteral("presente")},
        {QStringLiteral("pp"), QStringLiteral("pps")},
        {QStringLiteral("pi"), QStringLiteral("imperfeito")},
        {QStringLiteral("pmp"), QStringLiteral("mais_que_perfeito_simples")},
        {QStringLiteral("f"), QStringLiteral("futuro")},
        {QStringLiteral("c"), QStringLiteral("condicional")},
        {QStringLiteral("pc"), QStringLiteral("presente_conj")},
        {QStringLiteral("pic"), QStringLiteral("imperfeito_conj")},
        {QStringLiteral("fc"), QStringLiteral("futuro_conj")},
        {QStringLiteral("i"), QStringLiteral("imperativo")},
        {QStringLiteral("ip"), QStringLiteral("infinitivo_pessoal")},
        {QStringLiteral("g"), QStringLiteral("gerundio")},
        {QStringLiteral("ppa"), QStringLiteral("participio")},
    };
    return map.value(code);
}

const QString kParticiple = QStringLiteral("participio");
const QString kGerund = QStringLiteral("gerundio");
const QString kInfinitive = QStringLiteral("infinitivo");

// Tense order of form hits: the infinitive, the simple tenses, then the forms without person.
int tenseOrder(const QString& tense) {
    if (tense == kInfinitive) return -1;
    const qsizetype i = kSimpleTenses.indexOf(tense);
    if (i >= 0) return int(i);
    // The gerund, the only other tense that analyse produces, sorts after the participle.
    return tense == kParticiple ? 100 : 101;
}

void addUnique(QStringList& list, const QString& form) {
    // Keeps the position of the first insertion, so the first form added to a slot stays its
    // preferred one; form() returns index 0.
    if (!form.isEmpty() && !list.contains(form)) list.append(form);
}

bool isVerbEnding(const QString& word) {
    // Matches lower-case a–z and the code points from à to ü, ending in -ar, -er, -ir, -por or
    // -pôr with at least one letter before that ending, so "compor" passes while a capitalised or
    // hyphenated word does not.
    static const QRegularExpression ending(QStringLiteral("^[a-zà-ü]+([aei]r|p[oô]r)$"));
    return word.size() >= 3 && ending.match(word).hasMatch();
}

} // namespace

// Lower-cases first, then folds only the Portuguese accents and the cedilla, so "Pôr" becomes
// "por"; any other character, "ñ" included, is kept. resolve uses this for accent-blind lookup,
// and setRanks uses it to order ties.
QString foldVerb(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower()) {
        switch (c.unicode()) {
        case u'á': case u'à': case u'â': case u'ã': out += u'a'; break;
        case u'é': case u'ê': out += u'e'; break;
        case u'í': out += u'i'; break;
        case u'ó': case u'ô': case u'õ': out += u'o'; break;
        case u'ú': case u'ü': out += u'u'; break;
        case u'ç': out += u'c'; break;
        default: out += c;
        }
    }
    return out;
}

QString VerbTable::form(const QString& tense, int person) const {
    const auto it = tenses.constFind(tense);
    // An unknown tense, a person outside 0..kPersons-1, or an empty slot all give an empty text.
    if (it == tenses.cend() || person < 0 || person >= kPersons) return {};
    return it->at(person).value(0);
}

QList<std::pair<QString, QStringList>> VerbTable::display(const VerbTable& ter, const VerbTable& ir) const {
    auto simple = [this](const QString& tense) {
        QStringList forms;
        for (int p = 0; p < kPersons; ++p) forms.append(form(tense, p));
        return forms;
    };
    // Only the first participle builds the compound tenses; without a participle their cells stay
    // empty.
    const QString participle = participles.value(0);
    // Each cell is the auxiliary's form for that person, a space, then the tail; it stays empty
    // when either part is missing, so an auxiliary table lacking the tense gives a row of blanks.
    auto compound = [](const VerbTable& aux, const QString& tense, const QString& tail) {
        QStringList forms;
        for (int p = 0; p < kPersons; ++p) {
            const QString head = aux.form(tense, p);
            forms.append(head.isEmpty() || tail.isEmpty() ? QString() : head + u' ' + tail);
        }
        return forms;
    };
    // Twelve rows in display order. The compound rows pair ter's imperfect or present with the
    // participle, and ir's present with this verb's infinitive for futuro_prox.
    return {
        {QStringLiteral("presente"), simple(QStringLiteral("presente"))},
        {QStringLiteral("pps"), simple(QStringLiteral("pps"))},
        {QStringLiteral("imperfeito"), simple(QStringLiteral("imperfeito"))},
        {QStringLiteral("mais_que_perfeito"), compound(ter, QStringLiteral("imperfeito"), participle)},
        {QStringLiteral("ppc"), compound(ter, QStringLiteral("presente"), participle)},
        {QStringLiteral("futuro_prox"), compound(ir, QStringLiteral("presente"), verb)},
        {QStringLiteral("futuro"), simple(QStringLiteral("futuro"))},
        {QStringLiteral("condicional"), simple(QStringLiteral("condicional"))},
        {QStringLiteral("presente_conj"), simple(QStringLiteral("presente_conj"))},
        {QStringLiteral("imperfeito_conj"), simple(QStringLiteral("imperfeito_conj"))},
        {QStringLiteral("futuro_conj"), simple(QStringLiteral("futuro_conj"))},
        {QStringLiteral("imperativo"), simple(QStringLiteral("imperativo"))},
    };
}

// "P=1_3,N=s,T=pc" → presente_conj for eu and ele/ela. Rules with other fields (clitic pronouns,
// derived nouns) and the second person plural, which no table shows, are not conjugation.
bool Conjugator::parseTags(const QString& tags, QString* tense, QList<int>* persons) {
    QString code, number, gender;
    QStringList ps;
    // Every field must be key=value with key T, P, N or G; any other field rejects the whole rule.
    for (const QString& field : tags.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = field.indexOf(u'=');
        if (eq < 0) return false;
        const QString key = field.left(eq);
        const QString value = field.mid(eq + 1);
        if (key == u"T") code = value;
        else if (key == u"P") ps = value.split(u'_');
        else if (key == u"N") number = value;
        else if (key == u"G") gender = value;
        else return false;
    }
    *tense = tenseOf(code);
    // An absent or unknown T code rejects the rule.
    if (tense->isEmpty()) return false;
    persons->clear();
    // Only the masculine singular participle is kept, and it carries no persons.
    if (*tense == kParticiple) return gender == u"m" && number == u"s";
    // A gerund carries no person, so one with a P field is rejected.
    if (*tense == kGerund) return ps.isEmpty();
    // Persons map onto the table's five slots: singular 1–3 become 0–2, plural 1 becomes 3, plural
    // 3 becomes 4. For example, "P=1_3,N=s" gives {0, 2}; plural 2 or a missing N adds nothing.
    for (const QString& p : ps) {
        const int n = p.toInt();
        if (number == u"s" && n >= 1 && n <= 3) persons->append(n - 1);
        else if (number == u"p" && n == 1) persons->append(3);
        else if (number == u"p" && n == 3) persons->append(4);
    }
    // So "P=2,N=p" on its own yields no person, and the rule is dropped.
    return !persons->isEmpty();
}

void Conjugator::parseAff(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QSet<QString> headers;
    for (const QString& raw : text.split(u'\n')) {
        const QStringList f = raw.trimmed().split(blanks, Qt::SkipEmptyParts);
        // Keeps only SFX or PFX lines that have at least flag, strip and add fields; comments and
        // other directives fall out here.
        if (f.size() < 4 || (f[0] != u"SFX" && f[0] != u"PFX")) continue;
        const QString key = f[0] + f[1];
        // The key pairs the affix type with the flag, so a suffix class and a prefix class with
        // the same letter each get their own header.
        if (!headers.contains(key)) { // "SFX Y Y 130": the class's header line
            headers.insert(key);
            continue;
        }
        // hunspell writes "0" for nothing to strip or add; any text after "/" in the add field
        // names continuation classes and is dropped.
        const QString strip = f[2] == u"0" ? QString() : f[2];
        QString add = f[3];
        if (const qsizetype slash = add.indexOf(u'/'); slash >= 0) add.truncate(slash);
        if (add == u"0") add.clear();
        // A missing condition defaults to ".", which matches any character.
        const QString condition = f.size() >= 5 ? f[4] : QStringLiteral(".");
        if (f[0] == u"PFX") {
            // Prefixes need no tags, because parsePtDic uses them only to derive new infinitives.
            m_prefixes[f[1]].append({strip, add, HunspellForms::parseCondition(condition)});
            continue;
        }
        // Forms with a joined pronoun ("dá-lo-ei") are not conjugation.
        if (f.size() < 6 || !f[5].startsWith(u'+') || add.contains(u'-')) continue;
        // A suffix rule reaching this point has a sixth field starting with "+" and an add without
        // a hyphen; its tags must give a tense and persons that parseTags accepts, or the rule is
        // dropped.
        Rule rule;
        if (!parseTags(f[5].mid(1), &rule.tense, &rule.persons)) continue;
        rule.flag = f[1];
        rule.strip = strip;
        rule.add = add;
        rule.condition = HunspellForms::parseCondition(condition);
        // The condition's size ranks rules: conjugate puts the form from the rule with the larger
        // condition first.
        rule.specificity = int(rule.condition.size());
        m_rules[f[1]].append(rule);
    }
}

void Conjugator::parsePtDic(const QString& text) {
    // Each entry is "word/flags<TAB>morphology"; lines without a tab are skipped.
    for (const QString& raw : text.split(u'\n')) {
        const qsizetype tab = raw.indexOf(u'\t');
        if (tab < 0) continue;
        const QString morphology = raw.mid(tab + 1).trimmed();
        const QString head = raw.left(tab).trimmed();
        const qsizetype slash = head.indexOf(u'/');
        const QString word = slash < 0 ? head : head.left(slash);
        // Any entry that is not an infinitive goes into m_otherWords, which stops parseBrDic from
        // adding it as a pt_BR verb.
        if (!morphology.contains(QLatin1String("CAT=v,T=inf"))) {
            m_otherWords.insert(word);
            continue;
        }
        const QString flags = slash < 0 ? QString() : head.mid(slash + 1);
        if (morphology.startsWith(QLatin1String("[$"))) {
            // A listed form: "[$pôr$CAT=v,T=inf,TR=_$P=1,N=s,T=p]". It is no infinitive of its own ("for").
            m_otherWords.insert(word);
            // Cuts the brackets and splits the rest on "$": "[$pôr$CAT=v,T=inf,TR=_$P=1,N=s,T=p]"
            // gives "", "pôr", "CAT=v,T=inf,TR=_" and "P=1,N=s,T=p", so the entry's word is stored
            // under "pôr" as presente, person 0.
            const QStringList parts = morphology.mid(1, morphology.size() - 2).split(u'$');
            if (parts.size() < 4) continue;
            Explicit e;
            e.form = word;
            if (!parseTags(parts[3], &e.tense, &e.persons)) continue;
            m_explicit[parts[1]].append(e);
            continue;
        }
        // The spelling before 1990 ("accionar") is not a verb of its own.
        static const QRegularExpression preReform(QStringLiteral("PREAO90=([^,\\]]+)"));
        // The old spelling after "PREAO90=" goes into m_otherWords, so pt_BR cannot bring it back
        // as a verb.
        if (const QRegularExpressionMatch old = preReform.match(morphology); old.hasMatch())
            m_otherWords.insert(old.captured(1));
        // A repeated headword adds to the same entry. Only flags naming a known suffix or prefix
        // class survive, so parseAff must already have run.
        Verb& verb = m_verbs[word];
        for (const QChar c : flags)
            if (m_rules.contains(QString(c)) || m_prefixes.contains(QString(c))) verb.flags += c;
    }
    // Prefixed verbs the prefix classes allow ("des" + "fazer"), when not listed themselves.
    const QList<QString> stems = m_verbs.keys();
    for (const QString& stem : stems) {
        // Copied by value, because an insert below may rehash m_verbs and invalidate a reference.
        const Verb base = m_verbs.value(stem);
        // A derived verb inherits only the base's suffix classes.
        QString classes;
        for (const QChar c : base.flags)
            if (m_rules.contains(QString(c))) classes += c;
        for (const QChar c : base.flags) {
            const auto it = m_prefixes.constFind(QString(c));
            if (it == m_prefixes.cend()) continue;
            for (const Prefix& prefix : *it) {
                // A prefix applies only when the stem begins with the prefix's strip and its
                // condition holds.
                if (!stem.startsWith(prefix.strip) || !HunspellForms::conditionHolds(prefix.condition, stem, true))
                    continue;
                // The strip is cut from the stem's start and the add put in its place; with an
                // empty strip, "des" + "fazer" gives "desfazer".
                const QString derived = prefix.add + stem.mid(prefix.strip.size());
                // A verb the dictionary lists itself keeps its own entry.
                if (m_verbs.contains(derived)) continue;
                Verb verb;
                verb.flags = classes;
                // An irregular base lends its listed forms, and conjugate rewrites each form's
                // leading strip into the prefix.
                if (m_explicit.contains(stem)) {
                    verb.explicitFrom = stem;
                    verb.explicitPrefix = prefix.add;
                    verb.explicitStrip = prefix.strip;
                }
                m_verbs.insert(derived, verb);
            }
        }
    }
    // A last pass removes prefix flags, leaving only suffix classes. A verb with listed forms
    // under its own name points at them, unless it already borrows another verb's.
    for (auto it = m_verbs.begin(); it != m_verbs.end(); ++it) {
        QString classes;
        for (const QChar c : it->flags)
            if (m_rules.contains(QString(c))) classes += c;
        it->flags = classes;
        if (it->explicitFrom.isEmpty() && m_explicit.contains(it.key())) it->explicitFrom = it.key();
    }
}

// Another spelling of a pt_PT verb: the one before 1990 ("detectar" for "detetar") or Brazil's
// ("contatar" for "contactar").
bool Conjugator::isOtherSpelling(const QString& word) const {
    // Runs two tests on each neighbouring pair. One drops the c or p of "ct", "pt", "cç" or "pç"
    // ("detectar" → "detetar"); the other adds a "c" before a "t" ("contatar" at the "a" before
    // its second "t" → "contactar"). Either test hitting a known verb is enough.
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        const QChar a = word[i], b = word[i + 1];
        if ((a == u'c' || a == u'p') && (b == u't' || b == u'ç') && m_verbs.contains(QString(word).remove(i, 1)))
            return true;
        if (b == u't' && a != u'c' && m_verbs.contains(QString(word).insert(i + 1, u'c'))) return true;
    }
    return false;
}

// `covered` arrives by value, seeded with tenses the caller already has from listed forms, so the
// caller's set is left untouched.
bool Conjugator::isComplete(const QString& verb, const QString& classes, QSet<QString> covered) const {
    static const QStringList needed{QStringLiteral("presente"), QStringLiteral("pps"), QStringLiteral("participio"),
                                    QStringLiteral("gerundio")};
    // The rules that apply to this verb: a class given by mistake ("enlevar" with the "-ear" class)
    // has none.
    for (const QChar c : classes) {
        const auto rules = m_rules.constFind(QString(c));
        if (rules == m_rules.cend()) continue;
        // A rule counts only if the verb ends in its strip and meets its condition; all four
        // needed tenses must be covered.
        for (const Rule& rule : *rules)
            if (verb.endsWith(rule.strip) && HunspellForms::conditionHolds(rule.condition, verb, false))
                covered.insert(rule.tense);
    }
    return std::all_of(needed.begin(), needed.end(), [&](const QString& t) { return covered.contains(t); });
}

void Conjugator::indexEndings() {
    m_byEnding.clear();
    for (auto it = m_verbs.cbegin(); it != m_verbs.cend(); ++it) {
        // Only verbs the dictionary gives in full say what an ending takes.
        if (!it->explicitFrom.isEmpty() || it->flags.isEmpty() || !isComplete(it.key(), it->flags)) continue;
        // Counts endings of 2 to 5 letters, always shorter than the verb: "falar" counts under
        // "ar", "lar" and "alar", each time for its exact class string.
        for (int n = 2; n <= 5 && n < it.key().size(); ++n) m_byEnding[it.key().right(n)][it->flags] += 1;
    }
}

// The conjugation classes pt_PT gives regular verbs with the same ending, the longest ending of two
// to five letters whose verbs mostly agree.
QString Conjugator::classesByEnding(const QString& word) const {
    // Tries endings from the longest down to two letters, at most five letters and always leaving
    // one letter over; a word of two letters or fewer finds nothing.
    for (int n = std::min<int>(5, int(word.size()) - 1); n >= 2; --n) {
        const auto it = m_byEnding.constFind(word.right(n));
        if (it == m_byEnding.cend()) continue;
        QString best;
        int bestCount = 0, total = 0;
        for (auto c = it->cbegin(); c != it->cend(); ++c) {
            total += c.value();
            if (c.value() > bestCount) {
                best = c.key();
                bestCount = c.value();
            }
        }
        // The most common class string wins only with at least two thirds of the votes. For
        // example, 7 of 10 wins (21 ≥ 20), while 6 of 10 (18 < 20) falls through to a shorter
        // ending. In a tie, the string met first in the hash is kept.
        if (bestCount * 3 >= total * 2) return best;
    }
    return {};
}

void Conjugator::parseFamilies(const QString& text) {
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        // Each line is "derived<TAB>base", and the derived verb must end in a known base. For
        // example, "sobrevir" with "vir" gets the prefix "sobre" and an empty strip, and copies
        // the base's classes and listed-form source, replacing any entry it had.
        if (f.size() < 2 || !f[0].endsWith(f[1]) || !m_verbs.contains(f[1])) continue;
        const Verb base = m_verbs.value(f[1]);
        Verb& verb = m_verbs[f[0]];
        verb.flags = base.flags;
        verb.explicitFrom = base.explicitFrom;
        verb.explicitPrefix = f[0].chopped(f[1].size());
        verb.explicitStrip.clear();
    }
    // Verbs the dictionary gives only some classes ("teclar" no past, "popular" no present) or none
    // take the classes of their ending for what is missing; a verb left with nothing goes.
    indexEndings();
    for (auto it = m_verbs.begin(); it != m_verbs.end();) {
        QSet<QString> listed;
        // Tenses supplied by the verb's listed forms count as covered.
        for (const Explicit& e : m_explicit.value(it->explicitFrom)) listed.insert(e.tense);
        {
            if (!isComplete(it.key(), it->flags, listed))
                for (const QChar c : classesByEnding(it.key()))
                    if (!it->flags.contains(c)) it->flags += c;
        }
        // A verb with neither classes nor listed forms is erased; erase returns the next iterator.
        if (it->flags.isEmpty() && it->explicitFrom.isEmpty()) it = m_verbs.erase(it);
        else ++it;
    }
}

void Conjugator::parseBrDic(const QString& brAff, const QString& brDic) {
    // pt_BR's verb classes: those with a gerund rule.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // An add of "ndo" with at most one vowel before it marks a gerund rule, and that rule's
    // single-letter flag counts as a verb class.
    static const QRegularExpression gerund(QStringLiteral("^[aeio]?ndo$"));
    QSet<QChar> verbClasses;
    for (const QString& raw : brAff.split(u'\n')) {
        const QStringList f = raw.trimmed().split(blanks, Qt::SkipEmptyParts);
        if (f.size() >= 5 && f[0] == u"SFX" && f[1].size() == 1 && gerund.match(f[3]).hasMatch())
            verbClasses.insert(f[1][0]);
    }
    // Without such classes, no pt_BR verb can be recognised.
    if (verbClasses.isEmpty()) return;

    // New verbs are gathered separately and merged at the end, so the checks and tail lookups
    // below see only pt_PT verbs.
    QHash<QString, Verb> added;
    for (const QString& raw : brDic.split(u'\n')) {
        const qsizetype slash = raw.indexOf(u'/');
        // An entry needs a flag list and a non-empty word.
        if (slash <= 0) continue;
        const QString word = raw.left(slash);
        // pt_PT knowing the word as something else ("por", "for") outweighs pt_BR's flags.
        if (!isVerbEnding(word) || m_verbs.contains(word) || m_otherWords.contains(word) || word.contains(u'-') ||
            word.front().isUpper() || isOtherSpelling(word))
            continue;
        const QString flags = raw.mid(slash + 1).trimmed();
        // The pt_BR flags only decide that the word is a verb; its classes come from pt_PT below.
        if (!std::any_of(flags.begin(), flags.end(), [&](QChar c) { return verbClasses.contains(c); })) continue;
        // A derivative of a pt_PT verb conjugates like it ("sub" + "meter"); of an irregular one
        // its accents move ("contém"), so it is left out rather than guessed.
        QString classes;
        bool irregular = false;
        // Tries tails of the word, longest first and at least three letters long. For "submeter",
        // "ubmeter" and "bmeter" are tried before "meter", whose classes are taken if it is known.
        for (qsizetype start = 1; start + 3 <= word.size(); ++start) {
            const auto base = m_verbs.constFind(word.mid(start));
            if (base == m_verbs.cend()) continue;
            irregular = !base->explicitFrom.isEmpty();
            classes = base->flags;
            break;
        }
        if (irregular) continue;
        // With no known tail, the ending's classes are used; if there are none either, the word is
        // not added.
        if (classes.isEmpty()) classes = classesByEnding(word);
        if (classes.isEmpty()) continue;
        Verb verb;
        verb.flags = classes;
        // source() reports verbs marked this way as pt_BR.
        verb.brazilian = true;
        added.insert(word, verb);
    }
    m_verbs.insert(added);
}

void Conjugator::parseParticiples(const QString& text) {
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        if (f.size() < 3) continue;
        // Lines are "verb<TAB>participle<TAB>kind": "usual" puts the participle first, "only"
        // makes it the sole one, and any other kind appends it; see conjugate.
        Participle p{f[1].trimmed(), f[2].trimmed() == u"usual", f[2].trimmed() == u"only"};
        m_participles[f[0].trimmed()].append(p);
    }
}

void Conjugator::parseOverrides(const QString& text) {
    static const QStringList persons{QStringLiteral("eu"), QStringLiteral("tu"), QStringLiteral("ele"),
                                     QStringLiteral("nós"), QStringLiteral("eles")};
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        // Lines are "verb<TAB>tense<TAB>person<TAB>forms". The tense must be a simple tense and
        // the person one of the five labels, with "nós" as slot 3.
        if (f.size() < 4 || !kSimpleTenses.contains(f[1]) || persons.indexOf(f[2]) < 0) continue;
        // "-": the verb has no form for that person (a defective verb).
        const QStringList forms = f[3] == u"-" ? QStringList() : f[3].split(u'|', Qt::SkipEmptyParts);
        // Forms are split on "|". Lines for one verb are applied in file order, so a later line
        // replaces an earlier one for the same slot.
        m_overrides[f[0]].append({f[1], int(persons.indexOf(f[2])), forms});
    }
}

void Conjugator::finish() {
    m_byAdd.clear();
    m_longestAdd = 0;
    // m_byAdd maps each suffix rule's add text to a (flag, index) pair into m_rules, so m_rules
    // must not change after this; m_longestAdd bounds the endings analyse tries.
    for (auto it = m_rules.cbegin(); it != m_rules.cend(); ++it)
        for (qsizetype i = 0; i < it->size(); ++i) {
            const Rule& rule = it->at(i);
            m_byAdd[rule.add].append({it.key(), i});
            m_longestAdd = std::max(m_longestAdd, rule.add.size());
        }
    m_explicitByForm.clear();
    // Each listed form points back to every infinitive that lists it, once per infinitive.
    for (auto it = m_explicit.cbegin(); it != m_explicit.cend(); ++it)
        for (const Explicit& e : *it) addUnique(m_explicitByForm[e.form], it.key());
    m_participleVerbs.clear();
    for (auto it = m_participles.cbegin(); it != m_participles.cend(); ++it) {
        // Authored participles count only for verbs that still exist after loading.
        if (!m_verbs.contains(it.key())) continue;
        for (const Participle& p : *it) addUnique(m_participleVerbs[p.form], it.key());
    }
    m_folded.clear();
    // A folded name shared by two verbs maps to an empty text and stays empty for any third verb,
    // so resolve finds none of them by accent-blind lookup.
    for (auto it = m_verbs.cbegin(); it != m_verbs.cend(); ++it) {
        const QString key = foldVerb(it.key());
        const auto seen = m_folded.constFind(key);
        if (seen == m_folded.cend()) m_folded.insert(key, it.key());
        else if (*seen != it.key()) m_folded[key] = QString(); // two verbs: the query must choose
    }
    // Re-sorts m_order over the final set of verbs using the current ranks.
    setRanks(m_ranks);
}

bool Conjugator::loadText(const QByteArray& ptAff, const QByteArray& ptDic, const QByteArray& brAff,
                          const QByteArray& brDic, const QByteArray& participles, const QByteArray& overrides,
                          const QByteArray& families) {
    *this = Conjugator();
    // After the reset above, the engine starts from a default state. parseAff must come before
    // parsePtDic, which filters flags by the classes parseAff found.
    parseAff(QString::fromUtf8(ptAff));
    parsePtDic(QString::fromUtf8(ptDic));
    // Having no pt_PT infinitive is a failure, and the engine is left reset.
    if (m_verbs.isEmpty()) return false;
    // Families are loaded before pt_BR, so their verbs count as known pt_PT verbs and tails.
    parseFamilies(QString::fromUtf8(families));
    // pt_BR is used only when both of its files have content.
    if (!brAff.isEmpty() && !brDic.isEmpty()) parseBrDic(QString::fromUtf8(brAff), QString::fromUtf8(brDic));
    parseParticiples(QString::fromUtf8(participles));
    parseOverrides(QString::fromUtf8(overrides));
    // These two sets serve only during loading and are cleared before the indexes are built.
    m_otherWords.clear();
    m_byEnding.clear();
    finish();
    return true;
}

bool Conjugator::load(const Sources& sources, QString* error) {
    const QByteArray aff = readFile(sources.ptAff);
    const QByteArray dic = readFile(sources.ptDic);
    // The pt_PT pair is required; the authored tables and the pt_BR files are optional.
    if (aff.isEmpty() || dic.isEmpty()) {
        if (error) *error = QStringLiteral("cannot read %1 and %2").arg(sources.ptAff, sources.ptDic);
        return false;
    }
    QByteArray participles, overrides, families;
    if (!sources.authoredDir.isEmpty()) {
        participles = readFile(sources.authoredDir + QStringLiteral("/participles.tsv"));
        overrides = readFile(sources.authoredDir + QStringLiteral("/forms.tsv"));
        families = readFile(sources.authoredDir + QStringLiteral("/families.tsv"));
        // A missing table only sets the error and loading continues without it, so true can be
        // returned with `error` set.
        if ((participles.isEmpty() || overrides.isEmpty() || families.isEmpty()) && error)
            *error = QStringLiteral("cannot read the tables in %1").arg(sources.authoredDir);
    }
    if (!loadText(aff, dic, readFile(sources.brAff), readFile(sources.brDic), participles, overrides,
                  families)) {
        // This message replaces any table error written above.
        if (error) *error = QStringLiteral("no verb in %1").arg(sources.ptDic);
        return false;
    }
    return true;
}

void Conjugator::setRanks(const QHash<QString, int>& ranks) {
    m_ranks = ranks;
    m_order = m_verbs.keys();
    // Sorts by rank() ascending, then by folded spelling, then by exact text, so two verbs of
    // equal rank that differ only in accents keep a fixed order.
    std::sort(m_order.begin(), m_order.end(), [this](const QString& a, const QString& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        const int byFold = QString::compare(foldVerb(a), foldVerb(b));
        return byFold != 0 ? byFold < 0 : a < b;
    });
}

QString Conjugator::source(const QString& verb) const {
    const auto it = m_verbs.constFind(verb);
    if (it == m_verbs.cend()) return {};
    // Empty for an unknown verb; "pt_BR" only for verbs that parseBrDic added.
    return it->brazilian ? QStringLiteral("pt_BR") : QStringLiteral("pt_PT");
}

QString Conjugator::resolve(const QString& query) const {
    // Applies NFC first, so a decomposed accent still matches the dictionary's composed spelling.
    const QString q = query.normalized(QString::NormalizationForm_C).trimmed();
    if (q.isEmpty()) return {};
    // Tries in turn the text as given, its lower case, a reflexive "verb-pronoun" form, and the
    // accent-blind name, which is empty when two verbs share it.
    if (isVerb(q)) return q;
    const QString lower = q.toLower();
    if (isVerb(lower)) return lower;
    // "lembrar-se", "queixar-se": conjugated through the base verb.
    if (const qsizetype dash = lower.indexOf(u'-'); dash > 0) {
        static const QStringList pronouns{QStringLiteral("se"), QStringLiteral("me"), QStringLiteral("te"),
                                          QStringLiteral("nos"), QStringLiteral("vos")};
        const QString base = lower.left(dash);
        // Accepts only se, me, te, nos or vos after the hyphen, and only when the part before it
        // is a verb: "Lembrar-SE" → "lembrar".
        if (pronouns.contains(lower.mid(dash + 1)) && isVerb(base)) return base;
    }
    return m_folded.value(foldVerb(lower));
}

namespace {

// Puts the form first in the slot (adding it when missing).
void prefer(QStringList& slot, const QString& form) {
    if (form.isEmpty()) return;
    slot.removeAll(form);
    slot.prepend(form);
}

bool endsLikePlural(const QString& form) {
    // Treats a form ending in "m" or "ão" as plural.
    return form.endsWith(u'm') || form.endsWith(QLatin1String("ão"));
}

} // namespace

// The dictionary's listed forms hold a few slips (a "peça" for "peçam", an "estiverem" among the
// pluperfect forms); the ties every Portuguese verb keeps between its tenses put them right.
void Conjugator::repairTies(VerbTable& table) {
    auto slot = [&table](const char* tense, int person) -> QStringList& {
        // Indexing creates an empty tense or slot when one is missing.
        return table.tenses[QString::fromLatin1(tense)][person];
    };
    // The pluperfect, the imperfect and future subjunctives grow from the past's "-ram" stem.
    const QString past = slot("pps", 4).value(0);
    // Applies only when the first eles/elas past form ends in "-ram"; that form supplies the stem.
    if (past.endsWith(QLatin1String("ram"))) {
        const QString stem = past.chopped(3);
        // A nullptr leaves that person as built; futuro_conj rewrites all five persons.
        const std::array<std::pair<const char*, std::array<const char*, kPersons>>, 3> ties{{
            {"mais_que_perfeito_simples", {"ra", "ras", "ra", nullptr, "ram"}},
            {"imperfeito_conj", {"sse", "sses", "sse", nullptr, "ssem"}},
            {"futuro_conj", {"r", "res", "r", "rmos", "rem"}},
        }};
        // A stressed "í"/"ú" loses its accent where an "r" closes its syllable ("sair", "sairmos").
        QString open = stem;
        // For "saíram" the stem is "saí": futuro_conj gets "sair" and "sairmos" from "sai", while
        // "saíres" and "saírem" keep the accent.
        if (open.endsWith(u'í')) open.back() = u'i';
        else if (open.endsWith(u'ú')) open.back() = u'u';
        for (const auto& [tense, endings] : ties)
            for (int p = 0; p < kPersons; ++p) {
                QStringList& forms = slot(tense, p);
                // Only filled slots are rewritten, each to the single derived form, so a verb
                // lacking a tense is not given one.
                if (!endings[p] || forms.isEmpty()) continue;
                const QLatin1String ending(endings[p]);
                const bool closed = ending == QLatin1String("r") || ending == QLatin1String("rmos");
                forms = QStringList{(closed ? open : stem) + ending};
            }
    }
    // The imperative of ele/ela, nós and eles/elas is the present subjunctive's.
    for (const int p : {2, 3, 4}) {
        QStringList& imperative = slot("imperativo", p);
        const QString subjunctive = slot("presente_conj", p).value(0);
        if (!imperative.isEmpty() && !subjunctive.isEmpty()) prefer(imperative, subjunctive);
    }
    // Plural persons end in "-m" ("peçam"); the singular with "m" mends a plural that does not.
    for (const QString& tense : kSimpleTenses) {
        QStringList& plural = table.tenses[tense][4];
        // Nothing to do when the slot is empty or its first form already ends like a plural.
        if (plural.isEmpty() || endsLikePlural(plural.first())) continue;
        // If some form ends like a plural, the others are dropped. Otherwise a third-person
        // singular ending in "a" or "e", plus "m", replaces the slot: "peça" → "peçam".
        if (std::any_of(plural.begin(), plural.end(), endsLikePlural))
            plural.removeIf([](const QString& form) { return !endsLikePlural(form); });
        else if (const QString one = table.tenses[tense][2].value(0); one.endsWith(u'a') || one.endsWith(u'e'))
            plural = QStringList{one + u'm'};
    }
}

std::optional<VerbTable> Conjugator::conjugate(const QString& infinitive) const {
    const auto found = m_verbs.constFind(infinitive);
    // Works only on loaded verbs; a query should go through resolve first.
    if (found == m_verbs.cend()) return std::nullopt;
    const Verb& verb = *found;
    VerbTable table;
    table.verb = infinitive;
    // Every simple tense gets its slots up front, so form() and display find them even when they
    // are empty.
    for (const QString& tense : kSimpleTenses) table.tenses.insert(tense, PersonForms{});

    // Listed forms first: they are the irregular ones.
    QStringList participles;
    if (!verb.explicitFrom.isEmpty()) {
        for (const Explicit& e : m_explicit.value(verb.explicitFrom)) {
            QString form = e.form;
            // A borrowed form is kept only if it starts with the base's strip, which is then
            // swapped for the prefix.
            if (verb.explicitFrom != infinitive) {
                if (!form.startsWith(verb.explicitStrip)) continue;
                form = verb.explicitPrefix + form.mid(verb.explicitStrip.size());
                // A monosyllable with a prefix takes the accent of its stressed end: "sobrevém".
                static const QRegularExpression monosyllable(QStringLiteral("^[^aeiouáéíóúâêôãõ]+e(m|ns)$"));
                // The test runs on the base's own form: "vem" becomes prefixed "sobrevem", then
                // "sobrevém"; "vens" becomes "sobrevéns".
                if (monosyllable.match(e.form).hasMatch())
                    form = form.chopped(e.form.endsWith(u's') ? 3 : 2) + (e.form.endsWith(u's') ? QStringLiteral("éns") : QStringLiteral("ém"));
            }
            // The first gerund found is kept; every other form joins each of its persons' slots
            // once.
            if (e.tense == kParticiple) addUnique(participles, form);
            else if (e.tense == kGerund) table.gerund = table.gerund.isEmpty() ? form : table.gerund;
            else
                for (const int p : e.persons) addUnique(table.tenses[e.tense][p], form);
        }
    }
    // Then the class rules, the most specific rule's form first ("escrito" before "escrevido").
    struct Made {
        const Rule* rule;
        QString form;
    };
    QList<Made> made;
    // Each class rule whose strip ends the infinitive and whose condition holds makes the
    // infinitive minus the strip, plus the add.
    for (const QChar c : verb.flags) {
        // Pointers into the engine's own rule lists: a copy of a list would not outlive the loop.
        const auto rules = m_rules.constFind(QString(c));
        if (rules == m_rules.cend()) continue;
        for (const Rule& rule : *rules) {
            if (!infinitive.endsWith(rule.strip) || !HunspellForms::conditionHolds(rule.condition, infinitive, false))
                continue;
            made.append({&rule, infinitive.chopped(rule.strip.size()) + rule.add});
        }
    }
    // The sort is stable, so rules of equal specificity keep their class order and then their file
    // order.
    std::stable_sort(made.begin(), made.end(),
                     [](const Made& a, const Made& b) { return a.rule->specificity > b.rule->specificity; });
    // Rule forms come after the listed forms, so an irregular form stays first and an identical
    // rule form is not repeated.
    for (const Made& m : made) {
        if (m.rule->tense == kParticiple) addUnique(participles, m.form);
        else if (m.rule->tense == kGerund) table.gerund = table.gerund.isEmpty() ? m.form : table.gerund;
        else
            for (const int p : m.rule->persons) addUnique(table.tenses[m.rule->tense][p], m.form);
    }
    // The dictionary leaves out the forms that equal the infinitive.
    for (const QString& tense : {QStringLiteral("futuro_conj"), QStringLiteral("infinitivo_pessoal")}) {
        // Where the tu form exists, empty eu and ele slots take the infinitive itself.
        PersonForms& forms = table.tenses[tense];
        for (const int p : {0, 2})
            if (forms[p].isEmpty() && !forms[1].isEmpty()) forms[p].append(infinitive);
    }
    if (table.tenses[QStringLiteral("infinitivo_pessoal")][1].isEmpty()) {
        // The personal infinitive is the infinitive with the person's ending; an "i" after a vowel
        // keeps its stress with an accent ("saíres", "possuírem").
        PersonForms& forms = table.tenses[QStringLiteral("infinitivo_pessoal")];
        QString stressed = infinitive;
        const qsizetype n = infinitive.size();
        // A vowel before "ir" is stressed unless it is the "u" of "gu" or "qu": "sair" → "saíres",
        // "possuir" → "possuírem", "seguir" → "seguires".
        const bool afterVowel = n >= 3 && QStringLiteral("aeiou").contains(infinitive.at(n - 3)) &&
                                !(n >= 4 && infinitive.at(n - 3) == u'u' && QStringLiteral("gq").contains(infinitive.at(n - 4)));
        if (infinitive.endsWith(QLatin1String("ir")) && afterVowel)
            stressed = infinitive.chopped(2) + QStringLiteral("ír");
        // Built whole only when the tu slot is empty, overwriting all five persons: eu and ele are
        // the infinitive, and nós adds "mos".
        forms[0] = forms[2] = QStringList{infinitive};
        forms[1] = QStringList{stressed + QStringLiteral("es")};
        forms[3] = QStringList{infinitive + QStringLiteral("mos")};
        forms[4] = QStringList{stressed + QStringLiteral("em")};
    }
    // Repairs run after the rules and before the overrides, so authored forms have the last word,
    // an empty list included.
    repairTies(table);
    for (const Override& o : m_overrides.value(infinitive)) table.tenses[o.tense][o.person] = o.forms;
    // Short participles from the authored table.
    for (const Participle& p : m_participles.value(infinitive)) {
        // Authored participles are applied last: "only" replaces all others, "usual" moves or adds
        // its form to the front, and any other kind appends it if new.
        if (p.only) participles = QStringList{p.form};
        else if (p.usual) { participles.removeAll(p.form); participles.prepend(p.form); }
        else addUnique(participles, p.form);
    }
    table.participles = participles;
    return table;
}

QList<FormMatch> Conjugator::analyse(const QString& word) const {
    QString w = word.normalized(QString::NormalizationForm_C).trimmed().toLower();
    // "lembro-me": the verb form before a joined pronoun.
    if (const qsizetype dash = w.indexOf(u'-'); dash > 0 && !isVerb(w)) w.truncate(dash);
    if (w.isEmpty()) return {};

    QStringList candidates;
    if (isVerb(w)) addUnique(candidates, w);
    for (const QString& v : m_explicitByForm.value(w)) addUnique(candidates, v);
    for (const QString& v : m_participleVerbs.value(w)) addUnique(candidates, v);
    // Tries ending lengths from 0 up to the longest add, always leaving at least one letter; n = 0
    // tries every rule with an empty add.
    for (qsizetype n = 0; n <= std::min(m_longestAdd, w.size() - 1); ++n) {
        const auto refs = m_byAdd.constFind(w.right(n));
        if (refs == m_byAdd.cend()) continue;
        for (const auto& [flag, index] : *refs) {
            const Rule& rule = m_rules.constFind(flag)->at(index);
            // Undoes the rule: with strip "ar" and add "amos", "falamos" gives "falar". The guess
            // stands only if that verb carries the flag and meets the condition.
            const QString candidate = w.chopped(n) + rule.strip;
            const auto verb = m_verbs.constFind(candidate);
            if (verb == m_verbs.cend() || !verb->flags.contains(flag)) continue;
            if (HunspellForms::conditionHolds(rule.condition, candidate, false)) addUnique(candidates, candidate);
        }
    }
    QList<FormMatch> matches;
    for (const QString& verb : candidates) {
        // Each candidate is conjugated and searched, so a match means the form really appears in
        // its table after repairs and overrides, not just that some rule fits.
        const std::optional<VerbTable> table = conjugate(verb);
        if (!table) continue;
        if (verb == w) matches.append({verb, kInfinitive, -1});
        // One form can match several tenses and persons of the same verb, and each becomes its own
        // match.
        for (const QString& tense : kSimpleTenses) {
            const PersonForms& forms = table->tenses.value(tense);
            for (int p = 0; p < kPersons; ++p)
                if (forms[p].contains(w)) matches.append({verb, tense, p});
        }
        if (table->participles.contains(w)) matches.append({verb, kParticiple, -1});
        if (table->gerund == w) matches.append({verb, kGerund, -1});
    }
    // Sorts by verb rank, then verb name, then tense (infinitive, simple tenses in order,
    // participle, gerund), then person.
    std::stable_sort(matches.begin(), matches.end(), [this](const FormMatch& a, const FormMatch& b) {
        if (a.verb != b.verb) {
            const int ra = rank(a.verb), rb = rank(b.verb);
            return ra != rb ? ra < rb : a.verb < b.verb;
        }
        const int ta = tenseOrder(a.tense), tb = tenseOrder(b.tense);
        return ta != tb ? ta < tb : a.person < b.person;
    });
    return matches;
}

} // namespace lg::verbs
