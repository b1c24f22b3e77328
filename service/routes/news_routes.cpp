// The day's news bulletin (/api/news), told from fresh feed items or, when too few have come in,
// from the reading collection; and the pages of the collection's items (/news/item/…). Bulletins
// are written on a thread of their own and kept in the database for the day.

#include "entry/word_forms.h"
#include "news/bulletin_writer.h"
#include "news/feed_fetcher.h"
#include "news/news_store.h"
#include "news/reading_collection.h"
#include "routes.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QThreadPool>

namespace lg::service {

namespace {

// Fresh means from the last two days; fewer fresh items than this make no bulletin of news.
constexpr qint64 kFreshSeconds = 2 * 24 * 3600;
// Checked where tryNews is set: with fewer fresh items than this, no news bulletin is attempted.
constexpr int kMinFreshItems = 3;
// A bulletin of news tells at least this much, from at least two items; otherwise the
// collection's is told.
constexpr int kMinNewsWords = 40;
// Both thresholds are checked only after the writer has run; failing either leaves the kind empty.
constexpr int kMinNewsSources = 2;

// Shared by pointer between the routes and the jobs they queue, so it lives as long as any of them
// holds it. The word forms are shared with the band, the writer draws on the band, and the
// collection is read from newsDir or, when that is empty, from contentDir/news.
struct NewsEngine {
    NewsEngine(const ServiceConfig& config, std::shared_ptr<LexiconArticles> lexicon)
        : forms(std::make_shared<WordForms>(lexicon)),
          band(config.contentDir + QStringLiteral("/frequency/pt.txt"), lexicon, forms), writer(band),
          collection(config.newsDir.isEmpty() ? config.contentDir + QStringLiteral("/news") : config.newsDir) {
        // One bulletin at a time: the next request for it finds it in the database.
        threads.setMaxThreadCount(1);
        // A negative expiry keeps the single thread alive between requests instead of letting it
        // end while idle.
        threads.setExpiryTimeout(-1);
    }
    std::shared_ptr<WordForms> forms;
    WordBand band;
    BulletinWriter writer;
    ReadingCollection collection;
    QThreadPool threads;
    // Read when tryNews is decided and written only in the job queued back to the server. The key
    // holds the item ids, so a newly arrived item makes a new key and news is tried again.
    QSet<QString> newsTried; // day, level, language and fresh items that made no bulletin of news
};

// Items without a link point to kPagePrefix plus the id, which the page route at the end of this
// file serves.
QJsonObject bulletinBody(const QString& day, const Level& level, const QString& kind, const Written& written) {
    QJsonArray words, sources;
    for (const auto& [pt, gloss] : written.words)
        words.append(QJsonObject{{QStringLiteral("pt"), pt}, {QStringLiteral("gloss"), gloss}});
    for (const NewsItem& item : written.sources)
        sources.append(QJsonObject{
            {QStringLiteral("title"), item.title},
            {QStringLiteral("link"), item.link.isEmpty() ? QString(ReadingCollection::kPagePrefix) + item.id : item.link},
            {QStringLiteral("feed"), item.feedTitle}});
    return {{QStringLiteral("day"), day},    {QStringLiteral("level"), level.code}, {QStringLiteral("text"), written.text},
            {QStringLiteral("kind"), kind},  {QStringLiteral("words"), words},      {QStringLiteral("sources"), sources}};
}

QString triedKey(const QString& day, const Level& level, const QString& language, const QList<NewsItem>& fresh) {
    QStringList ids;
    for (const NewsItem& item : fresh) ids.append(item.id);
    // Example: "<day>|b1|en|id1,id2,id3", with the ids in the order freshItems returned them.
    return day + u'|' + level.code + u'|' + language + u'|' + ids.join(u',');
}

HttpResponse itemPage(const NewsItem& item) {
    const QString title = item.title.toHtmlEscaped();
    // The title, text and feed name are all HTML-escaped before they enter the template; %1 fills
    // both the title tag and the heading.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                  "<title>%1</title><style>body{font-family:sans-serif;max-width:38em;margin:2em "
                                  "auto;padding:0 1em;line-height:1.55;color:#222}small{color:#666}</style></head>"
                                  "<body><h1>%1</h1>\n<p>%2</p>\n<p><small>%3</small></p></body></html>\n")
                       .arg(title, item.text.toHtmlEscaped(), item.feedTitle.toHtmlEscaped());
    HttpResponse response = HttpResponse::bytes(html.toUtf8(), "text/html; charset=utf-8");
    // The page is text and a style: nothing in it may run or load anything.
    response.headers.append(qMakePair(QByteArray("Content-Security-Policy"), QByteArray("default-src 'none'; style-src 'unsafe-inline'")));
    // nosniff stops a browser from treating the bytes as any type other than the one declared.
    response.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    return response;
}

} // namespace

void registerNewsRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    auto engine = std::make_shared<NewsEngine>(ctx.config, std::move(lexicon));
    // Because the pool runs one job at a time, a bulletin request that arrives during this warm-up
    // waits behind it.
    if (ctx.config.warmEngines) engine->threads.start([engine] { engine->forms->load(); });
    auto* fetcher = new FeedFetcher(ctx, ctx.config.newsFeeds, ctx.config.newsIntervalSeconds,
                                    ctx.config.newsTimeoutMs, &server);
    fetcher->start();

    server.routeAsync("GET", QStringLiteral("/api/news"), [&ctx, &server, engine](const HttpRequest& request,
                                                                                   HttpServer::Respond respond) {
        const QString code = request.queryValue(QStringLiteral("level"));
        // A missing level means b1; an unknown code is refused with 400 before the database is
        // touched.
        const auto level = levelFor(code.isEmpty() ? QStringLiteral("b1") : code);
        if (!level) return respond(HttpResponse::error(400, QStringLiteral("\"level\" must be one of: a2, b1, b2")));
        const QString language = request.queryValue(QStringLiteral("ui")) == u"ru" ? QStringLiteral("ru")
                                                                                   : QStringLiteral("en");
        const QDateTime now = ctx.now().toUTC();
        // The day is the UTC date, so bulletins change at UTC midnight.
        const QString day = now.date().toString(Qt::ISODate);
        std::optional<CachedBulletin> cached;
        QList<NewsItem> fresh;
        try {
            NewsStore store(ctx.db);
            cached = store.bulletin(day, level->code, language);
            // A stored "news" bulletin is final for the day. A stored "collection" bulletin may
            // still be replaced if enough fresh items arrive.
            if (cached && cached->kind == u"news") return respond(HttpResponse::json(cached->body));
            if (!ctx.config.newsFeeds.isEmpty())
                fresh = store.freshItems(ctx.config.newsFeeds, now.addSecs(-kFreshSeconds));
        } catch (...) {
            return respond(HttpServer::failure(request));
        }
        // Example: with four fresh items whose key is not yet in newsTried, news is tried. With
        // the same four items after a failed attempt, it is not.
        const bool tryNews =
            fresh.size() >= kMinFreshItems && !engine->newsTried.contains(triedKey(day, *level, language, fresh));
        // A cached collection bulletin with no news to try is answered at once, without the
        // thread.
        if (cached && !tryNews) return respond(HttpResponse::json(cached->body));
        // With no cache, no news to try and an empty collection, there is nothing to write from.
        if (!tryNews && engine->collection.items().isEmpty())
            return respond(HttpResponse::error(503, QStringLiteral("There is no news to tell today.")));

        // ctx and server are captured by reference, so both must outlive every queued job.
        engine->threads.start([&ctx, &server, engine, request, respond, level = *level, language, day, fresh, tryNews,
                               cached] {
            QString kind;
            Written written;
            try {
                if (tryNews) {
                    written = engine->writer.write(fresh, level, QString(), language);
                    if (written.runningWords >= kMinNewsWords && written.sources.size() >= kMinNewsSources)
                        kind = QStringLiteral("news");
                }
                // When a news attempt fails but a collection bulletin is cached, nothing more is
                // written and the kind stays empty.
                if (kind.isEmpty() && !cached) {
                    written = engine->writer.write(engine->collection.forDay(day, level.code), level,
                                                   collectionOpening(), language);
                    kind = QStringLiteral("collection");
                }
            } catch (const std::exception& e) {
                qWarning("news: %s", e.what());
                // After a writer fault, nothing is stored and the key is not marked as tried, so a
                // later request tries again.
                return respond(HttpResponse::error(500, QStringLiteral("internal error")));
            }
            const QJsonObject body = kind.isEmpty() ? QJsonObject() : bulletinBody(day, level, kind, written);
            // The database belongs to the HTTP thread: the bulletin is stored and answered there.
            QMetaObject::invokeMethod(&server, [&ctx, engine, request, respond, level, language, day, fresh, kind,
                                                body, cached] {
                try {
                    NewsStore store(ctx.db);
                    // Recording the key keeps the same fresh set from being written again today.
                    if (kind.isEmpty()) engine->newsTried.insert(triedKey(day, level, language, fresh));
                    else store.storeBulletin(day, level.code, language, {kind, body}, ctx.now());
                    // What the database keeps is the answer, so that every process tells the same.
                    const auto stored = store.bulletin(day, level.code, language);
                    // The answer falls back from the stored bulletin, to the body just written, to
                    // the cached body. An empty kind arises only when a bulletin was cached, since
                    // otherwise the collection branch sets the kind.
                    respond(HttpResponse::json(stored ? stored->body : !body.isEmpty() ? body : cached->body));
                } catch (...) {
                    respond(HttpServer::failure(request));
                }
            }, Qt::QueuedConnection);
        });
    });

    server.route("GET", QString(ReadingCollection::kPagePrefix), [&ctx, engine](const HttpRequest& request) {
        // Only exactly 16 lowercase hex digits pass; anything else answers 404 before any lookup.
        static const QRegularExpression idPattern(QStringLiteral("^[0-9a-f]{16}$"));
        const QString id = request.path.mid(ReadingCollection::kPagePrefix.size());
        const auto notFound = [] { return HttpResponse::error(404, QStringLiteral("no such item")); };
        if (!idPattern.match(id).hasMatch()) return notFound();
        // The collection is searched first, then the items kept in the database.
        if (const NewsItem* item = engine->collection.item(id)) return itemPage(*item);
        const auto stored = NewsStore(ctx.db).item(id);
        return stored ? itemPage(*stored) : notFound();
    });
}

} // namespace lg::service
