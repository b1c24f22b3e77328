#pragma once
// `lingrove-cli lookup` and `lingrove-cli examples`: the offline dictionary from a terminal, with
// the program's own search over the installed packs.

#include <QStringList>

namespace lg::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnreadable = 1; // a pack is there but cannot be read
inline constexpr int kExitUsage = 2;

// args: what follows the command name. Returns the exit status.
int lookup(const QStringList& args);
int examples(const QStringList& args);

} // namespace lg::cli
