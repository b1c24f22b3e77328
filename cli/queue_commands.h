#pragma once
// `lingrove-cli pair`, `answer` and `sync`: the window's own answer queue, device token and storage
// from a terminal, for people who script their study.

#include <QStringList>

namespace lg::cli {

inline constexpr int kExitFailed = 1;    // refused, not delivered and not saved, or answers still wait
inline constexpr int kExitNotLinked = 3; // no device token, or the service says the device is not linked

// args: what follows the command name. Returns the exit status.
int pair(const QStringList& args);
int answer(const QStringList& args);
int sync(const QStringList& args);

} // namespace lg::cli
