// Example sentences: a random handful for the sentences page, and sentences that use a word.

#include "examples/example_index.h"
#include "routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace lg::service {

namespace {

// Queries longer than this many characters, counted after trimming, are refused with 400 before
// any search runs.
constexpr int kMaxQueryLength = 200;

// The "limit" query value: the default when absent, none when it is not a number in [1, max].
std::optional<int> limitOf(const HttpRequest& request, int fallback, int max) {
    // An absent "limit" takes the route's default: for example, /api/examples/random with no limit
    // gets 20 sentences.
    if (!request.hasQuery(QStringLiteral("limit")))
        return fallback;
    bool ok = false;
    const int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
    // toInt clears ok for a non-number such as "ten" or "2.5". Values such as "0", or "51" on a
    // route whose max is 50, parse but fall outside the range, so they also give nullopt, which
    // the caller turns into a 400.
    if (!ok || limit < 1 || limit > max)
        return std::nullopt;
    return limit;
}

// The pairs keep the order the index gave them, and an empty list still answers 200 with an empty
// "examples" array.
HttpResponse examplesReply(const QList<ExamplePair>& pairs) {
    QJsonArray list;
    for (const ExamplePair& p : pairs)
        list.append(QJsonObject{{QStringLiteral("src"), p.src}, {QStringLiteral("dst"), p.dst}});
    return HttpResponse::json({{QStringLiteral("examples"), list}});
}

HttpResponse badPair() {
    // The accepted values come from ExampleIndex::pairs(), so the message always matches the check
    // the routes make.
    return HttpResponse::error(400,
                               QStringLiteral("\"pair\" must be one of: %1").arg(ExampleIndex::pairs().join(u", ")));
}

} // namespace

void registerExampleRoutes(Endpoints& endpoints) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    // Loaded once: the sentences change only with a new content release, and a restart.
    auto index = std::make_shared<const ExampleIndex>(ExampleIndex::load(ctx.config.contentDir));
    // The default applies only when "pair" is absent; a present but empty value is kept and then
    // fails the pairs() check.
    const auto pairOf = [](const HttpRequest& request) {
        return request.hasQuery(QStringLiteral("pair")) ? request.queryValue(QStringLiteral("pair"))
                                                        : QStringLiteral("pt-en");
    };

    server.route("GET", QStringLiteral("/api/examples/random"), [index, pairOf](const HttpRequest& request) {
        const QString pair = pairOf(request);
        // The pair is checked before the limit, so a request wrong in both reports only the pair.
        if (!ExampleIndex::pairs().contains(pair))
            return badPair();
        const auto limit = limitOf(request, 20, 50);
        if (!limit)
            return HttpResponse::error(400, QStringLiteral("\"limit\" must be a number from 1 to 50"));
        return examplesReply(index->random(pair, *limit));
    });

    server.route("GET", QStringLiteral("/api/examples"), [index, pairOf](const HttpRequest& request) {
        const QString pair = pairOf(request);
        if (!ExampleIndex::pairs().contains(pair))
            return badPair();
        const auto limit = limitOf(request, 3, 20);
        if (!limit)
            return HttpResponse::error(400, QStringLiteral("\"limit\" must be a number from 1 to 20"));
        const QString q = request.queryValue(QStringLiteral("q")).trimmed();
        // Because of the trim, "  gato  " searches "gato", and a query of only spaces is refused.
        if (q.isEmpty() || q.size() > kMaxQueryLength)
            return HttpResponse::error(
                400, QStringLiteral("\"q\" must hold a word or phrase of at most %1 characters").arg(kMaxQueryLength));
        return examplesReply(index->search(pair, q, *limit));
    });
}

} // namespace lg::service
