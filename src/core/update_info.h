#pragma once
// A newer build of this desktop edition, as announced by the service's update feed.

#include <QString>

namespace lg {

struct UpdateInfo {
    QString version;
    int build = 0;
    QString url;

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// The build number of this program; a feed build above it is newer.
inline constexpr int kRunningBuild = 22;

} // namespace lg
