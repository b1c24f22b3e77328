#pragma once
// The device token that links this installation to an account. Kept in the secure store, with a
// file fallback when that store is unavailable; one copy is held in memory after the first read.

#include <QCoroTask>
#include <QString>
#include <optional>

namespace lg {

class SecureStore;
class Storage;

class TokenStore {
public:
    TokenStore(Storage& storage, SecureStore& secure);

    QCoro::Task<std::optional<QString>> deviceToken();
    QCoro::Task<> setDeviceToken(QString token);
    QCoro::Task<> clearDeviceToken();

    static constexpr auto kKey = "device_token";
    static constexpr auto kFile = "lg_token.json";

private:
    Storage& m_storage;
    SecureStore& m_secure;
    std::optional<QString> m_token;
    bool m_known = false; // the memory copy (even none) is authoritative
};

} // namespace lg
