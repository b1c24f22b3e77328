/*
 * Registers the account routes: creating an account for a device from a list of courses, counting
 * the account's answers, and deleting it. Creation runs on a database worker through withDatabase
 * and needs no linked device; progress and deletion go through withDevice, so they answer 401
 * unless the request carries a linked device.
 */
#include "routes.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace lg::service {

namespace {

// The only course names an account may be created with; any other name in "courses" refuses the
// whole request.
const QStringList kCourses{QStringLiteral("pt"), QStringLiteral("en")};

} // namespace

void registerAccountRoutes(Endpoints& endpoints) {
    endpoints.withDatabase(
        "POST", QStringLiteral("/api/device"), [](ServiceContext& ctx, const HttpRequest& request) {
            const auto body = jsonBody(request);
            if (!body) return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
            const QJsonValue coursesValue = body->value(u"courses");
            if (!coursesValue.isString() && !coursesValue.isUndefined())
                return HttpResponse::error(400, QStringLiteral("\"courses\" must be text, e.g. \"pt,en\""));
            // An absent "courses" reads as "pt". For example "pt, en" splits to "pt" and " en",
            // which the loop trims to "pt" and "en" and joins back as "pt,en".
            QStringList courses = coursesValue.toString(QStringLiteral("pt")).split(u',', Qt::SkipEmptyParts);
            for (QString& c : courses) {
                c = c.trimmed();
                if (!kCourses.contains(c))
                    return HttpResponse::error(400, QStringLiteral("unknown course: %1").arg(c.left(20)));
            }
            // An empty string splits to no names at all, so it also falls back to "pt".
            if (courses.isEmpty()) courses = {QStringLiteral("pt")};
            return HttpResponse::json({{QStringLiteral("token"), ctx.createAccount(courses.join(u','))}});
        });

    endpoints.withDevice(
        "GET", QStringLiteral("/api/progress"), [](ServiceContext& ctx, const HttpRequest&, const Device& d) {
            // Counts the answers of the whole account, not only those of this device.
            const qint64 answers = ctx.db.count(
                QStringLiteral("SELECT COUNT(*) FROM answers WHERE account_id = ?"), {d.accountId});
            return HttpResponse::json({{QStringLiteral("answers"), answers}});
        });

    endpoints.withDevice("DELETE", QStringLiteral("/api/account"),
                         [](ServiceContext& ctx, const HttpRequest&, const Device& d) {
                             ctx.deleteAccount(d.accountId);
                             return HttpResponse::json({{QStringLiteral("deleted"), true}});
                         });
}

} // namespace lg::service
