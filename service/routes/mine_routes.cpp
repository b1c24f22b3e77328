// The learner's own cards: listed with their schedule, added, edited and deleted from the program.

#include "core/study/study_sets.h"
#include "core/wire/deck_card.h"
#include "routes.h"
#include "routes/request_params.h"
#include "study/courses.h"
#include "study/own_cards.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lg::service {

namespace {

HttpResponse bad(const QString& message) {
    return HttpResponse::error(400, message);
}

HttpResponse list(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto course = queryCourse(request);
    if (!course.ok()) return bad(course.error);
    auto q =
        ctx.db.exec(QStringLiteral("SELECT c.data, s.due, s.reps FROM cards c LEFT JOIN schedule s ON "
                                   "s.card_id = c.id AND s.account_id = ? WHERE c.owner = ? AND c.course = ? "
                                   "AND c.retired = 0 ORDER BY c.position DESC"),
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

// The card's texts from a body, checked the same way for a new card and an edited one.
Checked<DeckCard> cardTexts(const QJsonObject& body) {
    const auto term = bodyText(body, QStringLiteral("term"), 1, 200, true);
    const auto trans = bodyText(body, QStringLiteral("trans"), 1, 200, true);
    const auto note = bodyText(body, QStringLiteral("note"), 0, 500, false);
    const auto exT = bodyText(body, QStringLiteral("ex_t"), 0, 500, false);
    const auto exTrans = bodyText(body, QStringLiteral("ex_trans"), 0, 500, false);
    for (const auto* field : {&term, &trans, &note, &exT, &exTrans})
        if (!field->ok()) return Checked<DeckCard>::fail(field->error);
    DeckCard card;
    card.term = *term.value;
    card.trans = *trans.value;
    // Blank optional fields are left out, as the program treats them.
    const auto optional = [](const Checked<QString>& field) -> OptText {
        return field.value && !field.value->isEmpty() ? field.value : std::nullopt;
    };
    card.note = optional(note);
    card.exT = optional(exT);
    card.exTrans = optional(exTrans);
    return {card, {}};
}

HttpResponse add(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto body = jsonBody(request);
    if (!body) return bad(QStringLiteral("the body must be a JSON object"));
    const auto texts = cardTexts(*body);
    if (!texts.ok()) return bad(texts.error);
    const auto course = bodyText(*body, QStringLiteral("course"), 1, 16, false);
    if (!course.ok()) return bad(course.error);
    const QString courseCode = course.value.value_or(QStringLiteral("pt"));
    if (!isKnownCourse(courseCode)) return bad(QStringLiteral("unknown course: %1").arg(courseCode));

    DeckCard card = *texts.value;
    card.course = courseCode;
    // The same word with the same meaning again (a retried request, a second tap) is the same card.
    const OwnCard own = addOwnCard(ctx.db, device.accountId, std::move(card), ctx.now().toUTC());
    if (!own.refused.isEmpty()) return bad(own.refused);
    // "added" lets a client tell a new card from one the account already had.
    return HttpResponse::json({{QStringLiteral("id"), own.id}, {QStringLiteral("added"), own.added}});
}

// Another account's card answers as a missing one: its existence is nobody else's business.
HttpResponse notFound() {
    return HttpResponse::error(404, QStringLiteral("no such card of yours"));
}

HttpResponse edit(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto body = jsonBody(request);
    if (!body) return bad(QStringLiteral("the body must be a JSON object"));
    const auto id = bodyText(*body, QStringLiteral("id"), 1, 100, true);
    if (!id.ok()) return bad(id.error);
    const auto texts = cardTexts(*body);
    if (!texts.ok()) return bad(texts.error);
    DeckCard card = *texts.value;
    card.id = *id.value;
    const OwnCardChange change = editOwnCard(ctx.db, device.accountId, card);
    if (change == OwnCardChange::NotFound) return notFound();
    return HttpResponse::json({{QStringLiteral("id"), card.id}, {QStringLiteral("changed"), change == OwnCardChange::Done}});
}

HttpResponse remove(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const QString id = request.queryValue(QStringLiteral("id"));
    if (id.isEmpty()) return bad(QStringLiteral("\"id\" is required, e.g. id=mine-…"));
    const OwnCardChange change = deleteOwnCard(ctx.db, device.accountId, id);
    if (change == OwnCardChange::NotFound) return notFound();
    // Deleting a card already deleted is a success: a retried request must not read as a failure.
    return HttpResponse::json({{QStringLiteral("deleted"), change == OwnCardChange::Done}});
}

} // namespace

void registerMineRoutes(Endpoints& endpoints) {
    endpoints.withDevice("GET", QStringLiteral("/api/mine"), list);
    endpoints.withDevice("POST", QStringLiteral("/api/mine"), add);
    endpoints.withDevice("POST", QStringLiteral("/api/mine/edit"), edit);
    endpoints.withDevice("DELETE", QStringLiteral("/api/mine"), remove);
}

} // namespace lg::service
