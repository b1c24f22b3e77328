#include "bulletin_writer.h"

#include "news/news_text.h"

#include <cmath>

namespace lg::service {

namespace {

// Sentences taken from one item: the bulletin tells several items, not one at length.
constexpr int kSentencesPerItem = 3;
// Shorter than this, a sentence says too little to stand alone.
constexpr int kMinSentenceWords = 4;

} // namespace

std::optional<Level> levelFor(const QString& code) {
    if (code == u"a2") return Level{code, 1000, 60, 100};
    if (code == u"b1") return Level{code, 2500, 70, 125};
    if (code == u"b2") return Level{code, 5000, 80, 150};
    return std::nullopt;
}

QString collectionOpening() {
    return QStringLiteral("Estas não são as notícias de hoje: são factos da nossa lista de textos para ler.");
}

std::optional<BulletinWriter::Candidate> BulletinWriter::bestForm(const QString& sentence, int band) {
    std::optional<Candidate> best;
    for (const QString& form : sentenceForms(sentence)) {
        Candidate c{form};
        for (const RunningWord& word : m_band.words(form)) {
            if (word.surface.isEmpty()) continue;
            ++c.words;
            if (!word.counted) continue;
            ++c.counted;
            if (word.rank > band) ++c.outside;
        }
        if (c.words < kMinSentenceWords) continue;
        // Fewest words beyond the band, then the most said.
        if (!best || c.outside < best->outside || (c.outside == best->outside && c.words > best->words)) best = c;
    }
    return best;
}

Written BulletinWriter::assemble(const QList<NewsItem>& items, const Level& level, const QString& opening,
                                 int allowedOutside) {
    Written out;
    QStringList parts;
    int outside = 0;
    if (!opening.isEmpty()) {
        if (const auto c = bestForm(opening, level.band)) {
            parts.append(opening);
            out.runningWords += c->words;
            outside += c->outside;
        }
    }
    for (const NewsItem& item : items) {
        if (out.runningWords >= level.minWords) break;
        int taken = 0;
        QStringList said;
        for (const QString& sentence : splitSentences(item.text)) {
            if (taken == kSentencesPerItem) break;
            const auto c = bestForm(sentence, level.band);
            // Only a run from the item's start: a later sentence may lean on one left out.
            if (!c || out.runningWords + c->words > level.maxWords || outside + c->outside > allowedOutside) break;
            said.append(c->text);
            out.runningWords += c->words;
            outside += c->outside;
            ++taken;
        }
        if (taken > 0) {
            out.sources.append(item);
            parts.append(said.join(u' '));
        }
    }
    // A paragraph per item (and for the opening): the topics change, the reader should see where.
    out.text = parts.join(u"\n\n");
    return out;
}

Written BulletinWriter::write(const QList<NewsItem>& items, const Level& level, const QString& opening,
                              const QString& language) {
    Written out;
    // Words beyond the band are what a learner takes away, as many as the share allows; should
    // names or sentence starts be read differently over the whole text, fewer are allowed.
    for (int allowed = int(std::floor((1.0 - kBandShare) * level.minWords)); allowed >= 0; --allowed) {
        out = assemble(items, level, opening, allowed);
        out.share = m_band.measure(out.text, level.band);
        if (out.share.share() >= kBandShare) break;
    }
    QStringList seen;
    for (const QString& sentence : splitSentences(out.text))
        for (const RunningWord& word : m_band.words(sentence)) {
            if (!word.counted || word.rank <= level.band || seen.contains(word.lemma)) continue;
            seen.append(word.lemma);
            const QString gloss = m_band.gloss(word.lemma, language);
            if (!gloss.isEmpty() && out.words.size() < kMaxWords) out.words.append({word.lemma, gloss});
        }
    return out;
}

} // namespace lg::service
