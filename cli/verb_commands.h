#pragma once
// `lingrove-cli conjugate`: the service's conjugation engine from a terminal, for scripts.

#include <QStringList>

namespace lg::cli {

// args: what follows the command name. Returns the exit status.
int conjugate(const QStringList& args);

} // namespace lg::cli
