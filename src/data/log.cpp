#include "data/log.h"

Q_LOGGING_CATEGORY(lgApi, "lingrove.api")
Q_LOGGING_CATEGORY(lgStore, "lingrove.store")
