#pragma once
// Feed items and the day's bulletins in the database, so that every process of the service tells
// the same news on the same day. Each call throws DatabaseError when the database fails.

#include "db/database.h"
#include "news/bulletin_writer.h"
#include "news/feed_parser.h"

#include <QDateTime>
#include <QJsonObject>
#include <optional>

namespace lg::service {

struct FeedValidators {
    QByteArray etag;
    QByteArray lastModified;
};

struct CachedBulletin {
    QString kind; // "news" or "collection"
    QJsonObject body;
};

class NewsStore {
  public:
    explicit NewsStore(Database& db) : m_db(db) {}

    // What to send with the next request for the feed: the last good answer's validators.
    [[nodiscard]] FeedValidators validators(const QString& url);
    // A good answer: the feed's title and validators, and its items added or brought up to date
    // (items no longer in the feed stay; they age out of the bulletin on their own).
    void storeFeed(const QString& url, const Feed& feed, const FeedValidators& validators, const QDateTime& now);
    // The feed was asked and had nothing new (304), or failed: its items stay as they are.
    void noteFetch(const QString& url, const QString& error, const QDateTime& now);

    // The items of these feeds dated `since` or later, newest first.
    [[nodiscard]] QList<NewsItem> freshItems(const QStringList& feeds, const QDateTime& since);
    // One stored feed item by its id.
    [[nodiscard]] std::optional<NewsItem> item(const QString& id);

    [[nodiscard]] std::optional<CachedBulletin> bulletin(const QString& day, const QString& level,
                                                         const QString& language);
    // Keeps the first bulletin of the day, except that one from fresh news replaces one from the
    // reading collection.
    void storeBulletin(const QString& day, const QString& level, const QString& language,
                       const CachedBulletin& bulletin, const QDateTime& now);

    // The id of a feed item, the same in every process.
    [[nodiscard]] static QString itemId(const QString& scope, const QString& guid);

  private:
    Database& m_db;
};

} // namespace lg::service
