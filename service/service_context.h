#pragma once
// What every group of endpoints shares: the database, the configuration and the account checks.

#include "db/database.h"
#include "http/http_message.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace lg::service {

struct ServiceConfig {
    QString dataDir;    // the database (by default), the speech cache
    QString contentDir; // authored decks, sentences: content/
    QString packsDir;   // built offline packs served under /packs/
    QString latestFile; // the update feed served as /dl/latest.json; none when absent
    int dailyQuota = 200; // per device and day, on each expensive endpoint
    bool warmEngines = false; // load the translator's engines and the recogniser at start-up, not at first use
    // News: the feeds read on a schedule, and the reading collection told when none has news.
    QStringList newsFeeds;
    int newsIntervalSeconds = 30 * 60;
    int newsTimeoutMs = 20000;
    QString newsDir; // the reading collection's RSS files; content/news when empty
};

struct Device {
    QString accountId;
    QString tokenHash;
};

// A fixed set of mutexes picked by a key: work on one key runs one at a time, other keys side
// by side (two keys may share a mutex, which costs only some waiting).
class KeyedLocks {
  public:
    [[nodiscard]] std::unique_lock<std::mutex> lock(const QString& key) {
        return std::unique_lock(m_mutexes[qHash(key) % m_mutexes.size()]);
    }

  private:
    std::array<std::mutex, 64> m_mutexes;
};

// One per thread that serves requests (each with its own connection); the rest is shared.
struct ServiceContext {
    Database& db;
    ServiceConfig config;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Answers by one learner to one card, taken one at a time by this process.
    std::shared_ptr<KeyedLocks> answering = std::make_shared<KeyedLocks>();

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
