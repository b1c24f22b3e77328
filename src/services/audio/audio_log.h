#pragma once
// Debug lines of the sound service: one per swallowed failure.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lgAudio)
