/*
 * Loads the RSS files of a directory into an in-memory list with an id index, and orders that list
 * for a day and level. Ids come from NewsStore::itemId scoped by file name, and the first item
 * with a given id is kept. forDay sorts by a SHA-256 of day, level and id, so one pair always gets
 * the same order and another pair a different one.
 */
#include "reading_collection.h"

#include "news/feed_parser.h"
#include "news/news_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lgNews)

namespace lg::service {

ReadingCollection::ReadingCollection(const QString& dir) {
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const Feed feed = parseFeed(file.readAll());
        if (!feed.ok()) {
            qCWarning(lgNews).noquote() << "the reading collection's" << name << "is not a readable feed:" << feed.error;
            continue;
        }
        const QString title = feed.title.isEmpty() ? QFileInfo(name).completeBaseName() : feed.title;
        for (const FeedItem& item : feed.items) {
            // Items lacking text or title are left out.
            if (item.text.isEmpty() || item.title.isEmpty()) continue;
            const QString id = NewsStore::itemId(QStringLiteral("collection:") + name, item.guid);
            if (m_byId.contains(id)) continue;
            m_byId.insert(id, m_items.size());
            // The page path is kPagePrefix followed by the id, and the feed or file title goes
            // with each item.
            m_items.append({id, item.title, QString(kPagePrefix) + id, title, item.text, QString()});
        }
    }
}

const NewsItem* ReadingCollection::item(const QString& id) const {
    const auto it = m_byId.constFind(id);
    // A pointer into m_items, valid while the collection lives; null for an unknown id.
    return it == m_byId.constEnd() ? nullptr : &m_items[*it];
}

QList<NewsItem> ReadingCollection::forDay(const QString& day, const QString& level) const {
    QList<std::pair<QByteArray, NewsItem>> keyed;
    for (const NewsItem& item : m_items)
        keyed.append({QCryptographicHash::hash((day + u'|' + level + u'|' + item.id).toUtf8(),
                                               QCryptographicHash::Sha256),
                      item});
    // Byte-wise comparison of the hashes; the order depends only on day, level and id, not on file
    // order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<NewsItem> out;
    for (const auto& [key, item] : keyed) out.append(item);
    return out;
}

} // namespace lg::service
