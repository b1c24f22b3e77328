#include "packs/scan.h"

#include "lang/pack/pack_format.h"
#include "packs/text_clean.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace lg::packs {

namespace {

bool accepted(const HunspellForms& hunspell, const QString& word) {
    return hunspell.accepts(word) || hunspell.accepts(word.toLower());
}

// Rejected as a whole, and not a hyphenated compound of accepted words ("cor-de-rosa").
bool rejected(const HunspellForms& hunspell, const QString& token) {
    if (accepted(hunspell, token)) return false;
    const QStringList pieces = token.split(QLatin1Char('-'));
    return pieces.size() == 1 || !std::all_of(pieces.cbegin(), pieces.cend(), [&](const QString& piece) {
               return accepted(hunspell, piece);
           });
}

QStringList tokensOf(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}]+(?:-[\\p{L}\\p{M}]+)*"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();)
        out.append(it.next().captured());
    return out;
}

struct Examples {
    QStringList phrases;
    QStringList clitics;
    QStringList kept;
};

ScanFigures classify(const QStringList& tokens, const Lexicon& lexicon, int examples, Examples* shown) {
    ScanFigures figures;
    QSet<QString> seen;
    for (const QString& token : tokens) {
        if (seen.contains(token)) continue;
        seen.insert(token);
        ++figures.tokens;
        const HunspellForms& hunspell = lexicon.mender.hunspell();
        if (!rejected(hunspell, token) || splitByHunspell(hunspell, token).isEmpty()) continue;
        ++figures.candidates;
        const RunTogetherMender::Mend mend = lexicon.mender.mendToken(token);
        const QString shownAs = token + QStringLiteral(" → ") + mend.text;
        switch (mend.kind) {
        case RunTogetherMender::Kind::Known:
            ++figures.known;
            break;
        case RunTogetherMender::Kind::Phrase:
            ++figures.phrases;
            if (shown->phrases.size() < examples) shown->phrases.append(shownAs);
            break;
        case RunTogetherMender::Kind::Clitic:
            ++figures.clitics;
            if (shown->clitics.size() < examples) shown->clitics.append(shownAs);
            break;
        case RunTogetherMender::Kind::Kept:
        case RunTogetherMender::Kind::Unchanged:
            ++figures.kept;
            if (shown->kept.size() < examples) shown->kept.append(token);
            break;
        }
    }
    return figures;
}

QString line(const QString& name, const ScanFigures& f) {
    return QStringLiteral("%1: %2 distinct tokens, %3 rejected by hunspell but split into its words: "
                          "%4 known to the word list or our content, %5 spelled as a phrase of the sources, "
                          "%6 clitics restored, %7 kept as written")
        .arg(name)
        .arg(f.tokens)
        .arg(f.candidates)
        .arg(f.known)
        .arg(f.phrases)
        .arg(f.clitics)
        .arg(f.kept);
}

} // namespace

QStringList splitByHunspell(const HunspellForms& hunspell, const QString& token) {
    const QString word = token.toLower().remove(QLatin1Char('-'));
    auto ok = [&](qsizetype from, qsizetype to) {
        return to - from >= 2 && accepted(hunspell, word.mid(from, to - from));
    };
    const qsizetype n = word.size();
    for (qsizetype i = n - 2; i >= 2; --i)
        if (ok(0, i) && ok(i, n)) return {word.left(i), word.mid(i)};
    for (qsizetype i = n - 4; i >= 2; --i)
        if (ok(0, i))
            for (qsizetype j = n - 2; j >= i + 2; --j)
                if (ok(i, j) && ok(j, n)) return {word.left(i), word.mid(i, j - i), word.mid(j)};
    return {};
}

ScanResult scanPacks(const QString& dir, const Lexicon& lexicon, int examples) {
    ScanResult result;
    auto rowsOf = [&](const QString& id) -> QList<DictRow> {
        const PackContent content = readPackFile(dir + QLatin1Char('/') + packFileName(id));
        QString error;
        const auto rows =
            content.state == PackState::Read ? dictRowsFromJson(content.value, &error) : std::nullopt;
        if (!rows && result.error.isEmpty())
            result.error =
                dir + QLatin1Char('/') + packFileName(id) + QLatin1String(": not readable ") + error;
        return rows.value_or(QList<DictRow>());
    };
    const QList<DictRow> pt = rowsOf(QStringLiteral("pt"));
    const QList<DictRow> en = rowsOf(QStringLiteral("en"));
    if (!result.error.isEmpty()) return result;

    QStringList ptTokens;
    QHash<QString, qsizetype> headwords; // word key → rows with that headword
    for (const DictRow& row : pt) {
        ptTokens += tokensOf(row.t);
        ++headwords[wordKey(row.t)];
    }
    QStringList enTokens;
    for (const DictRow& row : en)
        enTokens += tokensOf(row.pt.value_or(QString()));

    Examples ptShown;
    Examples enShown;
    result.pt = classify(ptTokens, lexicon, examples, &ptShown);
    result.en = classify(enTokens, lexicon, examples, &enShown);

    // A headword the mender changes into another row's headword: the two rows become one.
    QStringList merged;
    for (const DictRow& row : pt) {
        const QString text = lexicon.mender.mended(row.t);
        if (wordKey(text) != wordKey(row.t) && headwords.value(wordKey(text)) > 0) {
            ++result.merges;
            if (merged.size() < examples) merged.append(row.t + QStringLiteral(" → ") + text);
        }
    }

    result.report.append(line(QStringLiteral("pt headwords"), result.pt));
    result.report.append(QStringLiteral("  phrases: ") + ptShown.phrases.join(QLatin1String("; ")));
    result.report.append(QStringLiteral("  clitics: ") + ptShown.clitics.join(QLatin1String("; ")));
    result.report.append(QStringLiteral("  kept: ") + ptShown.kept.join(QLatin1String(", ")));
    result.report.append(QStringLiteral("  %1 headwords would join another row: ").arg(result.merges) +
                         merged.join(QLatin1String("; ")));
    result.report.append(line(QStringLiteral("en meanings"), result.en));
    result.report.append(QStringLiteral("  phrases: ") + enShown.phrases.join(QLatin1String("; ")));
    result.report.append(QStringLiteral("  clitics: ") + enShown.clitics.join(QLatin1String("; ")));
    result.report.append(QStringLiteral("  kept: ") + enShown.kept.join(QLatin1String(", ")));
    return result;
}

} // namespace lg::packs
