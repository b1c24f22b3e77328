/*
 * Fetches the service's latest.json feed and, when it announces a newer build for this edition,
 * hands it to the notifiers. checkForUpdate sends one GET with a time and body-size limit, parses
 * the body as JSON and passes the object to readUpdateFeed, which reads the edition's build, url
 * and version. Transport, parse and shape failures become exceptions that end at the single catch,
 * which only logs them at debug level. A non-200 status or a document that is not an object ends
 * quietly.
 */
#include "data/update_check.h"

#include "data/api/http_exchange.h"
#include "data/log.h"
#include "data/notifiers.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

#include <stdexcept>

namespace lg {

namespace {

// Absent and null both count as no value. Any other non-string value throws, and readUpdateFeed
// passes that on to its caller.
std::optional<QString> textMember(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw std::runtime_error(std::string(key) + " is not text");
    return value.toString();
}

} // namespace

std::optional<UpdateInfo> readUpdateFeed(const QJsonObject& feed, int runningBuild) {
    const QJsonValue member = feed.value(QLatin1String(kUpdateEdition));
    if (!member.isObject()) return std::nullopt;
    const QJsonObject edition = member.toObject();
    const QJsonValue buildValue = edition.value(QLatin1String("build"));
    int build = 0;
    if (!buildValue.isUndefined() && !buildValue.isNull()) {
        if (!buildValue.isDouble()) throw std::runtime_error("build is not a number");
        build = static_cast<int>(buildValue.toDouble());
    }
    const auto url = textMember(edition, "url");
    const auto version = textMember(edition, "version");
    // A missing build stays 0, so it never beats a running build of 0 or more. For example, feed
    // build 42 against running 41 is announced, but 41 against 41 is not. A missing url or version
    // also drops the entry.
    if (build <= runningBuild || !url || !version) return std::nullopt;
    return UpdateInfo{*version, build, *url};
}

QCoro::Task<> checkForUpdate(QNetworkAccessManager& nam, QString baseUrl, Notifiers& notifiers,
                             std::chrono::milliseconds limit, int runningBuild) {
    try {
        QNetworkRequest request(QUrl(baseUrl + QLatin1String("/dl/latest.json")));
        HttpLimits limits;
        limits.limit = limit;
        limits.maxBodyBytes = 1024 * 1024; // a feed is a few lines
        const HttpOutcome outcome = co_await httpExchange(nam, request, QStringLiteral("GET"), {}, limits);
        // No reply at all is turned into an exception so that the catch below logs the failure
        // text.
        if (!outcome.replied) throw std::runtime_error(outcome.failure.toStdString());
        if (outcome.status != 200) co_return;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(outcome.body, &error);
        if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
        if (!document.isObject()) co_return;
        if (const auto update = readUpdateFeed(document.object(), runningBuild))
            notifiers.setUpdateAvailable(*update);
    } catch (const std::exception& error) {
        qCDebug(lgApi) << "update check skipped: " << error.what();
    }
}

} // namespace lg
