#include "data/api/service_url.h"

#include <QHostAddress>
#include <QUrl>

#ifndef LINGROVE_SERVICE_URL
#define LINGROVE_SERVICE_URL "https://lingrove.app"
#endif

namespace lg {

QString builtInServiceUrl() {
    return QStringLiteral(LINGROVE_SERVICE_URL);
}

bool isLocalService(const QString& serviceUrl) {
    const QString host = QUrl(serviceUrl).host();
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

std::optional<QString> normaliseServiceUrl(const QString& url) {
    QString text = url.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || parsed.hasQuery() || parsed.hasFragment())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == u"https")
        return text;
    if (scheme == u"http") {
        const QString host = parsed.host();
        if (host == u"localhost" || QHostAddress(host).isLoopback())
            return text;
    }
    return std::nullopt;
}

QString resolveServiceUrl(const QString& commandLineValue) {
    for (const QString& candidate : {commandLineValue, qEnvironmentVariable("LINGROVE_SERVICE_URL")}) {
        if (candidate.isEmpty())
            continue;
        if (const auto ok = normaliseServiceUrl(candidate))
            return *ok;
        qWarning("Ignoring service address %s: only https, or http to this machine, is accepted",
                 qPrintable(candidate));
    }
    return builtInServiceUrl();
}

QString resolveSiteUrl(const QString& commandLineValue, const QString& serviceUrl) {
    for (const QString& candidate : {commandLineValue, qEnvironmentVariable("LINGROVE_SITE_URL")}) {
        const QString text = candidate.trimmed();
        if (text.isEmpty())
            continue;
        const QUrl parsed(text, QUrl::StrictMode);
        const QString scheme = parsed.scheme().toLower();
        if (parsed.isValid() && !parsed.host().isEmpty() && (scheme == u"https" || scheme == u"http") &&
            !isLocalService(text))
            return text;
        qWarning("Ignoring site address %s: Share needs an http(s) address another machine can open",
                 qPrintable(candidate));
        return {};
    }
    if (serviceUrl.isEmpty() || isLocalService(serviceUrl))
        return {};
    return serviceUrl + QStringLiteral("/lingrove");
}

} // namespace lg
