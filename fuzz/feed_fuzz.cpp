// A feed as any server may send it: no crash, no hang, and what comes out is safe to use: links
// are http(s) addresses or nothing, texts carry no control characters, and the sentence rules
// give whole sentences for any text.

#include "news/feed_parser.h"
#include "news/news_text.h"

#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

bool safeLink(const QString& link) {
    return link.isEmpty() || link.startsWith(u"http://") || link.startsWith(u"https://");
}

bool plain(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    const lg::service::Feed feed = lg::service::parseFeed(document, QUrl(QStringLiteral("https://feed.example/x/")));
    expect(safeLink(feed.link), "feed link is not http(s)");
    expect(plain(feed.title), "control character in the feed title");
    for (const lg::service::FeedItem& item : feed.items) {
        expect(safeLink(item.link), "item link is not http(s)");
        expect(plain(item.title) && plain(item.text), "control character in an item");
        expect(!item.title.isEmpty() || !item.text.isEmpty(), "an item with nothing in it");
        for (const QString& sentence : lg::service::splitSentences(item.text))
            for (const QString& form : lg::service::sentenceForms(sentence))
                expect(!form.isEmpty(), "an empty sentence form");
    }
    return 0;
}
