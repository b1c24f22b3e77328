#include "news_store.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace lg::service {

namespace {

constexpr int kKeepDays = 30;

QString iso(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Texts the feed may leave out are stored empty: a null QString binds as NULL.
QString notNull(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

QString headerText(const QByteArray& value) {
    return notNull(QString::fromLatin1(value));
}

} // namespace

QString NewsStore::itemId(const QString& scope, const QString& guid) {
    return QString::fromLatin1(
        QCryptographicHash::hash((scope + u'\n' + guid).toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

FeedValidators NewsStore::validators(const QString& url) {
    auto q = m_db.exec(QStringLiteral("SELECT etag, last_modified FROM news_feeds WHERE url = ?"), {url});
    if (!q.next()) return {};
    return {q.value(0).toString().toLatin1(), q.value(1).toString().toLatin1()};
}

void NewsStore::storeFeed(const QString& url, const Feed& feed, const FeedValidators& validators,
                          const QDateTime& now) {
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("INSERT INTO news_feeds (url, title, etag, last_modified, fetched_at, good_at, "
                             "last_error) VALUES (?, ?, ?, ?, ?, ?, NULL) ON CONFLICT (url) DO UPDATE SET title = "
                             "excluded.title, etag = excluded.etag, last_modified = excluded.last_modified, "
                             "fetched_at = excluded.fetched_at, good_at = excluded.good_at, last_error = NULL"),
              {url, feed.title.isEmpty() ? url : feed.title, headerText(validators.etag),
               headerText(validators.lastModified), iso(now), iso(now)});
    for (const FeedItem& item : feed.items) {
        if (item.text.isEmpty()) continue;
        // An item is as new as its date says, unless it claims to come from the future.
        const QDateTime dated = item.date.isValid() && item.date <= now ? item.date : now;
        m_db.exec(QStringLiteral("INSERT INTO news_items (feed_url, guid, id, title, link, body, dated, seen_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (feed_url, guid) DO UPDATE SET title = "
                                 "excluded.title, link = excluded.link, body = excluded.body"),
                  {url, item.guid, itemId(url, item.guid), notNull(item.title),
                   notNull(item.link.isEmpty() ? feed.link : item.link), item.text, iso(dated), iso(now)});
    }
    // Items this old are never told again.
    m_db.exec(QStringLiteral("DELETE FROM news_items WHERE feed_url = ? AND dated < ?"),
              {url, iso(now.addDays(-kKeepDays))});
    tx.commit();
}

void NewsStore::noteFetch(const QString& url, const QString& error, const QDateTime& now) {
    const QVariant errorValue = error.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(error);
    m_db.exec(QStringLiteral("INSERT INTO news_feeds (url, title, etag, last_modified, fetched_at, good_at, last_error) "
                             "VALUES (?, ?, '', '', ?, NULL, ?) ON CONFLICT (url) DO UPDATE SET fetched_at = "
                             "excluded.fetched_at, last_error = excluded.last_error"),
              {url, url, iso(now), errorValue});
}

QList<NewsItem> NewsStore::freshItems(const QStringList& feeds, const QDateTime& since) {
    QList<NewsItem> out;
    if (feeds.isEmpty()) return out;
    QStringList marks;
    QVariantList binds{iso(since)};
    for (const QString& feed : feeds) {
        marks.append(QStringLiteral("?"));
        binds.append(feed);
    }
    auto q = m_db.exec(QStringLiteral("SELECT i.id, i.title, i.link, f.title, i.body, i.dated FROM news_items i "
                                      "JOIN news_feeds f ON f.url = i.feed_url WHERE i.dated >= ? AND i.feed_url "
                                      "IN (%1) ORDER BY i.dated DESC, i.id")
                           .arg(marks.join(u',')),
                       binds);
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), q.value(5).toString()});
    return out;
}

std::optional<NewsItem> NewsStore::item(const QString& id) {
    auto q = m_db.exec(QStringLiteral("SELECT i.id, i.title, i.link, f.title, i.body, i.dated FROM news_items i "
                                      "JOIN news_feeds f ON f.url = i.feed_url WHERE i.id = ?"),
                       {id});
    if (!q.next()) return std::nullopt;
    return NewsItem{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
}

std::optional<CachedBulletin> NewsStore::bulletin(const QString& day, const QString& level, const QString& language) {
    auto q = m_db.exec(
        QStringLiteral("SELECT kind, body FROM news_bulletins WHERE day = ? AND level = ? AND language = ?"),
        {day, level, language});
    if (!q.next()) return std::nullopt;
    const QJsonObject body = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object();
    if (body.isEmpty()) return std::nullopt;
    return CachedBulletin{q.value(0).toString(), body};
}

void NewsStore::storeBulletin(const QString& day, const QString& level, const QString& language,
                              const CachedBulletin& bulletin, const QDateTime& now) {
    // One statement, so that of two processes writing at once the rule holds for both.
    m_db.exec(QStringLiteral("INSERT INTO news_bulletins (day, level, language, kind, body, made_at) VALUES (?, ?, "
                             "?, ?, ?, ?) ON CONFLICT (day, level, language) DO UPDATE SET kind = excluded.kind, "
                             "body = excluded.body, made_at = excluded.made_at WHERE news_bulletins.kind = "
                             "'collection' AND excluded.kind = 'news'"),
              {day, level, language, bulletin.kind,
               QString::fromUtf8(QJsonDocument(bulletin.body).toJson(QJsonDocument::Compact)), iso(now)});
}

} // namespace lg::service
