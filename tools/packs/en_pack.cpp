#include "packs/builders.h"

#include "packs/grammar.h"

namespace lg::packs {

namespace {

bool plausibleEnglish(const QString& word) {
    if (word.isEmpty() || word.size() > 40 || word.count(QLatin1Char(' ')) > 2) return false;
    for (const QChar c : word)
        if (c.isDigit() || QStringLiteral("()/=<>[]").contains(c)) return false;
    return word[0].isLetter();
}

} // namespace

BuiltPack buildEnglishPack(const Lexicon& lexicon) {
    DraftTable table;
    for (const DeckWord& card : lexicon.decks) {
        if (card.course != QLatin1String("en")) continue;
        RowDraft& row = table.at(card.term);
        row.inDeck = true;
        row.sources.insert(QStringLiteral("content"));
        if (card.freq > 0 && (row.deckFreq == 0 || card.freq < row.deckFreq)) row.deckFreq = card.freq;
        for (const QString& sense : card.transPt.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            row.portuguese.add(splitSynonyms(sense));
        for (const QString& sense : card.transRu.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            row.russian.add(splitSynonyms(sense));
        if (wordKey(card.trans) != wordKey(card.term)) row.english.add(splitSynonyms(card.trans));
        if (row.pos.isEmpty()) {
            const QString pos = posName(card.pos);
            row.pos = pos.isEmpty() ? card.pos : pos;
        }
    }
    for (const DictdEntry& entry : lexicon.engPor) {
        RowDraft& row = table.at(entry.headword);
        row.sources.insert(QStringLiteral("eng-por"));
        QList<QStringList> senses;
        for (const QStringList& sense : entry.senses) {
            QStringList spelled;
            for (const QString& word : sense)
                spelled.append(lexicon.portuguese(word));
            senses.append(spelled);
        }
        row.portuguese.addAll(senses);
        if (row.pos.isEmpty()) row.pos = posName(entry.pos);
    }
    for (const DictdEntry& entry : lexicon.engRus) {
        RowDraft& row = table.at(entry.headword);
        row.sources.insert(QStringLiteral("eng-rus"));
        row.russian.addAll(entry.senses);
    }
    // por-eng read backwards: an English meaning gets the Portuguese headwords that give it as
    // one more sense of translations, and the other meanings of the same senses as its English
    // gloss (near synonyms).
    QHash<QString, std::pair<QStringList, QStringList>> backwards; // English → (Portuguese, mates)
    QStringList order;
    for (const DictdEntry& entry : lexicon.porEng) {
        const QString pt = lexicon.portuguese(entry.headword);
        for (const QStringList& sense : entry.senses) {
            for (const QString& word : sense) {
                if (!plausibleEnglish(word)) continue;
                auto it = backwards.find(word);
                if (it == backwards.end()) {
                    it = backwards.insert(word, {});
                    order.append(word);
                }
                if (!it->first.contains(pt)) it->first.append(pt);
                for (const QString& mate : sense)
                    if (mate != word && !it->second.contains(mate)) it->second.append(mate);
            }
        }
    }
    for (const QString& word : order) {
        const auto& [portuguese, mates] = backwards[word];
        RowDraft& row = table.at(word);
        row.sources.insert(QStringLiteral("por-eng"));
        row.portuguese.add(portuguese);
        row.english.add(mates);
    }

    BuiltPack pack;
    QList<RowDraft> kept;
    qsizetype withPt = 0;
    qsizetype withRu = 0;
    qsizetype withGloss = 0;
    for (RowDraft& row : table.drafts()) {
        row.portuguese.dropSqueezed();
        if (row.portuguese.isEmpty() && row.russian.isEmpty()) continue;
        withPt += !row.portuguese.isEmpty();
        withRu += !row.russian.isEmpty();
        withGloss += !row.english.isEmpty();
        kept.append(row);
    }
    pack.rows = rankRows(kept, lexicon.frequencyEn);
    pack.doc = dictPackJson(pack.rows);
    pack.entries = pack.rows.size();
    pack.report.append(
        QStringLiteral("en: %1 rows, %2 with Portuguese, %3 with Russian, %4 with an English gloss")
            .arg(pack.rows.size())
            .arg(withPt)
            .arg(withRu)
            .arg(withGloss));
    return pack;
}

} // namespace lg::packs
