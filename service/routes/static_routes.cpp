// Files served as they are: the offline packs, the update feed and the program's own pages (the
// ones its Website, Privacy and features links open).

#include "http/safe_path.h"
#include "routes.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lgStatic, "lingrove.service.static")

namespace lg::service {

namespace {

constexpr QLatin1String kPacksPrefix("/packs/");
// The packs lingrove-packs builds; nothing else in the directory is published.
const QStringList kPacks{QStringLiteral("pt.json.gz"), QStringLiteral("en.json.gz"), QStringLiteral("examples.json.gz"),
                         QStringLiteral("ru_forms.json.gz")};

// The program's pages, from content/site: each address, its file and its type.
struct SiteFile {
    const char* address;
    const char* name;
    const char* type;
};
const SiteFile kSiteFiles[] = {
    {"/lingrove", "index.html", "text/html; charset=utf-8"},
    {"/lingrove/privacy", "privacy.html", "text/html; charset=utf-8"},
    {"/lingrove/features/", "features.html", "text/html; charset=utf-8"},
    {"/lingrove/features", "features.html", "text/html; charset=utf-8"},
    {"/lingrove/site.css", "site.css", "text/css; charset=utf-8"},
};

} // namespace

void registerStaticRoutes(Endpoints& endpoints) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    server.route("GET", QString(kPacksPrefix), [&ctx](const HttpRequest& request) {
        const QString name = request.path.mid(kPacksPrefix.size());
        const auto notFound = [] { return HttpResponse::error(404, QStringLiteral("no such pack")); };
        if (!kPacks.contains(name))
            return notFound();
        const auto path = fileInside(ctx.config.packsDir, name);
        QFile file(path.value_or(QString()));
        if (!path || !file.open(QIODevice::ReadOnly))
            return notFound();
        return HttpResponse::bytes(file.readAll(), "application/gzip");
    });

    // Each page at its own address only, not the paths below it. Read at every request, so an
    // edited page shows without a restart.
    for (const SiteFile& site : kSiteFiles) {
        server.routeExact("GET", QString::fromLatin1(site.address),
                          [&ctx, name = QString::fromLatin1(site.name), type = site.type](const HttpRequest&) {
                              QFile file(ctx.config.contentDir + QStringLiteral("/site/") + name);
                              if (!file.open(QIODevice::ReadOnly))
                                  return HttpResponse::error(404, QStringLiteral("no such page"));
                              return HttpResponse::bytes(file.readAll(), type);
                          });
    }

    // Read at every request so a new edition is published by replacing the file, without a restart.
    server.route("GET", QStringLiteral("/dl/latest.json"), [&ctx](const HttpRequest&) {
        QFile file(ctx.config.latestFile);
        if (!file.open(QIODevice::ReadOnly))
            return HttpResponse::error(404, QStringLiteral("no update feed"));
        const QByteArray feed = file.readAll();
        if (!QJsonDocument::fromJson(feed).isObject()) {
            // A broken feed must not reach the program as an edition; it sees no update instead.
            qCWarning(lgStatic) << "the update feed" << ctx.config.latestFile << "is not a JSON object";
            return HttpResponse::error(404, QStringLiteral("no update feed"));
        }
        return HttpResponse::bytes(feed, "application/json");
    });
}

} // namespace lg::service
