#include "word_band.h"

#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "news/news_text.h"
#include "lang/apertium/analyser.h"
#include "lang/pack/pack_format.h"

#include <QFile>

namespace lg::service {

namespace {

// Contractions of a preposition with an article, pronoun or adverb: as common as their
// commoner-than-common parts, which the analyser reads as two words.
const QHash<QString, QStringList>& contractions() {
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        const auto add = [&](const QStringList& forms, const QString& prep, const QString& base) {
            for (const QString& f : forms) t.insert(f, {prep, base});
        };
        add({"do", "da", "dos", "das"}, "de", "o");
        add({"no", "na", "nos", "nas"}, "em", "o");
        add({"ao", "aos", "à", "às"}, "a", "o");
        add({"pelo", "pela", "pelos", "pelas"}, "por", "o");
        add({"num", "numa", "nuns", "numas"}, "em", "um");
        add({"dum", "duma", "duns", "dumas"}, "de", "um");
        add({"deste", "desta", "destes", "destas", "disto"}, "de", "este");
        add({"neste", "nesta", "nestes", "nestas", "nisto"}, "em", "este");
        add({"desse", "dessa", "desses", "dessas", "disso"}, "de", "esse");
        add({"nesse", "nessa", "nesses", "nessas", "nisso"}, "em", "esse");
        add({"daquele", "daquela", "daqueles", "daquelas", "daquilo"}, "de", "aquele");
        add({"naquele", "naquela", "naqueles", "naquelas", "naquilo"}, "em", "aquele");
        add({"àquele", "àquela", "àqueles", "àquelas", "àquilo"}, "a", "aquele");
        add({"dele", "dela", "deles", "delas"}, "de", "ele");
        add({"nele", "nela", "neles", "nelas"}, "em", "ele");
        add({"daqui", "dali", "daí"}, "de", "aqui");
        add({"doutro", "doutra", "doutros", "doutras"}, "de", "outro");
        return t;
    }();
    return table;
}

} // namespace

WordBand::WordBand(const QString& frequencyFile, std::shared_ptr<LexiconArticles> lexicon,
                   std::shared_ptr<WordForms> forms)
    : m_lexicon(std::move(lexicon)), m_forms(std::move(forms)) {
    QFile file(frequencyFile);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        int rank = 0;
        while (!file.atEnd()) {
            const QString word = QString::fromUtf8(file.readLine()).trimmed().toLower();
            if (word.isEmpty()) continue;
            ++rank;
            if (!m_list.contains(word)) m_list.insert(word, rank);
        }
    }
}

WordBand::~WordBand() = default;

int WordBand::listRank(const QString& word) const {
    return std::min(m_list.value(word, kNoRank), m_lexicon->rank(QStringLiteral("pt"), word));
}

WordBand::Known WordBand::lookUp(const QString& lower) {
    {
        const std::lock_guard lock(m_mutex);
        if (const auto it = m_known.constFind(lower); it != m_known.constEnd()) return *it;
    }
    Known known{lower, listRank(lower)};
    if (const auto it = contractions().constFind(lower); it != contractions().constEnd()) {
        known.rank = 0;
        for (const QString& part : *it) known.rank = std::max(known.rank, lookUp(part).rank);
    } else {
        // The likeliest lemma names the word; any lemma's rank can bring it into the band
        // ("sede" is both a noun and a form of ser).
        const QList<LexForm> lemmas = m_forms->formsOf(QStringLiteral("pt"), lower);
        if (!lemmas.isEmpty()) known.lemma = lemmas.first().word;
        for (const LexForm& form : lemmas) known.rank = std::min(known.rank, listRank(form.word.toLower()));
        QStringList readings = analyserLemmas(lower);
        // The analyser keeps "há" as a lemma of its own.
        if (lower == u"há") readings.append(QStringLiteral("haver"));
        for (const QString& lemma : readings) {
            const int rank = listRank(lemma.toLower());
            if (rank < known.rank) {
                known.rank = rank;
                // The lexicon's headword names the word when the lexicon has one ("desfile" is a
                // noun before it is a form of desfilar).
                if (lemmas.isEmpty() && !m_lexicon->knows(QStringLiteral("pt"), lower)) known.lemma = lemma.toLower();
            }
        }
        // A verb with its pronoun ("chama-se", "dá-me"): as common as its least common part.
        if (known.rank >= kNoRank && lower.contains(u'-')) {
            const QStringList parts = lower.split(u'-', Qt::SkipEmptyParts);
            if (parts.size() > 1) {
                int worst = 0;
                for (const QString& part : parts) worst = std::max(worst, lookUp(part).rank);
                known.rank = worst;
                known.lemma = lookUp(parts.first()).lemma;
            }
        }
    }
    const std::lock_guard lock(m_mutex);
    m_known.insert(lower, known);
    return known;
}

QStringList WordBand::analyserLemmas(const QString& lower) {
    std::call_once(m_analyserLoaded, [this] {
        auto analyser = std::make_unique<Analyser>();
        QString error;
        if (analyser->load(QStringLiteral("/usr/share/apertium/apertium-es-pt/pt-es.automorf.bin"), &error))
            m_analyser = std::move(analyser);
        else
            qWarning("news: the Portuguese analyser is missing: %s", qPrintable(error));
    });
    return m_analyser ? m_analyser->lemmas(lower) : QStringList();
}

// Only exact knowledge: the lexicon's look-up also mends spellings, and would take a name that
// opens a sentence ("Fátima") for a misspelt word ("lástima").
bool WordBand::isWord(const QString& lower) {
    return m_list.contains(lower) || contractions().contains(lower) || m_lexicon->knows(QStringLiteral("pt"), lower) ||
           !analyserLemmas(lower).isEmpty();
}

QList<RunningWord> WordBand::words(const QString& sentence) {
    QList<RunningWord> out;
    bool first = true;
    for (const QString& token : sentence.split(u' ', Qt::SkipEmptyParts)) {
        RunningWord word;
        word.surface = wordSurface(token);
        const bool atStart = first;
        if (!word.surface.isEmpty()) first = false;
        const bool number = std::any_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); });
        if (word.surface.isEmpty() || number) {
            out.append(word);
            continue;
        }
        const QString lower = word.surface.toLower();
        const bool capital = word.surface.front().isUpper();
        const bool acronym = word.surface.size() > 1 && word.surface == word.surface.toUpper();
        // A capital inside a sentence is a name; at its start, a word nobody knows is one too.
        const bool name = acronym || (capital && !atStart) || (capital && atStart && !isWord(lower));
        word.surface = lower;
        if (!name) {
            const Known known = lookUp(lower);
            word.counted = true;
            word.lemma = known.lemma;
            word.rank = known.rank;
        }
        out.append(word);
    }
    return out;
}

BandShare WordBand::measure(const QString& text, int band) {
    BandShare share;
    for (const QString& sentence : splitSentences(text))
        for (const RunningWord& word : words(sentence)) {
            if (!word.counted) continue;
            ++share.counted;
            if (word.rank <= band) ++share.inBand;
        }
    return share;
}

QString WordBand::gloss(const QString& lemma, const QString& language) {
    QStringList senses;
    if (language == u"ru") senses = m_lexicon->meanings(QStringLiteral("pt"), lemma, QStringLiteral("ru"));
    if (senses.isEmpty()) senses = m_lexicon->meanings(QStringLiteral("pt"), lemma, QStringLiteral("e"));
    return senses.mid(0, 2).join(QStringLiteral(", "));
}

} // namespace lg::service
