#include "routes.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace lg::service {

HttpServer::Handler authed(ServiceContext& ctx, std::function<HttpResponse(const HttpRequest&, const Device&)> handler) {
    return [&ctx, handler = std::move(handler)](const HttpRequest& request) {
        const auto device = ctx.device(request);
        if (!device)
            return HttpResponse::error(401, QStringLiteral("This device is not linked — send /link to the bot"));
        return handler(request, *device);
    };
}

namespace {

const QStringList kCourses{QStringLiteral("pt"), QStringLiteral("en")};

} // namespace

void registerAccountRoutes(HttpServer& server, ServiceContext& ctx) {
    server.route("POST", QStringLiteral("/api/device"), [&ctx](const HttpRequest& request) {
        const auto body = jsonBody(request);
        if (!body)
            return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
        const QJsonValue coursesValue = body->value(u"courses");
        if (!coursesValue.isString() && !coursesValue.isUndefined())
            return HttpResponse::error(400, QStringLiteral("\"courses\" must be text, e.g. \"pt,en\""));
        QStringList courses = coursesValue.toString(QStringLiteral("pt")).split(u',', Qt::SkipEmptyParts);
        for (QString& c : courses) {
            c = c.trimmed();
            if (!kCourses.contains(c))
                return HttpResponse::error(400, QStringLiteral("unknown course: %1").arg(c.left(20)));
        }
        if (courses.isEmpty())
            courses = {QStringLiteral("pt")};
        const QString token = ctx.createAccount(courses.join(u','));
        if (token.isEmpty())
            return HttpResponse::error(503, QStringLiteral("could not create the account, try again"));
        return HttpResponse::json({{QStringLiteral("token"), token}});
    });

    server.route("GET", QStringLiteral("/api/progress"), authed(ctx, [&ctx](const HttpRequest&, const Device& d) {
        const auto answers = ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM answers WHERE account_id = ?"),
                                           {d.accountId});
        return HttpResponse::json({{QStringLiteral("answers"), answers ? answers->toLongLong() : 0}});
    }));

    server.route("DELETE", QStringLiteral("/api/account"), authed(ctx, [&ctx](const HttpRequest&, const Device& d) {
        if (!ctx.deleteAccount(d.accountId))
            return HttpResponse::error(503, QStringLiteral("could not delete the account, try again"));
        return HttpResponse::json({{QStringLiteral("deleted"), true}});
    }));
}

} // namespace lg::service
