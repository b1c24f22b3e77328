#include "feed_parser.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <optional>

namespace lg::service {

namespace {

// The HTML entities feeds use outside XML's five; anything else is dropped rather than failing
// the whole document.
const QHash<QString, char32_t>& htmlEntities() {
    static const QHash<QString, char32_t> table{
        {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
        {"nbsp", 0xA0},     {"shy", 0xAD},      {"copy", 0xA9},     {"reg", 0xAE},      {"deg", 0xB0},
        {"laquo", 0xAB},    {"raquo", 0xBB},    {"ordf", 0xAA},     {"ordm", 0xBA},     {"middot", 0xB7},
        {"euro", 0x20AC},   {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},  {"lsquo", 0x2018},
        {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bull", 0x2022},   {"iexcl", 0xA1},
        {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Atilde", 0xC3},
        {"Ccedil", 0xC7},   {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},    {"Iacute", 0xCD},
        {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Uacute", 0xDA},   {"Uuml", 0xDC},
        {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},    {"atilde", 0xE3},   {"ccedil", 0xE7},
        {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"iacute", 0xED},   {"ntilde", 0xF1},
        {"oacute", 0xF3},   {"ocirc", 0xF4},    {"otilde", 0xF5},   {"uacute", 0xFA},   {"uuml", 0xFC},
        {"auml", 0xE4},     {"ouml", 0xF6},     {"szlig", 0xDF},    {"times", 0xD7},    {"frac12", 0xBD},
    };
    return table;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// XML knows five named entities; a feed that uses HTML's (&nbsp;) or a bare "&" would stop the
// reader at the first one. They become character references, or "&amp;", before reading.
QByteArray mendEntities(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size() + 64);
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in[i];
        if (c != '&') {
            out.append(c);
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && in[j] == '#') {
            ++j;
            const bool hex = j < n && (in[j] == 'x' || in[j] == 'X');
            if (hex) ++j;
            const qsizetype digits = j;
            while (j < n && j - digits < 8 && (hex ? isxdigit(uchar(in[j])) : isdigit(uchar(in[j])))) ++j;
            if (j > digits && j < n && in[j] == ';') {
                bool ok = false;
                const uint code = in.mid(digits, j - digits).toUInt(&ok, hex ? 16 : 10);
                // Only characters XML allows; a reference to anything else would stop the reader.
                const bool allowed = ok && (code == 0x9 || code == 0xA || code == 0xD ||
                                            (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                                            (code >= 0x10000 && code <= 0x10FFFF));
                if (allowed) out.append(in.mid(i, j - i + 1));
                i = j;
                continue;
            }
            out.append("&amp;");
            continue;
        }
        while (j < n && j - i <= 10 && isNameChar(in[j])) ++j;
        if (j > i + 1 && j < n && in[j] == ';') {
            const QString name = QString::fromLatin1(in.mid(i + 1, j - i - 1));
            static const QStringList xmlOwn{"amp", "lt", "gt", "quot", "apos"};
            if (xmlOwn.contains(name))
                out.append(in.mid(i, j - i + 1));
            else if (const auto it = htmlEntities().find(name); it != htmlEntities().end())
                out.append("&#" + QByteArray::number(uint(*it)) + ';');
            i = j;
            continue;
        }
        out.append("&amp;");
    }
    return out;
}

QString decodeEntities(const QString& s) {
    if (!s.contains(u'&')) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out.append(s[i]);
            continue;
        }
        const qsizetype semi = s.indexOf(u';', i + 1);
        if (semi < 0 || semi - i > 12) {
            out.append(s[i]);
            continue;
        }
        const QString name = s.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint value = name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                            : name.mid(1).toUInt(&ok, 10);
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) code = value;
        } else if (const auto it = htmlEntities().find(name); it != htmlEntities().end()) {
            code = *it;
        }
        if (code == 0) {
            out.append(s[i]);
            continue;
        }
        out.append(QString::fromUcs4(&code, 1));
        i = semi;
    }
    return out;
}

// Inline elements join their text to the words around them; the others separate.
bool isInline(const QString& tag) {
    static const QStringList inlineTags{"a", "b", "i", "em", "strong", "span", "u", "small", "abbr", "sup", "sub",
                                        "font", "mark", "cite", "q", "s"};
    return inlineTags.contains(tag);
}

QDateTime parseDate(QString s) {
    s = s.simplified();
    if (s.isEmpty()) return {};
    QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (!iso.isValid()) iso = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (iso.isValid()) return iso.toUTC();
    static const QList<std::pair<QString, QString>> zones{
        {"GMT", "+0000"}, {"UTC", "+0000"}, {"UT", "+0000"}, {"Z", "+0000"},    {"WET", "+0000"},
        {"WEST", "+0100"}, {"EST", "-0500"}, {"EDT", "-0400"}, {"CST", "-0600"}, {"CDT", "-0500"},
        {"MST", "-0700"}, {"MDT", "-0600"}, {"PST", "-0800"}, {"PDT", "-0700"}};
    const qsizetype space = s.lastIndexOf(u' ');
    if (space > 0) {
        const QString zone = s.mid(space + 1);
        for (const auto& [name, offset] : zones)
            if (zone.compare(name, Qt::CaseInsensitive) == 0) s = s.left(space + 1) + offset;
    }
    const QDateTime rfc = QDateTime::fromString(s, Qt::RFC2822Date);
    return rfc.isValid() ? rfc.toUTC() : QDateTime();
}

QString webLink(const QString& raw, const QUrl& base) {
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty()) return {};
    QUrl url(trimmed);
    if (url.isRelative() && base.isValid()) url = base.resolved(url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return {};
    return url.toString(QUrl::FullyEncoded);
}

struct ItemDraft {
    FeedItem item;
    QString summary, content, published, updated;
    QString linkText;
};

} // namespace

QString plainText(const QString& html) {
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = html[i];
        if (c != u'<' || i + 1 >= n) {
            out.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
            continue;
        }
        const QChar next = html[i + 1];
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0 || !(next.isLetter() || next == u'/' || next == u'!' || next == u'?')) {
            out.append(c);
            continue;
        }
        QString tag;
        for (qsizetype j = i + 1 + (next == u'/' ? 1 : 0); j < close && html[j].isLetterOrNumber(); ++j)
            tag.append(html[j].toLower());
        if (next != u'/' && (tag == u"script" || tag == u"style")) {
            // Their content is code, not text.
            const qsizetype end = html.indexOf(QStringLiteral("</") + tag, close, Qt::CaseInsensitive);
            const qsizetype endClose = end < 0 ? -1 : html.indexOf(u'>', end);
            i = endClose < 0 ? n : endClose;
            out.append(u' ');
            continue;
        }
        if (!isInline(tag)) out.append(u' ');
        i = close;
    }
    // Entities may spell control characters too (&#1;, &#x85;): those become spaces after decoding.
    QString decoded = decodeEntities(out);
    for (QChar& c : decoded)
        if (c.category() == QChar::Other_Control) c = u' ';
    return decoded.simplified();
}

Feed parseFeed(const QByteArray& document, const QUrl& base) {
    Feed feed;
    QXmlStreamReader xml(mendEntities(document));
    QStringList stack; // the open elements, by qualified name
    std::optional<ItemDraft> draft;
    bool sawRoot = false;

    const auto finish = [&] {
        ItemDraft& d = *draft;
        FeedItem& item = d.item;
        item.title = plainText(item.title);
        item.text = plainText(!d.summary.trimmed().isEmpty() ? d.summary : d.content);
        if (item.link.isEmpty()) item.link = webLink(d.linkText, base);
        item.category = plainText(item.category);
        const QDateTime published = parseDate(d.published);
        item.date = published.isValid() ? published : parseDate(d.updated);
        item.guid = item.guid.trimmed();
        if (item.guid.isEmpty()) item.guid = !item.link.isEmpty() ? item.link : item.title;
        if (!item.title.isEmpty() || !item.text.isEmpty()) feed.items.append(item);
        draft.reset();
    };

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.qualifiedName().toString();
            if (draft && (name == u"item" || name == u"entry") && !stack.isEmpty() && stack.last() == name)
                finish();
            if (!stack.isEmpty()) stack.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.qualifiedName().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (stack.isEmpty()) {
            sawRoot = name == u"rss" || name == u"feed" || name == u"rdf:RDF" || name == u"RDF";
            if (!sawRoot) {
                feed.error = QStringLiteral("not an RSS or Atom document");
                return feed;
            }
        }
        if (!draft && (name == u"item" || name == u"entry")) {
            draft.emplace();
            stack.append(name);
            continue;
        }
        const QString parent = stack.isEmpty() ? QString() : stack.last();
        if (draft) {
            ItemDraft& d = *draft;
            if (name == u"link") {
                const QString rel = attributes.value(QLatin1String("rel")).toString();
                if (attributes.hasAttribute(QLatin1String("href"))) {
                    if ((rel.isEmpty() || rel == u"alternate") && d.item.link.isEmpty())
                        d.item.link = webLink(attributes.value(QLatin1String("href")).toString(), base);
                    xml.skipCurrentElement();
                } else {
                    d.linkText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                }
                continue;
            }
            if (name == u"category" && attributes.hasAttribute(QLatin1String("term"))) {
                if (d.item.category.isEmpty())
                    d.item.category = attributes.value(attributes.hasAttribute(QLatin1String("label")) ? QLatin1String("label") : QLatin1String("term")).toString();
                xml.skipCurrentElement();
                continue;
            }
            QString* field = nullptr;
            if (name == u"title") field = &d.item.title;
            else if (name == u"guid" || name == u"id") field = &d.item.guid;
            else if (name == u"description" || name == u"summary") field = &d.summary;
            else if (name == u"content:encoded" || name == u"content") field = &d.content;
            else if (name == u"pubDate" || name == u"published" || name == u"dc:date") field = &d.published;
            else if (name == u"updated") field = &d.updated;
            else if (name == u"category") field = &d.item.category;
            if (field) {
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (field->isEmpty()) *field = text;
                continue;
            }
            stack.append(name);
            continue;
        }
        // The feed's own title and link, not those of its image or of a nested element.
        const bool feedLevel = parent == u"channel" || parent == u"feed";
        if (feedLevel && name == u"title" && feed.title.isEmpty()) {
            feed.title = plainText(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            continue;
        }
        if (feedLevel && name == u"link") {
            const QString rel = attributes.value(QLatin1String("rel")).toString();
            if (attributes.hasAttribute(QLatin1String("href"))) {
                if ((rel.isEmpty() || rel == u"alternate") && feed.link.isEmpty())
                    feed.link = webLink(attributes.value(QLatin1String("href")).toString(), base);
                xml.skipCurrentElement();
            } else {
                const QString link = webLink(xml.readElementText(QXmlStreamReader::IncludeChildElements), base);
                if (feed.link.isEmpty()) feed.link = link;
            }
            continue;
        }
        stack.append(name);
    }
    if (xml.hasError())
        feed.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    else if (!sawRoot)
        feed.error = QStringLiteral("empty document");
    return feed;
}

} // namespace lg::service
