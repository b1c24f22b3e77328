#include "data/offline/offline_log.h"

Q_LOGGING_CATEGORY(lgOffline, "lingrove.offline")
