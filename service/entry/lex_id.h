#pragma once
// The id of a card made from a lexicon word: "lex:" + headword + "|" + part of speech (empty
// when the word has none), the same id the program's offline look-up gives the word.

#include <QString>
#include <optional>

namespace lg::service {

inline constexpr QLatin1String kLexPrefix("lex:");

struct LexId {
    QString term;
    QString pos;
};

[[nodiscard]] inline QString lexId(const QString& term, const QString& pos) {
    return kLexPrefix + term + u'|' + pos;
}

// None for an id of another kind or without a headword.
[[nodiscard]] inline std::optional<LexId> parseLexId(const QString& id) {
    if (!id.startsWith(kLexPrefix)) return std::nullopt;
    const QString rest = id.mid(kLexPrefix.size());
    const qsizetype bar = rest.lastIndexOf(u'|');
    LexId out{bar < 0 ? rest : rest.left(bar), bar < 0 ? QString() : rest.mid(bar + 1)};
    if (out.term.trimmed().isEmpty()) return std::nullopt;
    return out;
}

} // namespace lg::service
