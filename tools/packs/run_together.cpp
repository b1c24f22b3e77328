#include "packs/run_together.h"

#include <QRegularExpression>

#include <algorithm>

namespace lg::packs {

namespace {

// Prefixes that make one word with what follows ("autoimune", "microssistema"): a source that
// writes such a word with a hyphen has the spelling from before 1990, not a phrase.
const QStringList kPrefixes{
    QStringLiteral("anti"),  QStringLiteral("auto"),  QStringLiteral("contra"), QStringLiteral("extra"),
    QStringLiteral("hiper"), QStringLiteral("infra"), QStringLiteral("inter"),  QStringLiteral("intra"),
    QStringLiteral("macro"), QStringLiteral("micro"), QStringLiteral("mini"),   QStringLiteral("multi"),
    QStringLiteral("neo"),   QStringLiteral("proto"), QStringLiteral("pseudo"), QStringLiteral("semi"),
    QStringLiteral("sobre"), QStringLiteral("sub"),   QStringLiteral("super"),  QStringLiteral("supra"),
    QStringLiteral("tele"),  QStringLiteral("ultra"), QStringLiteral("co"),     QStringLiteral("re"),
    QStringLiteral("des"),   QStringLiteral("bi"),    QStringLiteral("tri"),
};

const QStringList kClitics{QStringLiteral("se"), QStringLiteral("me")};

QString likeCase(const QString& mended, const QString& token) {
    if (token.isEmpty() || !token[0].isUpper() || mended.isEmpty() || mended[0].isUpper()) return mended;
    return mended[0].toUpper() + mended.mid(1);
}

} // namespace

QString squeezed(const QString& phrase) {
    QString out;
    out.reserve(phrase.size());
    for (const QChar c : phrase)
        if (!c.isSpace() && c != QLatin1Char('-')) out.append(c.toLower());
    return out;
}

void RunTogetherMender::setHunspell(HunspellForms hunspell) {
    m_hunspell = std::move(hunspell);
    for (const QString& stem : m_hunspell.hyphenatedStems()) {
        for (const QString& form : m_hunspell.forms(stem)) { // "recém-casados" as well
            addPhrase(form);
            m_hunspellPhrases.insert(form);
        }
    }
}

void RunTogetherMender::addKnownWords(const QSet<QString>& words) {
    m_known.unite(words);
}

void RunTogetherMender::addKnownWord(const QString& word) {
    if (!word.isEmpty()) m_known.insert(word.toLower());
}

void RunTogetherMender::addPhrase(const QString& phrase) {
    const QString spelled = phrase.simplified();
    if (!spelled.contains(QLatin1Char(' ')) && !spelled.contains(QLatin1Char('-'))) return;
    // Affixes listed as entries ("-dade") are not spellings of a word.
    if (spelled.startsWith(QLatin1Char('-')) || spelled.endsWith(QLatin1Char('-'))) return;
    const QString key = squeezed(spelled);
    if (key.size() < 3) return;
    QStringList& spellings = m_phrases[key];
    if (!spellings.contains(spelled)) spellings.append(spelled);
}

bool RunTogetherMender::knows(const QString& word) const {
    if (word.isEmpty()) return false;
    const QString lower = word.toLower();
    if (m_known.contains(lower)) return true;
    return m_hunspell.accepts(word) || (lower != word && m_hunspell.accepts(lower));
}

bool RunTogetherMender::isVerb(const QString& infinitive) const {
    if (!infinitive.endsWith(QLatin1Char('r'))) return false;
    for (const QString& fields : m_hunspell.morphology(infinitive))
        if (fields.contains(QLatin1String("CAT=v"))) return true;
    return false;
}

bool RunTogetherMender::prefixCompound(const QString& lower) const {
    for (const QString& prefix : kPrefixes)
        if (lower.size() > prefix.size() + 2 && lower.startsWith(prefix) && knows(lower.mid(prefix.size())))
            return true;
    // An adverb of a known adjective: "viscosamente".
    return lower.endsWith(QLatin1String("mente")) && lower.size() > 8 && knows(lower.chopped(5));
}

std::optional<QString> RunTogetherMender::phraseFor(const QString& token) const {
    const auto it = m_phrases.constFind(squeezed(token));
    if (it == m_phrases.cend()) return std::nullopt;
    // A source may run words together inside its own spelling ("tornarse membro", "barco
    // salvavidas"): each word of it is mended too (a word is shorter than the token, so this
    // ends), and the spelling counts as known when all its words are.
    const QString letters = squeezed(token);
    auto normalised = [this, &letters](const QString& spelling, bool* allKnown) {
        *allKnown = true;
        QStringList words = spelling.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& word : words) {
            if (knows(word)) continue;
            if (squeezed(word) != letters) {
                const Mend mended = mendToken(word);
                word = mended.text;
                if (mended.kind == Kind::Kept) *allKnown = false;
                continue;
            }
            for (const QString& piece : word.split(QLatin1Char('-'), Qt::SkipEmptyParts))
                if (!knows(piece)) *allKnown = false;
        }
        return words.join(QLatin1Char(' '));
    };
    std::optional<QString> chosen;
    for (const QString& spelling : *it) {
        bool allKnown = false;
        const QString candidate = normalised(spelling, &allKnown);
        if (m_hunspellPhrases.contains(spelling) || allKnown) {
            chosen = candidate;
            break;
        }
        if (!chosen) chosen = candidate; // names and rare words the lists lack: the first source's
    }
    // A real compound the sources write the old way keeps today's spelling.
    if (prefixCompound(token.toLower()) && !m_hunspellPhrases.contains(*chosen)) return std::nullopt;
    return likeCase(*chosen, token);
}

std::optional<QString> RunTogetherMender::withClitic(const QString& token) const {
    for (const QString& clitic : kClitics) {
        if (token.size() < clitic.size() + 2 || !token.endsWith(clitic, Qt::CaseInsensitive)) continue;
        const QString verb = token.chopped(clitic.size());
        if (isVerb(verb.toLower())) return verb + QLatin1Char('-') + token.right(clitic.size());
    }
    return std::nullopt;
}

RunTogetherMender::Mend RunTogetherMender::mendToken(const QString& token) const {
    if (token.isEmpty() || !token[0].isLetter()) return {token, Kind::Unchanged};
    if (knows(token)) return {token, Kind::Known};
    const QStringList pieces = token.split(QLatin1Char('-'));
    if (pieces.size() > 1 &&
        std::all_of(pieces.cbegin(), pieces.cend(), [this](const QString& piece) { return knows(piece); }))
        return {token, Kind::Known}; // "cor-de-rosa", "chamo-me"
    if (const auto verb = withClitic(token)) return {*verb, Kind::Clitic};
    if (const auto phrase = phraseFor(token); phrase && *phrase != token) return {*phrase, Kind::Phrase};

    // A clitic run into what follows it: "negar-sea" is "negar-se a".
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (!isVerb(pieces[i - 1].toLower())) continue;
        for (const QString& clitic : kClitics) {
            if (!pieces[i].startsWith(clitic, Qt::CaseInsensitive) || pieces[i].size() == clitic.size())
                continue;
            const QString rest =
                (QStringList{pieces[i].mid(clitic.size())} + pieces.mid(i + 1)).join(QLatin1Char('-'));
            const Mend after = mendToken(rest);
            if (after.kind == Kind::Kept) continue;
            const QString head = pieces.mid(0, i).join(QLatin1Char('-'));
            return {head + QLatin1Char('-') + pieces[i].left(clitic.size()) + QLatin1Char(' ') + after.text,
                    Kind::Clitic};
        }
    }
    return {token, Kind::Kept};
}

template <typename F> QString RunTogetherMender::rewrite(const QString& text, F mendOne) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}]+(?:-[\\p{L}\\p{M}]+)*"));
    QString out;
    qsizetype last = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        out += mendOne(match.captured());
    }
    out += QStringView(text).mid(last);
    return out;
}

QString RunTogetherMender::mend(const QString& text) {
    return rewrite(text, [this](const QString& token) {
        auto known = m_memo.constFind(token);
        if (known == m_memo.cend()) {
            const Mend mended = mendToken(token);
            known = m_memo.insert(token, mended);
            if (mended.kind == Kind::Phrase) ++m_counts.phrases;
            if (mended.kind == Kind::Clitic) ++m_counts.clitics;
            if (mended.kind == Kind::Kept) ++m_counts.kept;
            if (mended.kind == Kind::Phrase || mended.kind == Kind::Clitic)
                m_order.append({token, mended.text});
        }
        return known->text;
    });
}

QString RunTogetherMender::mended(const QString& text) const {
    return rewrite(text, [this](const QString& token) { return mendToken(token).text; });
}

} // namespace lg::packs
