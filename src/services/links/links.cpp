#include "services/links/links.h"

#include <QUrl>

namespace lg {

namespace {

// Form decoding: "+" is a space, then percent escapes (a literal plus arrives as %2B).
QString decodeFormComponent(QByteArray encoded) {
    encoded.replace('+', ' ');
    return QUrl::fromPercentEncoding(encoded);
}

// The query exactly as it was encoded, so "+" and %2B stay distinguishable.
QByteArray encodedQuery(const QString& link) {
    const QUrl url(link, QUrl::TolerantMode);
    if (url.isValid()) return url.query(QUrl::FullyEncoded).toUtf8();
    // Something QUrl refuses outright may still carry a usable query.
    const qsizetype start = link.indexOf(u'?');
    if (start < 0) return {};
    const qsizetype end = link.indexOf(u'#', start);
    return link.mid(start + 1, end < 0 ? -1 : end - start - 1).toUtf8();
}

} // namespace

std::optional<QString> linkText(const QString& link) {
    const QByteArray query = encodedQuery(link);
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        if (decodeFormComponent(key) != u"text") continue;
        return eq < 0 ? QString() : decodeFormComponent(pair.mid(eq + 1));
    }
    return std::nullopt;
}

bool handleLink(const QString& link, Inbox& box) {
    const QString text = linkText(link).value_or(QString()).trimmed();
    if (text.isEmpty()) return false;
    box.setSharedText(text);
    box.setTabRequest(kSharedTextPage);
    return true;
}

} // namespace lg
