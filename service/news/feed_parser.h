#pragma once
// RSS 2.0 (and 1.0) and Atom documents read into plain items. Feeds come from anywhere, so the
// reader takes whatever it is given: malformed XML, HTML inside descriptions, entities XML does
// not know. It never throws; a document it cannot read whole says so in `error`.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

namespace lg::service {

struct FeedItem {
    QString guid;  // the item's guid or id; the link or title when it has none
    QString title; // plain text
    QString link;  // absolute http(s) address, or empty
    QString text;  // description, summary or content as plain text
    QString category;
    QDateTime date; // invalid when the feed gives none that can be read
};

struct Feed {
    QString title;
    QString link;
    QList<FeedItem> items; // the items read whole, in document order
    QString error;         // empty when the document is a feed read to its end
    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// `base` resolves relative links (the address the document came from).
[[nodiscard]] Feed parseFeed(const QByteArray& document, const QUrl& base = {});

// Markup removed, character references and the common HTML entities decoded, runs of white
// space made one space.
[[nodiscard]] QString plainText(const QString& html);

} // namespace lg::service
