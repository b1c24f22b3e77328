/*
 * Reads a hunspell affix file and dictionary into maps of stems, affix classes and morphology. It
 * answers which forms a stem yields (forms, through expand) and whether a word is one of them
 * (accepts). load must run first; it ends with indexRules, the reverse index by added text that
 * accepts looks rules up in. Only one suffix and one prefix per word are handled, and the two
 * combine only when both rules allow cross products.
 */
#include "lang/hunspell/hunspell_forms.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace lg {

namespace {

QString decode(const QByteArray& bytes, const QByteArray& encoding) {
    // An unknown encoding name falls back to Latin-1, so every byte still gives one character.
    if (encoding.isEmpty() || encoding == "UTF-8") return QString::fromUtf8(bytes);
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray encodingOf(const QByteArray& aff) {
    for (const QByteArray& line : aff.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // Only the first SET line counts. The name is upper-cased, so "utf-8" takes the UTF-8
        // path.
        if (trimmed.startsWith("SET ")) return trimmed.mid(4).trimmed().toUpper();
    }
    return {};
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one both give empty bytes, which loadFiles treats as
    // failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QStringList HunspellForms::parseFlags(const QString& text) const {
    QStringList flags;
    switch (m_flagType) {
    case FlagType::Char:
        for (const QChar c : text)
            flags.append(QString(c));
        break;
    case FlagType::Long:
        // Long flags are character pairs: "AbCd" gives "Ab" and "Cd", and an odd trailing
        // character is dropped.
        for (qsizetype i = 0; i + 1 < text.size(); i += 2)
            flags.append(text.mid(i, 2));
        break;
    case FlagType::Number:
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            flags.append(part.trimmed());
        break;
    }
    return flags;
}

QList<HunspellForms::Condition> HunspellForms::parseCondition(const QString& text) {
    QList<Condition> condition;
    // "." is the empty condition, which holds on every word.
    if (text == QLatin1String(".")) return condition;
    // Each part stands for one character position. "[^aeiou]y" gives a negated set of five vowels,
    // then y. A "." gives a part with no characters, which matches anything. An unclosed "[" ends
    // parsing with the parts read so far.
    for (qsizetype i = 0; i < text.size(); ++i) {
        Condition part;
        if (text[i] == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i);
            if (close < 0) break;
            QString chars = text.mid(i + 1, close - i - 1);
            if (chars.startsWith(QLatin1Char('^'))) {
                part.negated = true;
                chars.remove(0, 1);
            }
            part.chars = chars;
            i = close;
        } else if (text[i] != QLatin1Char('.')) {
            part.chars = text[i];
        }
        condition.append(part);
    }
    return condition;
}

bool HunspellForms::conditionHolds(const QList<Condition>& condition, const QString& word, bool atStart) {
    if (condition.size() > word.size()) return false;
    // Suffix conditions are matched against the word's last characters, prefix conditions against
    // its first. For "[^aeiou]y" on "city" the offset is 2: t is outside the negated set and y is
    // in the plain one, so the condition holds.
    const qsizetype offset = atStart ? 0 : word.size() - condition.size();
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const Condition& part = condition[i];
        if (part.chars.isEmpty()) continue;
        const bool inSet = part.chars.contains(word[offset + i]);
        // A part passes when membership differs from negated: the character is inside a plain set
        // or outside a negated one.
        if (inSet == part.negated) return false;
    }
    return true;
}

void HunspellForms::parseAff(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QStringList f = raw.trimmed().split(blanks, Qt::SkipEmptyParts);
        if (f.size() >= 2 && f[0] == QLatin1String("FLAG")) {
            if (f[1] == QLatin1String("long"))
                m_flagType = FlagType::Long;
            else if (f[1] == QLatin1String("num"))
                m_flagType = FlagType::Number;
            else
                m_flagType = FlagType::Char; // "UTF-8": one character per flag
            continue;
        }
        // Header and rule lines both have at least four fields, so shorter lines and all other
        // directives are skipped.
        if (f.size() < 4 || (f[0] != QLatin1String("PFX") && f[0] != QLatin1String("SFX"))) continue;
        const bool prefix = f[0] == QLatin1String("PFX");
        const QString& flag = f[1];
        // The first line of a class is its header: "SFX A Y 3" (cross product allowed, three
        // rules follow); the class's rules come after it.
        if (!m_affixes.contains(flag)) {
            Affix affix;
            affix.prefix = prefix;
            affix.cross = f[2] == QLatin1String("Y");
            m_affixes.insert(flag, affix);
            continue;
        }
        Affix& affix = m_affixes[flag];
        // A rule whose kind differs from its class header, such as a PFX line under an SFX flag,
        // is ignored.
        if (affix.prefix != prefix) continue;
        Rule rule;
        rule.strip = f[2] == QLatin1String("0") ? QString() : f[2];
        QString add = f[3];
        // Continuation classes after "/" (affixes on affixes) are not expanded.
        if (const qsizetype slash = add.indexOf(QLatin1Char('/')); slash >= 0) add.truncate(slash);
        rule.add = add == QLatin1String("0") ? QString() : add;
        rule.condition = parseCondition(f.size() >= 5 ? f[4] : QStringLiteral("."));
        rule.cross = affix.cross;
        affix.rules.append(rule);
    }
}

bool HunspellForms::load(const QByteArray& aff, const QByteArray& dic) {
    const QByteArray encoding = encodingOf(aff);
    parseAff(decode(aff, encoding));
    const QStringList lines = decode(dic, encoding).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        // A number on the first line is the stem count, not a stem.
        if (i == 0 && line.toInt() > 0) continue; // the stem count
        // Morphological fields follow a blank or a tab.
        QString morphology;
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line[c].isSpace()) {
                morphology = line.mid(c).trimmed();
                line.truncate(c);
                break;
            }
        }
        QString word = line;
        QString flags;
        // With slash > 0, a line that starts with "/" keeps the whole line as the word, with no
        // flags.
        if (const qsizetype slash = line.indexOf(QLatin1Char('/')); slash > 0) {
            word = line.left(slash);
            flags = line.mid(slash + 1);
        }
        if (!m_stems.contains(word) && word.contains(QLatin1Char('-'))) m_hyphenated.append(word);
        // Each dictionary line adds its own flag list, so a word listed twice keeps two lists.
        // stemHas and forms look through all of them.
        m_stems[word].append(parseFlags(flags));
        if (!morphology.isEmpty()) m_morphology[word].append(morphology);
        if (const qsizetype at = morphology.indexOf(QLatin1String("PREAO90=")); at >= 0) {
            // "PREAO90=" is eight characters long. The old spelling ends at a comma, a "]" or a
            // blank.
            QString old = morphology.mid(at + 8);
            for (qsizetype c = 0; c < old.size(); ++c)
                if (old[c] == QLatin1Char(',') || old[c] == QLatin1Char(']') || old[c].isSpace()) {
                    old.truncate(c);
                    break;
                }
            if (!old.isEmpty() && old != word) m_oldSpellings.append({word, old, m_stems[word].last()});
        }
    }
    indexRules();
    return !m_affixes.isEmpty() || !m_stems.isEmpty();
}

bool HunspellForms::loadFiles(const QString& affPath, const QString& dicPath) {
    const QByteArray aff = readFile(affPath);
    const QByteArray dic = readFile(dicPath);
    if (aff.isEmpty() || dic.isEmpty()) return false;
    return load(aff, dic);
}

QStringList HunspellForms::expand(const QString& word, const QStringList& flags) const {
    QStringList out{word};
    auto addForm = [&out](const QString& form) {
        if (!form.isEmpty() && !out.contains(form)) out.append(form);
    };
    struct Suffixed {
        QString form;
        bool cross;
    };
    // The bare word is a base too. Each suffixed form whose rule allows cross products is added as
    // a further base for prefixes.
    QList<Suffixed> suffixed{{word, true}};
    for (const QString& flag : flags) {
        const auto it = m_affixes.constFind(flag);
        if (it == m_affixes.cend() || it->prefix) continue;
        for (const Rule& rule : it->rules) {
            if (!word.endsWith(rule.strip) || !conditionHolds(rule.condition, word, false)) continue;
            // A rule that strips nothing and adds "s" under condition "." turns "casa" into
            // "casas".
            const QString form = word.left(word.size() - rule.strip.size()) + rule.add;
            addForm(form);
            if (rule.cross) suffixed.append({form, true});
        }
    }
    for (const QString& flag : flags) {
        const auto it = m_affixes.constFind(flag);
        if (it == m_affixes.cend() || !it->prefix) continue;
        for (const Rule& rule : it->rules) {
            for (const Suffixed& base : suffixed) {
                // Only the bare word, or a suffixed one when both rules allow the combination.
                if (base.form != word && !rule.cross) continue;
                if (!base.form.startsWith(rule.strip) || !conditionHolds(rule.condition, base.form, true))
                    continue;
                addForm(rule.add + base.form.mid(rule.strip.size()));
            }
        }
    }
    return out;
}

void HunspellForms::indexRules() {
    m_suffixesByAdd.clear();
    m_prefixesByAdd.clear();
    // Rules are grouped by their added text. A rule that adds nothing sits under the empty key,
    // which the k = 0 lookups in accepts reach.
    for (auto it = m_affixes.cbegin(); it != m_affixes.cend(); ++it)
        for (const Rule& rule : it->rules)
            (it->prefix ? m_prefixesByAdd : m_suffixesByAdd)[rule.add].append({it.key(), rule});
}

bool HunspellForms::stemHas(const QString& stem, const QString& flag, const QString& other) const {
    const auto it = m_stems.constFind(stem);
    if (it == m_stems.cend()) return false;
    for (const QStringList& flags : *it)
        if (flags.contains(flag) && (other.isEmpty() || flags.contains(other))) return true;
    return false;
}

bool HunspellForms::acceptsSuffixed(const QString& word, const QString& prefixFlag) const {
    if (prefixFlag.isEmpty() ? m_stems.contains(word) : stemHas(word, prefixFlag)) return true;
    // k is the length of the ending tried as a rule's added text, from 0 up to the whole word. For
    // "casas" with k = 1, the rule adding "s" leaves "casa" plus that rule's strip. This stem must
    // meet the condition at its end and carry the rule's flag.
    for (qsizetype k = 0; k <= word.size(); ++k) {
        const auto rules = m_suffixesByAdd.constFind(word.right(k));
        if (rules == m_suffixesByAdd.cend()) continue;
        for (const RuleRef& ref : *rules) {
            if (!prefixFlag.isEmpty() && !ref.rule.cross) continue;
            const QString stem = word.left(word.size() - k) + ref.rule.strip;
            if (conditionHolds(ref.rule.condition, stem, false) && stemHas(stem, ref.flag, prefixFlag))
                return true;
        }
    }
    return false;
}

bool HunspellForms::accepts(const QString& word) const {
    if (word.isEmpty()) return false;
    if (acceptsSuffixed(word, {})) return true;
    for (qsizetype k = 0; k <= word.size(); ++k) {
        const auto rules = m_prefixesByAdd.constFind(word.left(k));
        if (rules == m_prefixesByAdd.cend()) continue;
        for (const RuleRef& ref : *rules) {
            // The prefix's added text is taken off and its strip is put back. The condition is
            // then tested at the start of that base.
            const QString base = ref.rule.strip + word.mid(k);
            if (!conditionHolds(ref.rule.condition, base, true)) continue;
            if (stemHas(base, ref.flag)) return true;
            // A suffixed form takes the prefix when both rules allow the combination.
            if (ref.rule.cross && acceptsSuffixed(base, ref.flag)) return true;
        }
    }
    return false;
}

QStringList HunspellForms::forms(const QString& word) const {
    const auto it = m_stems.constFind(word);
    if (it == m_stems.cend()) return {};
    // Empty for a word that is no stem. Otherwise this is the union of the expansions of all its
    // lines, with the word itself first.
    QStringList out;
    for (const QStringList& flags : *it)
        for (const QString& form : expand(word, flags))
            if (!out.contains(form)) out.append(form);
    return out;
}

} // namespace lg
