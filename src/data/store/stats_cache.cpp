#include "data/store/stats_cache.h"

#include "data/store/storage.h"

#include <QFile>

namespace lg {

void StatsCache::cacheStats(const QJsonObject& stats) {
    m_storage._writeJson(QString::fromLatin1(kFile), stats);
}

void StatsCache::forget() {
    if (const auto path = m_storage._file(QString::fromLatin1(kFile))) QFile::remove(*path);
}

std::optional<QJsonObject> StatsCache::cachedStats() {
    const auto stored = m_storage._readJson(QString::fromLatin1(kFile));
    if (!stored || !stored->isObject())
        return std::nullopt;
    return stored->toObject();
}

} // namespace lg
