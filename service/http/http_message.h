#pragma once
// Requests and responses of the service's small HTTP/1.1 server.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace lg::service {

struct HttpRequest {
    QByteArray method;
    QString path;     // decoded path without the query
    QByteArray rawPath; // as sent, still percent-encoded
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QHostAddress peer;

    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    [[nodiscard]] QString queryValue(const QString& key) const {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
    [[nodiscard]] bool hasQuery(const QString& key) const { return query.hasQueryItem(key); }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse json(const QJsonObject& object, int status = 200);
    // {"error": message}: readable for the client, which shows it as it comes.
    static HttpResponse error(int status, const QString& message);
    static HttpResponse bytes(QByteArray body, QByteArray contentType, int status = 200);
};

QByteArray reasonPhrase(int status);

} // namespace lg::service
