#include "service_context.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUuid>

namespace lg::service {

QString ServiceContext::hashToken(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ServiceContext::nowText() const {
    return now().toUTC().toString(Qt::ISODateWithMs);
}

std::optional<Device> ServiceContext::device(const HttpRequest& request) {
    const QString token = QString::fromUtf8(request.header("x-device-token")).trimmed();
    if (token.isEmpty() || token.size() > 200)
        return std::nullopt;
    const QString hash = hashToken(token);
    const auto account = db.scalar(QStringLiteral("SELECT account_id FROM devices WHERE token_hash = ?"), {hash});
    if (!account)
        return std::nullopt;
    return Device{account->toString(), hash};
}

QString ServiceContext::createAccount(const QString& courses) {
    const QString accountId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO accounts (id, created_at, courses) VALUES (?, ?, ?)"),
            {accountId, nowText(), courses});
    db.exec(QStringLiteral("INSERT INTO devices (token_hash, account_id, created_at) VALUES (?, ?, ?)"),
            {hashToken(token), accountId, nowText()});
    if (!tx.commit())
        return {};
    return token;
}

std::optional<QString> ServiceContext::addDevice(const QString& accountId) {
    if (!db.scalar(QStringLiteral("SELECT id FROM accounts WHERE id = ?"), {accountId}))
        return std::nullopt;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QSqlQuery q = db.exec(QStringLiteral("INSERT INTO devices (token_hash, account_id, created_at) VALUES (?, ?, ?)"),
                                {hashToken(token), accountId, nowText()});
    if (!q.isActive())
        return std::nullopt;
    return token;
}

bool ServiceContext::deleteAccount(const QString& accountId) {
    Transaction tx(db);
    // Explicit deletes rather than relying on cascades, so both engines behave the same.
    for (const char* sql : {"DELETE FROM answers WHERE account_id = ?", "DELETE FROM schedule WHERE account_id = ?",
                            "DELETE FROM cards WHERE owner = ?", "DELETE FROM devices WHERE account_id = ?",
                            "DELETE FROM accounts WHERE id = ?"}) {
        if (!db.exec(QString::fromLatin1(sql), {accountId}).isActive())
            return false;
    }
    return tx.commit();
}

bool ServiceContext::takeQuota(const Device& device, const QString& kind) {
    const QString day = now().toUTC().date().toString(Qt::ISODate);
    Transaction tx(db);
    const auto used = db.scalar(QStringLiteral("SELECT used FROM quota WHERE device_hash = ? AND day = ? AND kind = ?"),
                                {device.tokenHash, day, kind});
    const qint64 count = used ? used->toLongLong() : 0;
    if (count >= config.dailyQuota)
        return false;
    if (used)
        db.exec(QStringLiteral("UPDATE quota SET used = used + 1 WHERE device_hash = ? AND day = ? AND kind = ?"),
                {device.tokenHash, day, kind});
    else
        db.exec(QStringLiteral("INSERT INTO quota (device_hash, day, kind, used) VALUES (?, ?, ?, 1)"),
                {device.tokenHash, day, kind});
    return tx.commit();
}

std::optional<QJsonObject> jsonBody(const HttpRequest& request) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace lg::service
