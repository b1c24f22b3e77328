// The learner's own cards: listed with their schedule, and added from the program.

#include "core/study/study_sets.h"
#include "core/wire/deck_card.h"
#include "routes.h"
#include "routes/request_params.h"
#include "study/courses.h"
#include "study/schedule_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace lg::service {

namespace {

constexpr int kMaxOwnCards = 5000; // per course: a generous ceiling against runaway clients

HttpResponse bad(const QString& message) {
    return HttpResponse::error(400, message);
}

HttpResponse list(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto course = queryCourse(request);
    if (!course.ok()) return bad(course.error);
    auto q =
        ctx.db.exec(QStringLiteral("SELECT c.data, s.due, s.reps FROM cards c LEFT JOIN schedule s ON "
                                   "s.card_id = c.id AND s.account_id = ? WHERE c.owner = ? AND c.course = ? "
                                   "ORDER BY c.position DESC"),
                    {device.accountId, device.accountId, *course.value});
    QJsonArray cards;
    while (q.next()) {
        QJsonObject card = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
        if (!q.value(1).isNull()) card.insert(QStringLiteral("due"), q.value(1).toString());
        card.insert(QStringLiteral("reps"), q.value(2).toLongLong());
        cards.append(card);
    }
    return HttpResponse::json({{QStringLiteral("cards"), cards}});
}

HttpResponse add(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto body = jsonBody(request);
    if (!body) return bad(QStringLiteral("the body must be a JSON object"));
    const auto term = bodyText(*body, QStringLiteral("term"), 1, 200, true);
    const auto trans = bodyText(*body, QStringLiteral("trans"), 1, 200, true);
    const auto course = bodyText(*body, QStringLiteral("course"), 1, 16, false);
    const auto note = bodyText(*body, QStringLiteral("note"), 0, 500, false);
    const auto exT = bodyText(*body, QStringLiteral("ex_t"), 0, 500, false);
    const auto exTrans = bodyText(*body, QStringLiteral("ex_trans"), 0, 500, false);
    for (const auto* field : {&term, &trans, &course, &note, &exT, &exTrans})
        if (!field->ok()) return bad(field->error);
    const QString courseCode = course.value.value_or(QStringLiteral("pt"));
    if (!isKnownCourse(courseCode)) return bad(QStringLiteral("unknown course: %1").arg(courseCode));

    // The same word with the same meaning again (a retried request, a second tap) is the same card.
    auto same =
        ctx.db.exec(QStringLiteral("SELECT id, data FROM cards WHERE owner = ? AND course = ? AND term = ?"),
                    {device.accountId, courseCode, *term.value});
    while (same.next()) {
        const auto card =
            DeckCard::fromJson(QJsonDocument::fromJson(same.value(1).toString().toUtf8()).object());
        if (card && card->trans == *trans.value)
            return HttpResponse::json({{QStringLiteral("id"), same.value(0).toString()}});
    }
    const qint64 count =
        ctx.db.count(QStringLiteral("SELECT COUNT(*) FROM cards WHERE owner = ? AND course = ?"),
                     {device.accountId, courseCode});
    if (count >= kMaxOwnCards)
        return bad(QStringLiteral("you already have %1 cards of your own in this course").arg(kMaxOwnCards));

    DeckCard card;
    card.id = QStringLiteral("mine-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    card.course = courseCode;
    card.term = *term.value;
    card.trans = *trans.value;
    // Blank optional fields are left out, as the program treats them.
    const auto optional = [](const Checked<QString>& field) -> OptText {
        return field.value && !field.value->isEmpty() ? field.value : std::nullopt;
    };
    card.note = optional(note);
    card.exT = optional(exT);
    card.exTrans = optional(exTrans);
    card.unit = kMineSet;

    const QDateTime now = ctx.now().toUTC();
    Transaction tx(ctx.db);
    const auto last =
        ctx.db.scalar(QStringLiteral("SELECT MAX(position) FROM cards WHERE course = ? AND owner = ?"),
                      {courseCode, device.accountId});
    const qint64 position = last && !last->isNull() ? last->toLongLong() + 1 : 0;
    ctx.db.exec(
        QStringLiteral("INSERT INTO cards (id, course, unit, position, freq, term, data, owner, created_at, "
                       "retired) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 0)"),
        {card.id, courseCode, kMineSet, position, card.term, QString::fromUtf8(card.toJsonText()),
         device.accountId, isoUtc(now)});
    // Something the learner chose to keep comes up at once, before the course's new cards.
    scheduleNewCard(ctx.db, device.accountId, card.id, now);
    tx.commit();
    return HttpResponse::json({{QStringLiteral("id"), card.id}});
}

} // namespace

void registerMineRoutes(Endpoints& endpoints) {
    endpoints.withDevice("GET", QStringLiteral("/api/mine"), list);
    endpoints.withDevice("POST", QStringLiteral("/api/mine"), add);
}

} // namespace lg::service
