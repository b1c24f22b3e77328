#pragma once

#include <QStringList>

namespace lg::service {

// Parses the command line and runs the server or a subcommand; returns the exit status.
int runService(const QStringList& arguments);

} // namespace lg::service
