#pragma once
// The start-up sequence after the toolkit is up: theme, settings, then the window.

#include "app/app_options.h"

class QApplication;

namespace lg {

// Runs the program until its window closes (or the screenshot is saved); returns the exit code.
int runProgram(QApplication& app, const AppOptions& options);

} // namespace lg
