#pragma once
// The reading collection: short factual texts about Madeira and Portugal that stay true, saved as
// RSS files. The bulletin is told from them when no fresh news has come in; the service serves
// each item as a page of its own.

#include "news/bulletin_writer.h"

#include <QHash>
#include <QList>
#include <QString>

namespace lg::service {

class ReadingCollection {
  public:
    // Reads every *.xml of the directory, in name order; a file that is not a feed is left out.
    explicit ReadingCollection(const QString& dir);

    [[nodiscard]] const QList<NewsItem>& items() const { return m_items; }
    [[nodiscard]] const NewsItem* item(const QString& id) const;
    // The items in the order a day's bulletin at a level takes them: fixed for the day, another
    // the next day.
    [[nodiscard]] QList<NewsItem> forDay(const QString& day, const QString& level) const;

    // Where the service serves an item's page.
    static constexpr QLatin1String kPagePrefix{"/news/item/"};

  private:
    QList<NewsItem> m_items;
    QHash<QString, qsizetype> m_byId;
};

} // namespace lg::service
