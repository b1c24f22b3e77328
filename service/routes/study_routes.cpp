// Studying: the shared deck, the next card, answers, starting levels and "learn this word".

#include "entry/lex_id.h"
#include "entry/lexicon_articles.h"
#include "routes.h"
#include "routes/request_params.h"
#include "study/courses.h"
#include "study/fsrs.h"
#include "study/levels.h"
#include "study/own_cards.h"
#include "study/schedule_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>

namespace lg::service {

namespace {

constexpr int kMaxDeck = 2000;
constexpr int kMaxIdChars = 200;

HttpResponse bad(const QString& message) {
    return HttpResponse::error(400, message);
}

// Card data is stored as the card's own compact JSON, so replies splice it in unparsed.
HttpResponse cardReply(const QByteArray& data, bool isNew) {
    return HttpResponse::bytes("{\"card\":" + data + ",\"isNew\":" + (isNew ? "true" : "false") + "}",
                               "application/json");
}

HttpResponse deck(ServiceContext& ctx, const HttpRequest& request) {
    const auto course = queryCourse(request);
    if (!course.ok()) return bad(course.error);
    int limit = kMaxDeck;
    if (request.hasQuery(QStringLiteral("limit"))) {
        bool ok = false;
        limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1 || limit > kMaxDeck)
            return bad(QStringLiteral("\"limit\" must be a whole number from 1 to %1").arg(kMaxDeck));
    }
    auto q = ctx.db.exec(
        QStringLiteral("SELECT data FROM cards WHERE course = ? AND owner IS NULL AND retired = 0 "
                       "ORDER BY position LIMIT ?"),
        {*course.value, limit});
    QByteArray body = "{\"cards\":[";
    bool first = true;
    while (q.next()) {
        if (!first) body += ',';
        first = false;
        body += q.value(0).toString().toUtf8();
    }
    body += "]}";
    return HttpResponse::bytes(std::move(body), "application/json");
}

HttpResponse next(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto course = queryCourse(request);
    if (!course.ok()) return bad(course.error);
    const QString unit = request.queryValue(QStringLiteral("unit")).trimmed();
    if (unit.size() > 64) return bad(QStringLiteral("\"unit\" is too long"));
    const bool mine = unit == u"mine";

    // The narrowing by set, the same for due and new cards.
    QString filter;
    QVariantList binds;
    if (mine) {
        filter = QStringLiteral(" AND c.owner = ?");
        binds = {device.accountId};
    } else if (!unit.isEmpty()) {
        filter = QStringLiteral(" AND c.unit = ?"); // own cards are all in "mine"
        binds = {unit};
    }

    // Due cards first, the longest overdue first.
    auto due =
        ctx.db.exec(QStringLiteral("SELECT c.data, s.state FROM schedule s JOIN cards c ON c.id = s.card_id "
                                   "WHERE s.account_id = ? AND s.due <= ? AND c.course = ? AND "
                                   "c.retired = 0") +
                        filter + QStringLiteral(" ORDER BY s.due LIMIT 1"),
                    QVariantList{device.accountId, isoUtc(ctx.now()), *course.value} + binds);
    if (due.next())
        return cardReply(due.value(0).toString().toUtf8(),
                         due.value(1).toLongLong() == int(fsrs::State::New));

    // Then cards never met, in teaching order. The owner is one value here; ordering by it too lets
    // PostgreSQL walk the index in order and stop at the first card instead of sorting the deck.
    const QString owner = mine ? QString() : QStringLiteral(" AND c.owner IS NULL");
    auto fresh = ctx.db.exec(
        QStringLiteral("SELECT c.data FROM cards c WHERE c.course = ? AND c.retired = 0") + owner + filter +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM schedule s WHERE s.account_id = ? "
                           "AND s.card_id = c.id) ORDER BY c.owner, c.position LIMIT 1"),
        QVariantList{*course.value} + binds + QVariantList{device.accountId});
    if (fresh.next()) return cardReply(fresh.value(0).toString().toUtf8(), true);
    return HttpResponse::json({});
}

struct AnswerInput {
    QString cardId;
    int grade = 0;
    QString exercise;
    QString clientAt; // empty: an answer without a name, counted every time
};

Checked<AnswerInput> readAnswer(const QJsonObject& body) {
    using Result = Checked<AnswerInput>;
    AnswerInput in;
    const auto cardId = bodyText(body, QStringLiteral("card_id"), 1, kMaxIdChars, true);
    if (!cardId.ok()) return Result::fail(cardId.error);
    in.cardId = *cardId.value;
    const QJsonValue grade = body.value(u"grade");
    const double g = grade.toDouble(0);
    if (!grade.isDouble() || g < 1 || g > 4 || g != std::floor(g))
        return Result::fail(QStringLiteral("\"grade\" must be 1, 2, 3 or 4"));
    in.grade = int(g);
    const auto exercise = bodyText(body, QStringLiteral("exercise"), 1, 64, false);
    if (!exercise.ok()) return Result::fail(exercise.error);
    in.exercise = exercise.value.value_or(QStringLiteral("app"));
    const auto at = bodyText(body, QStringLiteral("at"), 0, 64, false);
    if (!at.ok()) return Result::fail(at.error);
    in.clientAt = at.value.value_or(QString());
    if (!in.clientAt.isEmpty() && !QDateTime::fromString(in.clientAt, Qt::ISODateWithMs).isValid())
        return Result::fail(QStringLiteral("\"at\" must be an ISO 8601 date and time"));
    return {in, {}};
}

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Schedules the answer and logs it, both or neither; returns the new due time, or none when
// another answer to the card was stored since `card` was read.
std::optional<QString> storeAnswer(ServiceContext& ctx, const Device& device, const AnswerInput& in,
                                   const CardRow& card) {
    const std::optional<fsrs::Memory>& before = card.memory;
    static const fsrs::Scheduler scheduler;
    const QDateTime now = ctx.now().toUTC();
    const fsrs::Memory after = scheduler.review(before.value_or(fsrs::Memory{}), in.grade, now);
    const QVariant nullText{QMetaType(QMetaType::QString)};
    const QString logColumns = QStringLiteral(
        "INSERT INTO answers (id, account_id, device_hash, card_id, grade, exercise, answered_at, client_at, "
        "state_before, state_after, due, prior_state, course) ");
    const QVariantList logged{QUuid::createUuid().toString(QUuid::WithoutBraces),
                              device.accountId,
                              device.tokenHash,
                              in.cardId,
                              in.grade,
                              in.exercise,
                              isoUtc(now),
                              in.clientAt.isEmpty() ? nullText : QVariant(in.clientAt),
                              before ? QVariant(compactJson(memoryJson(*before))) : nullText,
                              compactJson(memoryJson(after)),
                              isoUtc(after.due),
                              int(before ? before->state : fsrs::State::New),
                              card.course};
    const Statement schedule = saveMemoryStatement(device.accountId, in.cardId, after, before);

    if (ctx.db.isPostgres()) {
        // One statement writes both rows, or neither: one round trip to the server instead of four
        // (begin, two statements, commit), which are most of an answer's time there. SQLite has
        // no writing WITH, and no round trips to save.
        const auto stored = ctx.db.exec(
            QStringLiteral("WITH saved AS (") + schedule.sql + QStringLiteral(" RETURNING 1) ") + logColumns +
                QStringLiteral("SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM saved"),
            schedule.binds + logged);
        if (stored.rowsAffected() == 0) return std::nullopt;
        return isoUtc(after.due);
    }
    Transaction tx(ctx.db);
    if (ctx.db.exec(schedule.sql, schedule.binds).rowsAffected() == 0) return std::nullopt;
    ctx.db.exec(logColumns + QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), logged);
    tx.commit();
    return isoUtc(after.due);
}

HttpResponse answer(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto body = jsonBody(request);
    if (!body) return bad(QStringLiteral("the body must be a JSON object"));
    const auto in = readAnswer(*body);
    if (!in.ok()) return bad(in.error);
    // Each answer is scheduled from the state the one before left, and a replay finds the answer
    // it repeats: answers to the card wait for each other here. One stored meanwhile by another
    // process is read again below.
    const auto held = ctx.answering->lock(device.accountId + u'/' + in.value->cardId);
    if (!in.value->clientAt.isEmpty()) {
        // The same device, card and "at" is a replay whose reply was lost: the same reply again.
        const auto taken =
            ctx.db.scalar(QStringLiteral("SELECT due FROM answers WHERE device_hash = ? AND card_id = ? "
                                         "AND client_at = ?"),
                          {device.tokenHash, in.value->cardId, in.value->clientAt});
        if (taken) return HttpResponse::json({{QStringLiteral("due"), taken->toString()}});
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Retired cards still take answers: a queued answer must never block the queue behind it.
        const auto card = findCard(ctx.db, in.value->cardId, device.accountId);
        if (!card) return bad(QStringLiteral("unknown card: %1").arg(in.value->cardId.left(40)));
        if (const auto due = storeAnswer(ctx, device, *in.value, *card))
            return HttpResponse::json({{QStringLiteral("due"), *due}});
    }
    return HttpResponse::error(503, QStringLiteral("the card is being answered elsewhere, try again"));
}

HttpResponse levels(ServiceContext& ctx, const HttpRequest& request) {
    const QString course = request.hasQuery(QStringLiteral("course")) ? request.queryValue(QStringLiteral("course"))
                                                                       : QStringLiteral("pt");
    if (!isKnownCourse(course)) return bad(QStringLiteral("unknown course: %1").arg(course.left(16)));
    QJsonArray list;
    // "cards" is the deck's own figure for the rank, so the sheet and the toast after it agree.
    for (const StartingLevel& level : startingLevels())
        list.append(QJsonObject{{QStringLiteral("key"), level.key},
                                {QStringLiteral("label"), level.label},
                                {QStringLiteral("hint"), level.hint},
                                {QStringLiteral("upTo"), level.upTo},
                                {QStringLiteral("cards"), countCardsUpTo(ctx.db, course, level.upTo)}});
    return HttpResponse::json({{QStringLiteral("levels"), list}});
}

HttpResponse setLevel(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto body = jsonBody(request);
    if (!body) return bad(QStringLiteral("the body must be a JSON object"));
    const auto key = bodyText(*body, QStringLiteral("level"), 1, 16, true);
    if (!key.ok()) return bad(key.error);
    const auto level = findStartingLevel(*key.value);
    if (!level) return bad(QStringLiteral("unknown level: %1 (a2, b1 or b2)").arg(*key.value));
    const auto course = bodyText(*body, QStringLiteral("course"), 1, 16, false);
    if (!course.ok()) return bad(course.error);
    const QString courseCode = course.value.value_or(QStringLiteral("pt"));
    if (!isKnownCourse(courseCode)) return bad(QStringLiteral("unknown course: %1").arg(courseCode));
    const int booked = bookKnownCards(ctx.db, device.accountId, courseCode, level->upTo, ctx.now().toUTC());
    return HttpResponse::json({{QStringLiteral("known"), booked}});
}

// A word of the lexicon becomes one of the account's own cards, with the lexicon's meanings.
HttpResponse learnLexiconWord(ServiceContext& ctx, const Device& device, LexiconArticles& lexicon, const QString& id) {
    const auto lex = parseLexId(id);
    std::optional<DeckCard> card;
    for (const QString& course : {QStringLiteral("pt"), QStringLiteral("en")}) {
        for (const LexHit& hit : lex ? lexicon.headword(course, lex->term) : QList<LexHit>()) {
            if (hit.pos.value_or(QString()) != lex->pos) continue;
            card = DeckCard{};
            card->course = course;
            card->term = hit.term;
            // An English headword may have only its Portuguese meaning.
            card->trans = hit.trans.isEmpty() ? hit.transPt.value_or(QString()) : hit.trans;
            card->transRu = hit.transRu;
            card->transPt = hit.transPt;
            card->pos = hit.pos;
            card->gender = hit.gender;
            break;
        }
        if (card) break;
    }
    if (!card) return bad(QStringLiteral("unknown card: %1").arg(id.left(40)));
    const OwnCard own = addOwnCard(ctx.db, device.accountId, std::move(*card), ctx.now().toUTC());
    if (!own.refused.isEmpty()) return bad(own.refused);
    return HttpResponse::json({{QStringLiteral("added"), own.added}, {QStringLiteral("id"), own.id}});
}

HttpResponse learn(ServiceContext& ctx, const HttpRequest& request, const Device& device, LexiconArticles& lexicon) {
    const auto body = jsonBody(request);
    if (!body) return bad(QStringLiteral("the body must be a JSON object"));
    const auto id = bodyText(*body, QStringLiteral("id"), 1, kMaxIdChars, true);
    if (!id.ok()) return bad(id.error);
    const auto card = findCard(ctx.db, *id.value, device.accountId);
    if (!card && id.value->startsWith(kLexPrefix)) return learnLexiconWord(ctx, device, lexicon, *id.value);
    if (!card) return bad(QStringLiteral("unknown card: %1").arg(id.value->left(40)));
    if (card->retired) return bad(QStringLiteral("this card is no longer in the deck"));
    // Due at once, so it comes up next among the due cards.
    const bool added = scheduleNewCard(ctx.db, device.accountId, card->id, ctx.now().toUTC());
    return HttpResponse::json({{QStringLiteral("added"), added}});
}

} // namespace

void registerStudyRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon) {
    endpoints.withDatabase("GET", QStringLiteral("/api/deck"),
                           [](ServiceContext& ctx, const HttpRequest& r) { return deck(ctx, r); });
    endpoints.withDevice("GET", QStringLiteral("/api/next"), next);
    endpoints.withDevice("POST", QStringLiteral("/api/answer"), answer);
    endpoints.withDevice("GET", QStringLiteral("/api/level"),
                         [](ServiceContext& ctx, const HttpRequest& r, const Device&) { return levels(ctx, r); });
    endpoints.withDevice("POST", QStringLiteral("/api/level"), setLevel);
    endpoints.withDevice("POST", QStringLiteral("/api/deck/learn"),
                         [lexicon](ServiceContext& ctx, const HttpRequest& r, const Device& d) {
                             return learn(ctx, r, d, *lexicon);
                         });
}

} // namespace lg::service
