#pragma once
// One request to a running service, waited for: what the integration tests send and read.

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrl>

namespace lg::test {

struct ServiceReply {
    int status = 0; // 0 when no answer came
    QJsonObject json;
};

// The path goes out exactly as written, percent escapes and all; a token goes in the device
// header when given.
inline ServiceReply callService(const QString& base, const QByteArray& method, const QByteArray& path,
                                const QByteArray& token = {}, const QByteArray& body = {}, int waitMs = 20000) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl::fromEncoded(base.toUtf8() + path));
    if (!token.isEmpty()) request.setRawHeader("x-device-token", token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    if (!reply->isFinished()) QSignalSpy(reply, &QNetworkReply::finished).wait(waitMs);
    ServiceReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     QJsonDocument::fromJson(reply->readAll()).object()};
    reply->deleteLater();
    return out;
}

} // namespace lg::test
