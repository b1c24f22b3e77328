#pragma once
// Reads the configured news feeds at start and then on a schedule, on the HTTP thread with its
// database connection. Asks with the last good answer's validators, so an unchanged feed costs a
// 304; a failure (no answer, an error status, a document too large or not a feed) is logged and
// the feed's items stay as they were.

#include "service_context.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QTimer>

class QNetworkReply;

namespace lg::service {

class FeedFetcher : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    FeedFetcher(ServiceContext& ctx, QStringList urls, int intervalSeconds, int timeoutMs, QObject* parent = nullptr);

    // Fetches every feed now and then every interval.
    void start();
    // Fetches every feed not being fetched already.
    void fetchAll();

  private:
    void fetch(const QString& url);
    void finished(QNetworkReply* reply, const QString& url);

    ServiceContext& m_ctx;
    QStringList m_urls;
    int m_timeoutMs;
    QNetworkAccessManager m_nam;
    QTimer m_timer;
    QSet<QString> m_inFlight;
};

} // namespace lg::service
