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
    tx.commit();
    return token;
}

std::optional<QString> ServiceContext::addDevice(const QString& accountId) {
    if (!db.scalar(QStringLiteral("SELECT id FROM accounts WHERE id = ?"), {accountId}))
        return std::nullopt;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db.exec(QStringLiteral("INSERT INTO devices (token_hash, account_id, created_at) VALUES (?, ?, ?)"),
            {hashToken(token), accountId, nowText()});
    return token;
}

void ServiceContext::deleteAccount(const QString& accountId) {
    Transaction tx(db);
    // Explicit deletes rather than relying on cascades, so both engines behave the same.
    for (const char* sql : {"DELETE FROM answers WHERE account_id = ?", "DELETE FROM coach_scenes WHERE account_id = ?",
                            "DELETE FROM schedule WHERE account_id = ?", "DELETE FROM cards WHERE owner = ?",
                            "DELETE FROM devices WHERE account_id = ?", "DELETE FROM accounts WHERE id = ?"})
        db.exec(QString::fromLatin1(sql), {accountId});
    tx.commit();
}

bool ServiceContext::takeQuota(const Device& device, const QString& kind) {
    if (config.dailyQuota <= 0) return false;
    const QString day = now().toUTC().date().toString(Qt::ISODate);
    // One statement, so two requests at once cannot both take the last use.
    const auto taken = db.exec(
        QStringLiteral("INSERT INTO quota (device_hash, day, kind, used) VALUES (?, ?, ?, 1) ON CONFLICT "
                       "(device_hash, day, kind) DO UPDATE SET used = quota.used + 1 WHERE quota.used < ?"),
        {device.tokenHash, day, kind, config.dailyQuota});
    return taken.rowsAffected() > 0;
}

std::optional<QJsonObject> jsonBody(const HttpRequest& request) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace lg::service
