#include "feed_fetcher.h"

#include "news/feed_parser.h"
#include "news/news_store.h"

#include <QLoggingCategory>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lgNews, "lingrove.service.news")

namespace lg::service {

FeedFetcher::FeedFetcher(ServiceContext& ctx, QStringList urls, int intervalSeconds, int timeoutMs, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_urls(std::move(urls)), m_timeoutMs(timeoutMs), m_nam(this), m_timer(this) {
    m_timer.setInterval(std::max(1, intervalSeconds) * 1000);
    connect(&m_timer, &QTimer::timeout, this, &FeedFetcher::fetchAll);
}

void FeedFetcher::start() {
    if (m_urls.isEmpty()) return;
    fetchAll();
    m_timer.start();
}

void FeedFetcher::fetchAll() {
    for (const QString& url : m_urls)
        if (!m_inFlight.contains(url)) fetch(url);
}

void FeedFetcher::fetch(const QString& url) {
    FeedValidators validators;
    try {
        validators = NewsStore(m_ctx.db).validators(url);
    } catch (const DatabaseError&) {
        return; // logged; the next round tries again
    }
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(m_timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("lingrove-service"));
    request.setRawHeader("Accept", "application/rss+xml, application/atom+xml, application/xml;q=0.9, text/xml;q=0.8");
    if (!validators.etag.isEmpty()) request.setRawHeader("If-None-Match", validators.etag);
    if (!validators.lastModified.isEmpty()) request.setRawHeader("If-Modified-Since", validators.lastModified);
    QNetworkReply* reply = m_nam.get(request);
    m_inFlight.insert(url);
    // A feed that goes on and on is cut off rather than held in memory.
    const auto tooLarge = [reply] {
        return reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxBytes ||
               reply->bytesAvailable() > kMaxBytes;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooLarge] {
        if (tooLarge()) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, tooLarge] {
        if (tooLarge()) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { finished(reply, url); });
}

void FeedFetcher::finished(QNetworkReply* reply, const QString& url) {
    reply->deleteLater();
    m_inFlight.remove(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QDateTime now = m_ctx.now().toUTC();
    NewsStore store(m_ctx.db);
    try {
        QString error;
        if (reply->property("tooLarge").toBool())
            error = QStringLiteral("larger than %1 bytes").arg(kMaxBytes);
        else if (status == 304) {
            store.noteFetch(url, QString(), now);
            return;
        } else if (status != 200)
            error = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        if (error.isEmpty()) {
            const Feed feed = parseFeed(reply->readAll(), reply->url());
            if (!feed.ok())
                error = QStringLiteral("not a readable feed: ") + feed.error;
            else {
                store.storeFeed(url, feed,
                                {reply->rawHeader("ETag").left(512), reply->rawHeader("Last-Modified").left(128)}, now);
                qCInfo(lgNews).noquote() << "feed" << url << "read:" << feed.items.size() << "items";
                return;
            }
        }
        qCWarning(lgNews).noquote() << "feed" << url << "failed, its items are kept:" << error;
        store.noteFetch(url, error, now);
    } catch (const DatabaseError&) {
        // Logged by the database; the items stay as they were and the next round tries again.
    }
}

} // namespace lg::service
