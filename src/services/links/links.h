#pragma once
// Links handed to the program from outside (a browser, another program, a second start of this one).
// Only their "text" parameter matters: it is dropped into the Translate page.

#include "data/inbox.h"

#include <QString>

#include <optional>

namespace lg {

// The page shared text goes to: Translate, index 2 in the shell.
inline constexpr int kSharedTextPage = 2;

// The decoded value of the first "text" query parameter, as a browser encodes forms ("+" is a space,
// %2B a plus), or none when the link has no such parameter.
[[nodiscard]] std::optional<QString> linkText(const QString& link);

// Puts the link's trimmed text into `box` and asks for the Translate page. Returns whether it did:
// a link without text, or with only blanks, changes nothing.
bool handleLink(const QString& link, Inbox& box);

} // namespace lg
