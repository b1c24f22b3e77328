#pragma once
// Plain Portuguese prose cut into what a bulletin is made of: sentences, the shorter forms a
// sentence can take without losing its grammar, and its running words.

#include <QString>
#include <QStringList>

namespace lg::service {

// The sentences of a text, each with its closing punctuation; abbreviations ("Sr.", "D.") do
// not end one.
[[nodiscard]] QStringList splitSentences(const QString& text);

// The forms of one sentence from whole to shortest: without parentheses, without asides between
// dashes, and cut before trailing clauses that a comma and a linking word begin (", que", ", onde",
// ", mas" …). Each is a whole sentence ending as the original did; forms whose main part would
// be too short to stand alone are not offered.
[[nodiscard]] QStringList sentenceForms(const QString& sentence);

// A token as words are looked up: every character that is not a letter, combining mark,
// apostrophe or hyphen removed, outer hyphens and apostrophes trimmed; case kept.
[[nodiscard]] QString wordSurface(const QString& token);

} // namespace lg::service
