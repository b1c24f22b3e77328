#pragma once
// What every group of endpoints shares: the database, the configuration and the account checks.

#include "db/database.h"
#include "http/http_message.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace lg::service {

struct ServiceConfig {
    QString dataDir;    // the database (by default), the speech cache
    QString contentDir; // authored decks, sentences: content/
    QString packsDir;   // built offline packs served under /packs/
    QString latestFile; // the update feed served as /dl/latest.json; none when absent
    int dailyQuota = 200; // per device and day, on each expensive endpoint
};

struct Device {
    QString accountId;
    QString tokenHash;
};

struct ServiceContext {
    Database& db;
    ServiceConfig config;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    // Each of these throws DatabaseError when the database fails, so a failure is never taken
    // for an unknown token, a missing row or a spent allowance.

    // The device of the request's "x-device-token", or none for a missing or unknown token.
    std::optional<Device> device(const HttpRequest& request);
    // A new account with one device; returns the device's token (shown once, stored hashed).
    QString createAccount(const QString& courses);
    // A further device token for an existing account; none when the account does not exist.
    std::optional<QString> addDevice(const QString& accountId);
    // Removes the account with everything it owns; its tokens stop working.
    void deleteAccount(const QString& accountId);
    // Counts one use of an expensive endpoint; false once the day's allowance is spent.
    bool takeQuota(const Device& device, const QString& kind);

    [[nodiscard]] QString nowText() const;
    static QString hashToken(const QString& token);
};

// Reads the request body as a JSON object; none when it is not one.
std::optional<QJsonObject> jsonBody(const HttpRequest& request);

} // namespace lg::service
