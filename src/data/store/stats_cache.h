#pragma once
// The Progress page's last statistics, shown while fresh ones are on their way.

#include <QJsonObject>
#include <optional>

namespace lg {

class Storage;

class StatsCache {
public:
    explicit StatsCache(Storage& storage) : m_storage(storage) {}

    void cacheStats(const QJsonObject& stats);
    // None when nothing usable is stored.
    [[nodiscard]] std::optional<QJsonObject> cachedStats();
    // The copy belongs to the account it came from: removed when this computer is linked to
    // another, unpaired or its account deleted.
    void forget();

    static constexpr auto kFile = "lg_stats.json";

private:
    Storage& m_storage;
};

} // namespace lg
