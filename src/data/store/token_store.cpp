#include "data/store/token_store.h"

#include "data/log.h"
#include "data/store/secure_store.h"
#include "data/store/storage.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace lg {

TokenStore::TokenStore(Storage& storage, SecureStore& secure) : m_storage(storage), m_secure(secure) {}

QCoro::Task<std::optional<QString>> TokenStore::deviceToken() {
    // Once set or cleared in this process, memory is authoritative (a keychain that failed to
    // delete must not bring a cleared token back before the next start).
    // Returned as copies: QCoro moves from any non-const lvalue given to co_return.
    if (m_known)
        co_return std::optional<QString>(m_token);
    std::optional<QString> token = co_await m_secure.read(QString::fromLatin1(kKey));
    if (m_known) // set or cleared while the keychain was answering
        co_return std::optional<QString>(m_token);
    if (!token || token->isEmpty()) {
        token.reset();
        const auto fallback = m_storage._readJson(QString::fromLatin1(kFile));
        if (fallback && fallback->isObject()) {
            const QJsonValue value = fallback->toObject().value(u"token");
            if (value.isString() && !value.toString().isEmpty())
                token = value.toString();
        }
    }
    // No token is not remembered: the next call looks again.
    if (token) {
        m_token = token;
        m_known = true;
    }
    co_return token;
}

QCoro::Task<> TokenStore::setDeviceToken(QString token) {
    const QString trimmed = token.trimmed();
    m_token = trimmed;
    m_known = true;
    const auto written = co_await m_secure.write(QString::fromLatin1(kKey), trimmed);
    if (written.ok) {
        // No readable copy of the token stays on disk.
        m_storage._writeJson(QString::fromLatin1(kFile), QJsonObject{{u"keychain"_s, true}});
    } else {
        qCDebug(lgStore).noquote() << "keychain unavailable, falling back to a file: " + written.error;
        m_storage._writeJson(QString::fromLatin1(kFile),
                             QJsonObject{{u"token"_s, trimmed}, {u"keychain"_s, false}});
    }
}

QCoro::Task<> TokenStore::clearDeviceToken() {
    m_token.reset();
    m_known = true;
    m_storage._writeJson(QString::fromLatin1(kFile), QJsonObject{});
    co_await m_secure.remove(QString::fromLatin1(kKey));
}

} // namespace lg
