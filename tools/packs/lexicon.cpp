#include "packs/lexicon.h"

#include "packs/text_clean.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace lg::packs {

namespace {

struct PivotSource {
    const char* name;
    bool fromPortuguese;
    const char* language;
};

// Optional dictionaries, used when installed; the direct sources come first in any case.
// (German and Italian were tried: a few hundred words more for a 30 MB dictionary to parse.)
constexpr PivotSource kPivots[] = {
    {"por-spa", true, "spa"},
    {"por-fra", true, "fra"},
    {"fra-por", false, "fra"},
};

QStringList tokens(const QString& headword) {
    static const QRegularExpression separators(QStringLiteral("[\\s\\-]+"));
    return headword.split(separators, Qt::SkipEmptyParts);
}

} // namespace

SourcePaths SourcePaths::under(const QString& share, const QString& content) {
    return {share + QLatin1String("/dictd"), share + QLatin1String("/apertium"),
            share + QLatin1String("/hunspell"), share + QLatin1String("/dict/portuguese"), content};
}

void Lexicon::load(const SourcePaths& paths) {
    auto dictd = [&](const QString& name, bool required) {
        const auto entries = readDictd(paths.dictd, QLatin1String("freedict-") + name);
        if (entries)
            notes.append(QStringLiteral("freedict-%1: %2 headwords").arg(name).arg(entries->size()));
        else if (required)
            notes.append(QStringLiteral("freedict-%1: missing").arg(name));
        return entries.value_or(QList<DictdEntry>());
    };
    porEng = dictd(QStringLiteral("por-eng"), true);
    engPor = dictd(QStringLiteral("eng-por"), true);
    setEngRus(dictd(QStringLiteral("eng-rus"), true));

    QElapsedTimer clock;
    clock.start();
    apertium.load(paths.apertium);
    notes.append(QStringLiteral("apertium data read in %1 ms").arg(clock.elapsed()));
    notes += apertium.notes();
    notes.append(QStringLiteral("apertium pt→es→en: %1 Portuguese lemmas").arg(apertium.meanings().size()));

    // Other languages' words to English, for the pivot dictionaries; Spanish always, since
    // apertium's Portuguese entries whose Spanish word has no English entry use it too.
    auto englishOf = [&](const QString& language) {
        if (toEnglish.contains(language)) return;
        QHash<QString, QStringList>& map = toEnglish[language];
        if (language == QLatin1String("spa"))
            for (auto it = apertium.spanishEnglish().cbegin(); it != apertium.spanishEnglish().cend(); ++it)
                map[it.key()] += it.value();
        for (const DictdEntry& e : dictd(language + QLatin1String("-eng"), false))
            for (const QStringList& sense : e.senses)
                map[wordKey(e.headword)] += sense;
    };
    englishOf(QStringLiteral("spa"));
    for (const PivotSource& source : kPivots) {
        const QString name = QString::fromLatin1(source.name);
        const QList<DictdEntry> entries = dictd(name, false);
        if (entries.isEmpty()) continue;
        const QString language = QString::fromLatin1(source.language);
        pivots.append({name, source.fromPortuguese, language, entries});
        englishOf(language);
    }

    QFile list(paths.wordList);
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) europeanWords.insert(QString::fromUtf8(line.trimmed()).toLower());
        notes.append(QStringLiteral("European word list: %1 forms").arg(europeanWords.size()));
    } else {
        notes.append(paths.wordList + QLatin1String(": missing (no spelling check)"));
    }

    QStringList errors;
    decks = readDecks(paths.content, &errors);
    notes += errors;
    frequencyPt = readWordList(paths.content + QLatin1String("/frequency/pt.txt"));
    frequencyEn = readWordList(paths.content + QLatin1String("/frequency/en.txt"));
    sentencesEn = readSentencePairs(paths.content + QLatin1String("/sentences/pt-en.tsv"));
    sentencesRu = readSentencePairs(paths.content + QLatin1String("/sentences/pt-ru.tsv"));
    notes.append(
        QStringLiteral("content: %1 deck cards, frequency list %2 words, %3 pt-en and %4 pt-ru sentences")
            .arg(decks.size())
            .arg(frequencyPt.size())
            .arg(sentencesEn.size())
            .arg(sentencesRu.size()));

    prepareMender(paths);
}

void Lexicon::prepareMender(const SourcePaths& paths) {
    HunspellForms pt;
    const QString base = paths.hunspell + QLatin1String("/pt_PT");
    if (pt.loadFiles(base + QLatin1String(".aff"), base + QLatin1String(".dic")))
        notes.append(QStringLiteral("hunspell pt_PT: %1 stems").arg(pt.stemCount()));
    else
        notes.append(base +
                     QLatin1String(".aff/.dic: missing (run-together words mended from the sources only)"));
    mender.setHunspell(std::move(pt));

    // Known words: the word list and every word of our content.
    mender.addKnownWords(europeanWords);
    static const QRegularExpression letters(QStringLiteral("[\\p{L}\\p{M}]+"));
    auto addWords = [this](const QString& text) {
        for (auto it = letters.globalMatch(text); it.hasNext();)
            mender.addKnownWord(it.next().captured());
    };
    for (const DeckWord& card : decks)
        if (card.course == QLatin1String("pt")) addWords(card.term);
    for (const QString& word : frequencyPt)
        addWords(word);
    for (const QList<SentencePair>* pairs : {&sentencesEn, &sentencesRu})
        for (const SentencePair& pair : *pairs)
            addWords(pair.source);

    // Phrases as the sources spell them, the dictionary's own first (setHunspell): Portuguese
    // headwords, then Portuguese translations, then apertium's lemmas and our cards.
    for (const DictdEntry& entry : porEng)
        mender.addPhrase(entry.headword);
    for (const PivotDictionary& pivot : pivots) {
        for (const DictdEntry& entry : pivot.entries) {
            if (pivot.fromPortuguese) {
                mender.addPhrase(entry.headword);
                continue;
            }
            for (const QStringList& sense : entry.senses)
                for (const QString& word : sense)
                    mender.addPhrase(word);
        }
    }
    for (const DictdEntry& entry : engPor)
        for (const QStringList& sense : entry.senses)
            for (const QString& word : sense)
                mender.addPhrase(word);
    for (const PivotMeaning& meaning : apertium.meanings())
        mender.addPhrase(meaning.lemma);
    for (const BidixEntry& entry : apertium.unmatched())
        mender.addPhrase(entry.left);
    for (const DeckWord& card : decks)
        if (card.course == QLatin1String("pt")) mender.addPhrase(card.term);
}

QString Lexicon::portuguese(const QString& text) const {
    return europeanSpelling(mender.mend(text));
}

QList<QStringList> Lexicon::russianFor(const QList<QStringList>& englishSenses, const QString& pos) const {
    // The first sense of an English word's entry: the others often belong to another part of
    // speech or another meaning of the English word (act → акт; делать).
    auto entryOf = [this](const QString& english) -> const DictdEntry* {
        QString key = wordKey(english);
        if (key.startsWith(QLatin1String("to "))) key.remove(0, 3);
        const auto it = m_engRusIndex.constFind(key);
        return it == m_engRusIndex.cend() || engRus[*it].senses.isEmpty() ? nullptr : &engRus[*it];
    };
    const bool verb = pos == QLatin1String("verb");
    const bool noun = pos == QLatin1String("noun");
    auto fits = [verb, noun](const QString& russian) {
        return looksLikeRussianInfinitive(russian) == verb && !(noun && looksLikeRussianAdjective(russian));
    };

    QStringList words;
    auto take = [&words](const QString& russian) {
        if (words.size() < 3 && !words.contains(russian)) words.append(russian);
    };
    // A meaning of one English word with one Russian sense is plain on both sides (apple → яблоко).
    if (!englishSenses.isEmpty() && englishSenses.first().size() == 1)
        if (const DictdEntry* entry = entryOf(englishSenses.first().first()); entry && entry->senses.size() == 1)
            for (const QString& russian : entry->senses.first())
                if (fits(russian)) take(russian);
    // Otherwise two synonyms of one English sense must give the same Russian: one of them alone
    // may be meant in another sense (lixo: rubbish → абсурд).
    for (qsizetype s = 0; s < englishSenses.size() && s < 2; ++s) {
        QHash<QString, int> votes;
        QStringList order;
        for (const QString& english : englishSenses[s]) {
            const DictdEntry* entry = entryOf(english);
            if (!entry) continue;
            QSet<QString> given;
            for (const QString& russian : entry->senses.first()) {
                if (!fits(russian) || given.contains(russian)) continue;
                given.insert(russian);
                if (++votes[russian] == 1) order.append(russian);
            }
        }
        for (const QString& russian : order)
            if (votes.value(russian) >= 2) take(russian);
    }
    if (words.isEmpty()) return {};
    return {words};
}

void Lexicon::setEngRus(QList<DictdEntry> entries) {
    engRus = std::move(entries);
    m_engRusIndex.clear();
    for (qsizetype i = 0; i < engRus.size(); ++i) {
        const QString key = wordKey(engRus[i].headword);
        if (!m_engRusIndex.contains(key)) m_engRusIndex.insert(key, i);
    }
}

bool looksLikeRussianAdjective(const QString& text) {
    static const QRegularExpression adjective(QStringLiteral("^\\p{L}+(?:ый|ий|ой|ая|яя|ое|ее|ые|ие)$"));
    return adjective.match(text.trimmed().section(QLatin1Char(' '), 0, 0).toLower()).hasMatch();
}

bool looksLikeRussianInfinitive(const QString& text) {
    // The first word of a phrase ("брать с собой"); the usual infinitive endings, less the
    // nouns that share them.
    static const QRegularExpression infinitive(
        QStringLiteral("^\\p{L}+(?:[аеёиоуыяю]ть|ться|тись|чь|чься|[сзд]ти|[сзд]тись)$"));
    static const QSet<QString> nouns{QStringLiteral("путь"), QStringLiteral("сеть"), QStringLiteral("мать"),
                                     QStringLiteral("суть"), QStringLiteral("треть"), QStringLiteral("нить"),
                                     QStringLiteral("ртуть"), QStringLiteral("плеть"), QStringLiteral("жуть"),
                                     QStringLiteral("муть"), QStringLiteral("сласти"), QStringLiteral("снасти")};
    const QString first = text.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return infinitive.match(first).hasMatch() && !nouns.contains(first);
}

QString Lexicon::europeanSpelling(const QString& word) const {
    if (europeanWords.isEmpty()) return word;
    QString out = word;
    qsizetype start = 0;
    for (const QString& token : tokens(word)) {
        const qsizetype at = out.indexOf(token, start);
        start = at + token.size();
        if (europeanWords.contains(token.toLower())) continue;
        QString candidate = token;
        candidate.replace(QChar(0x00F4), QChar(0x00F3)).replace(QChar(0x00EA), QChar(0x00E9)); // ô→ó ê→é
        candidate.replace(QChar(0x00D4), QChar(0x00D3)).replace(QChar(0x00CA), QChar(0x00C9)); // Ô→Ó Ê→É
        candidate.replace(QChar(0x00FC), QLatin1Char('u'));                                    // ü→u
        if (candidate != token && europeanWords.contains(candidate.toLower())) {
            out.replace(at, token.size(), candidate);
            continue;
        }
        // Spellings from before the 1990 agreement keep consonants no longer written: acção,
        // óptimo, afectuoso.
        static const QRegularExpression silent(QStringLiteral("[cp](?=[çt])"));
        candidate = token;
        candidate.remove(silent);
        if (candidate != token && europeanWords.contains(candidate.toLower()))
            out.replace(at, token.size(), candidate);
    }
    return out;
}

bool Lexicon::isEuropean(const QString& headword) const {
    if (europeanWords.isEmpty()) return true;
    for (const QString& token : tokens(headword))
        if (!europeanWords.contains(token.toLower())) return false;
    return true;
}

} // namespace lg::packs
