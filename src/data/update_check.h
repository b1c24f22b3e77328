#pragma once
// Once per start: asks the service whether a newer build of this edition exists and, if so,
// publishes it for the Settings page. Never blocks, never interrupts, never reports its own failures.

#include "core/update_info.h"

#include <QCoroTask>
#include <QJsonObject>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace lg {

class Notifiers;

// The feed's member for this edition.
inline constexpr auto kUpdateEdition = "lingrove-windows";

// The newer build the feed announces, or none. Raises std::runtime_error when the member has the
// wrong shape (a build that is not a number, a version or url that is not text).
[[nodiscard]] std::optional<UpdateInfo> readUpdateFeed(const QJsonObject& feed, int runningBuild = kRunningBuild);

QCoro::Task<> checkForUpdate(QNetworkAccessManager& nam, QString baseUrl, Notifiers& notifiers,
                             std::chrono::milliseconds limit = std::chrono::seconds(8),
                             int runningBuild = kRunningBuild);

} // namespace lg
