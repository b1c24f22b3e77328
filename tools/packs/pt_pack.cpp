#include "packs/builders.h"

#include "packs/adverbs.h"
#include "packs/grammar.h"

#include <QRegularExpression>

namespace lg::packs {

namespace {

// Translations that would make poor headwords: notes, numbers, long phrases.
bool plausibleHeadword(const QString& word) {
    if (word.isEmpty() || word.size() > 40) return false;
    if (word.count(QLatin1Char(' ')) > 3) return false;
    for (const QChar c : word)
        if (c.isDigit() || QStringLiteral("()/=<>[]").contains(c)) return false;
    return word[0].isLetter();
}

QStringList splitMeaning(const QString& text) {
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A course card names a noun with its article ("o tempo"); the dictionary row is the noun.
std::pair<QString, QString> withoutArticle(const QString& term, const QString& pos) {
    if (posName(pos) != QLatin1String("noun")) return {term, {}};
    static const QHash<QString, QString> articles{{"o", "m"}, {"os", "m"}, {"a", "f"}, {"as", "f"}};
    const QString first = term.section(QLatin1Char(' '), 0, 0);
    const QString rest = term.section(QLatin1Char(' '), 1).trimmed();
    if (!articles.contains(first) || rest.isEmpty()) return {term, {}};
    return {rest, articles.value(first)};
}

void addFromDecks(const Lexicon& lexicon, DraftTable& table) {
    for (const DeckWord& card : lexicon.decks) {
        if (card.course != QLatin1String("pt")) continue;
        const auto [term, articleGender] = withoutArticle(card.term, card.pos);
        RowDraft& row = table.at(term);
        row.inDeck = true;
        row.sources.insert(QStringLiteral("content"));
        if (card.freq > 0 && (row.deckFreq == 0 || card.freq < row.deckFreq)) row.deckFreq = card.freq;
        for (const QString& sense : splitMeaning(card.trans))
            row.english.add(splitSynonyms(sense));
        for (const QString& sense : splitMeaning(card.transRu))
            row.russian.add(splitSynonyms(sense));
        if (row.pos.isEmpty()) {
            const QString pos = posName(card.pos);
            row.pos = pos.isEmpty() ? card.pos : pos;
        }
        if (row.gender.isEmpty()) row.gender = card.gender.isEmpty() ? articleGender : card.gender;
    }
}

void addPorEng(const Lexicon& lexicon, DraftTable& table) {
    for (const DictdEntry& entry : lexicon.porEng) {
        RowDraft& row = table.at(lexicon.portuguese(entry.headword));
        row.sources.insert(QStringLiteral("por-eng"));
        row.english.addAll(entry.senses);
    }
}

// English headwords whose translations name a Portuguese word become that word's meanings:
// those that give it as a first-sense translation first, the others in a second sense.
void addEngPorInverted(const Lexicon& lexicon, DraftTable& table, QHash<QString, QString>& posHint) {
    QHash<QString, QList<QStringList>> meanings; // Portuguese word → [primary, secondary]
    QStringList order;
    for (const DictdEntry& entry : lexicon.engPor) {
        for (qsizetype s = 0; s < entry.senses.size(); ++s) {
            for (const QString& word : entry.senses[s]) {
                if (!plausibleHeadword(word)) continue;
                const QString pt = lexicon.portuguese(word);
                if (!plausibleHeadword(pt)) continue; // a mended phrase too long to be a headword
                auto it = meanings.find(pt);
                if (it == meanings.end()) {
                    it = meanings.insert(pt, {{}, {}});
                    order.append(pt);
                }
                (*it)[s == 0 ? 0 : 1].append(entry.headword);
                const QString pos = posName(entry.pos);
                if (!pos.isEmpty() && !posHint.contains(wordKey(pt))) posHint.insert(wordKey(pt), pos);
            }
        }
    }
    for (const QString& pt : order) {
        RowDraft& row = table.at(pt);
        row.sources.insert(QStringLiteral("eng-por"));
        for (const QStringList& sense : meanings.value(pt))
            row.english.add(sense);
    }
}

void addApertium(const Lexicon& lexicon, DraftTable& table, QHash<QString, QStringList>& tagHint) {
    for (const PivotMeaning& m : lexicon.apertium.meanings()) {
        if (!plausibleHeadword(m.lemma)) continue;
        RowDraft& row = table.at(lexicon.portuguese(m.lemma));
        row.sources.insert(QStringLiteral("apertium"));
        row.english.add(m.english.mid(0, 4));
        QStringList tags = m.tags;
        // The Portuguese side names its gender only where it differs from the Spanish one.
        if (genderName(tags).isEmpty()) tags += m.spanishTags.mid(1);
        if (!tagHint.contains(wordKey(row.headword))) tagHint.insert(wordKey(row.headword), tags);
    }
    // Entries whose Spanish word apertium cannot take to English: any English the Spanish
    // dictionaries have for it, only for words that have no meaning yet.
    const QHash<QString, QStringList> spanish = lexicon.toEnglish.value(QStringLiteral("spa"));
    for (const BidixEntry& e : lexicon.apertium.unmatched()) {
        const QString pt = lexicon.portuguese(e.left);
        if (!plausibleHeadword(pt) || e.leftTags.isEmpty() || e.leftTags.first() == QLatin1String("np"))
            continue;
        if (const RowDraft* row = table.find(pt); row && !row->english.isEmpty()) continue;
        const QStringList english = spanish.value(wordKey(e.right));
        if (english.isEmpty()) continue;
        RowDraft& row = table.at(pt);
        row.sources.insert(QStringLiteral("apertium+spa"));
        row.english.add(english.mid(0, 4));
        if (!tagHint.contains(wordKey(pt))) tagHint.insert(wordKey(pt), e.leftTags);
    }
}

// Pivot dictionaries only fill in words no direct source explains, and only words spelled
// as in Portugal: two hops lose precision, so they never add to a row that has meanings.
void addPivots(const Lexicon& lexicon, DraftTable& table, QHash<QString, QString>& posHint) {
    struct Candidate {
        QHash<QString, int> support;
        QStringList order;
        QString pos;
        QString gender;
        QString source;
    };
    QHash<QString, Candidate> candidates;
    QStringList order;
    auto consider = [&](const QString& ptWord, const QString& foreign, const PivotDictionary& dict,
                        const QString& label) {
        const QString pt = lexicon.portuguese(ptWord);
        if (!plausibleHeadword(pt) || !lexicon.isEuropean(pt)) return;
        if (const RowDraft* row = table.find(pt); row && !row->english.isEmpty()) return;
        const QStringList english = lexicon.toEnglish.value(dict.language).value(wordKey(foreign));
        if (english.isEmpty()) return;
        auto it = candidates.find(wordKey(pt));
        if (it == candidates.end()) {
            it = candidates.insert(wordKey(pt), {});
            it->source = dict.name;
            order.append(pt);
        }
        for (const QString& word : english.mid(0, 6)) {
            if (!it->support.contains(word)) it->order.append(word);
            ++it->support[word];
        }
        if (it->pos.isEmpty()) it->pos = posName(label);
        if (it->gender.isEmpty() && dict.fromPortuguese) it->gender = genderOfLabel(label);
    };
    for (const PivotDictionary& dict : lexicon.pivots) {
        for (const DictdEntry& entry : dict.entries) {
            if (dict.fromPortuguese) {
                for (const QStringList& sense : entry.senses)
                    for (const QString& foreign : sense)
                        consider(entry.headword, foreign, dict, entry.pos);
            } else {
                for (const QStringList& sense : entry.senses)
                    for (const QString& pt : sense)
                        consider(pt, entry.headword, dict, entry.pos);
            }
        }
    }
    for (const QString& pt : order) {
        Candidate& c = candidates[wordKey(pt)];
        std::stable_sort(c.order.begin(), c.order.end(), [&](const QString& a, const QString& b) {
            return c.support.value(a) > c.support.value(b);
        });
        RowDraft& row = table.at(pt);
        row.sources.insert(c.source);
        row.english.add(c.order.mid(0, 4));
        if (!c.pos.isEmpty() && !posHint.contains(wordKey(pt))) posHint.insert(wordKey(pt), c.pos);
        if (row.gender.isEmpty()) row.gender = c.gender;
    }
}

// Part of speech and gender: a course card's own, else the analyser's reading of the word
// as its own lemma, else the bilingual dictionary's tags, else a source's label.
void addGrammar(const Lexicon& lexicon, RowDraft& row, const QHash<QString, QString>& posHint,
                const QHash<QString, QStringList>& tagHint) {
    if (!row.pos.isEmpty() && (!row.gender.isEmpty() || row.pos != QLatin1String("noun"))) return;
    QString pos = row.pos;
    QString gender = row.gender;
    if (!row.headword.contains(QLatin1Char(' '))) {
        for (const auto& [lemma, tags] : lexicon.apertium.analyse(row.headword.toLower())) {
            if (lemma.compare(row.headword, Qt::CaseInsensitive) != 0 || tags.isEmpty()) continue;
            const QString readingPos = posName(tags.first());
            if (readingPos.isEmpty()) continue;
            if (pos.isEmpty()) pos = readingPos;
            if (readingPos == pos && gender.isEmpty() && pos == QLatin1String("noun"))
                gender = genderName(tags);
        }
    }
    const QStringList tags = tagHint.value(wordKey(row.headword));
    if (pos.isEmpty() && !tags.isEmpty()) pos = posName(tags.first());
    if (gender.isEmpty() && pos == QLatin1String("noun") && !tags.isEmpty() && posName(tags.first()) == pos)
        gender = genderName(tags);
    if (pos.isEmpty()) pos = posHint.value(wordKey(row.headword));
    row.pos = pos;
    if (pos == QLatin1String("noun") || pos.isEmpty()) row.gender = gender;
}

// -mente adverbs of adjectives with known meanings, when the word list or apertium confirms the adverb
// and no source explains it: English derives them as regularly (-ly).
void addDerivedAdverbs(const Lexicon& lexicon, DraftTable& table) {
    // Adverbs apertium lists are real words too, whether or not the word list has them.
    QSet<QString> known;
    for (const PivotMeaning& m : lexicon.apertium.meanings())
        if (m.pos == QLatin1String("adv")) known.insert(m.lemma);
    for (const BidixEntry& e : lexicon.apertium.unmatched())
        if (!e.leftTags.isEmpty() && e.leftTags.first() == QLatin1String("adv")) known.insert(e.left);
    // A derived English adverb is one apertium or eng-por lists, or the regular -ly form of an
    // adjective they list; participles and -ish words make no good -ly adverbs.
    QSet<QString> englishAdverbs = lexicon.apertium.englishAdverbs();
    QSet<QString> englishAdjectives = lexicon.apertium.englishAdjectives();
    for (const DictdEntry& e : lexicon.engPor) {
        const QString pos = posName(e.pos);
        if (pos == QLatin1String("adverb") || e.headword.endsWith(QLatin1String("ly")))
            englishAdverbs.insert(e.headword);
        if (pos == QLatin1String("adjective")) englishAdjectives.insert(e.headword);
    }
    auto adverbOf = [&](const QString& adjective) -> QString {
        const QString ly = englishAdverb(adjective);
        if (ly.isEmpty()) return {};
        if (englishAdverbs.contains(ly)) return ly;
        const bool regular = englishAdjectives.contains(adjective) &&
                             !adjective.endsWith(QLatin1String("ed")) &&
                             !adjective.endsWith(QLatin1String("ish"));
        return regular ? ly : QString();
    };
    QList<std::pair<QString, QStringList>> derived;
    for (const RowDraft& row : table.drafts()) {
        // A word with no known part of speech may be an adjective: the adverb's confirmation decides.
        if (!(row.pos == QLatin1String("adjective") || row.pos.isEmpty()) || row.english.isEmpty()) continue;
        const QString adverb = portugueseAdverb(row.headword);
        if (adverb.isEmpty() || !(lexicon.europeanWords.contains(adverb) || known.contains(adverb))) continue;
        QStringList english;
        for (const QString& word : row.english.list().first())
            if (const QString ly = adverbOf(word); !ly.isEmpty() && english.size() < 3) english.append(ly);
        if (!english.isEmpty()) derived.append({adverb, english});
    }
    for (const auto& [adverb, english] : derived) {
        if (const RowDraft* row = table.find(adverb); row && !row->english.isEmpty()) continue;
        RowDraft& row = table.at(adverb);
        row.sources.insert(QStringLiteral("derived"));
        row.english.add(english);
        row.pos = QStringLiteral("adverb");
    }
}

} // namespace

BuiltPack buildPortuguesePack(const Lexicon& lexicon) {
    DraftTable table;
    QHash<QString, QString> posHint;
    QHash<QString, QStringList> tagHint;
    addFromDecks(lexicon, table);
    addPorEng(lexicon, table);
    addEngPorInverted(lexicon, table, posHint);
    addApertium(lexicon, table, tagHint);
    addPivots(lexicon, table, posHint);

    BuiltPack pack;
    QHash<QString, int> bySource;
    QList<RowDraft> kept;
    qsizetype withRussian = 0;
    for (RowDraft& row : table.drafts())
        if (!row.english.isEmpty() || !row.russian.isEmpty()) addGrammar(lexicon, row, posHint, tagHint);
    addDerivedAdverbs(lexicon, table);
    for (RowDraft& row : table.drafts()) {
        if (row.english.isEmpty() && row.russian.isEmpty()) continue;
        for (const QStringList& sense : lexicon.russianFor(row.english.list(), row.pos))
            row.russian.add(sense);
        if (!row.russian.isEmpty()) ++withRussian;
        for (const QString& source : row.sources)
            ++bySource[source];
        kept.append(row);
    }
    pack.rows = rankRows(kept, lexicon.frequencyPt);
    qsizetype withEnglish = 0;
    for (const DictRow& row : pack.rows)
        if (!row.e.isEmpty()) ++withEnglish;
    pack.doc = dictPackJson(pack.rows);
    pack.entries = pack.rows.size();
    QStringList sources = bySource.keys();
    sources.sort();
    for (const QString& source : sources)
        pack.report.append(
            QStringLiteral("pt: headwords from %1: %2").arg(source).arg(bySource.value(source)));
    pack.report.append(QStringLiteral("pt: %1 rows, %2 with an English meaning, %3 with a Russian one")
                           .arg(pack.rows.size())
                           .arg(withEnglish)
                           .arg(withRussian));
    return pack;
}

} // namespace lg::packs
