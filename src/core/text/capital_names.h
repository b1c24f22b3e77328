#pragma once
// Names told by their capitals in running Portuguese text, decided the same way by the service's
// reader and by the page that draws its answer (which looks words up by their letters, so a name
// drawn there must be one the service left out, or "Cidadão" would take the mark of "cidadão").

#include <QList>
#include <QString>
#include <QStringList>

namespace lg {

// For each whitespace-separated token of a text, true when its capital makes it part of a name:
// a capitalised word inside a sentence ("o Porto"), a lone capital letter, and at a sentence's
// start a capitalised word that opens a run of them, directly or joined by do/da/de/dos/das with
// nothing but a space between ("Loja do Cidadão abre às nove"). `lineBreakBefore[i]` is true when
// a line break comes before token i (a heading ends without a stop); it may be shorter.
[[nodiscard]] QList<bool> capitalNames(const QStringList& tokens, const QList<bool>& lineBreakBefore = {});

// True when a token ends a sentence: a stop, maybe followed by closing quotes or brackets.
[[nodiscard]] bool endsSentence(const QString& token);

} // namespace lg
