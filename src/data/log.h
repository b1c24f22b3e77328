#pragma once
// Debug categories: one line per swallowed failure, for developers. Never a token in a line.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lgApi)
Q_DECLARE_LOGGING_CATEGORY(lgStore)
