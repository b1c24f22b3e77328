#pragma once
// Debug lines of the offline packs (failures that are swallowed: seeding, scanning, reading).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lgOffline)
