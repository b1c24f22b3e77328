#pragma once
// The device token that links this installation to an account. Kept in the secure store, with a
// file fallback when that store is unavailable; one copy is held in memory after the first read.

#include <QCoroTask>
#include <QString>
#include <optional>

namespace lg {

class SecureStore;
class Storage;

// What one reading of the token found. `unknown`: the keychain holds the token (or may) but did
// not give it this time; that is not "not linked", and must never lead to pairing a second
// account. The next reading asks again.
struct TokenRead {
    std::optional<QString> token;
    bool unknown = false;
};

class TokenStore {
public:
    TokenStore(Storage& storage, SecureStore& secure);

    QCoro::Task<TokenRead> readToken();
    // The token, or none when there is none or it cannot be read just now (see unknown()).
    QCoro::Task<std::optional<QString>> deviceToken();
    QCoro::Task<> setDeviceToken(QString token);
    QCoro::Task<> clearDeviceToken();

    // The last reading could not tell whether there is a token (and none is held in memory).
    [[nodiscard]] bool unknown() const { return !m_known && m_unknown; }

    static constexpr auto kKey = "device_token";
    static constexpr auto kFile = "lg_token.json";

private:
    Storage& m_storage;
    SecureStore& m_secure;
    std::optional<QString> m_token;
    bool m_known = false; // the memory copy (even none) is authoritative
    bool m_unknown = false;
};

} // namespace lg
