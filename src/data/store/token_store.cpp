#include "data/store/token_store.h"

#include "data/log.h"
#include "data/store/secure_store.h"
#include "data/store/storage.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace lg {

TokenStore::TokenStore(Storage& storage, SecureStore& secure) : m_storage(storage), m_secure(secure) {}

QCoro::Task<TokenRead> TokenStore::readToken() {
    // Once set or cleared in this process, memory is authoritative (a keychain that failed to
    // delete must not bring a cleared token back before the next start).
    // Returned as copies: QCoro moves from any non-const lvalue given to co_return.
    if (m_known)
        co_return TokenRead{m_token, false};
    const SecureStore::ReadResult stored = co_await m_secure.read(QString::fromLatin1(kKey));
    if (m_known) // set or cleared while the keychain was answering
        co_return TokenRead{m_token, false};
    TokenRead read;
    if (stored.status == SecureStore::ReadResult::Status::found && !stored.value.isEmpty())
        read.token = stored.value;
    bool inKeychain = false; // the token was last stored in the keychain
    if (!read.token) {
        const auto fallback = m_storage._readJson(QString::fromLatin1(kFile));
        if (fallback && fallback->isObject()) {
            const QJsonObject object = fallback->toObject();
            const QJsonValue value = object.value(u"token");
            if (value.isString() && !value.toString().isEmpty())
                read.token = value.toString();
            inKeychain = object.value(u"keychain").toBool(false);
        }
    }
    // A keychain that did not answer, or that failed while it holds our token, cannot tell us
    // that there is none.
    if (!read.token && stored.status == SecureStore::ReadResult::Status::failed && (stored.timedOut || inKeychain)) {
        qCDebug(lgStore).noquote() << "device token unknown for now: " + stored.error;
        read.unknown = true;
    }
    m_unknown = read.unknown;
    // No token is not remembered: the next call looks again.
    if (read.token) {
        m_token = read.token;
        m_known = true;
    }
    co_return read;
}

QCoro::Task<std::optional<QString>> TokenStore::deviceToken() {
    const TokenRead read = co_await readToken();
    co_return std::optional<QString>(read.token);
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
