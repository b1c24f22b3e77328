// The learner's numbers: unit progress and the statistics of the Progress page.

#include "core/study/study_sets.h"
#include "core/wire/deck_card.h"
#include "routes.h"
#include "routes/request_params.h"
#include "study/levels.h"
#include "study/schedule_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace lg::service {

namespace {

// A card counts as learned once the learner has answered it and its memory holds for three weeks
// at 90 %: booked-as-known cards must be confirmed by an answer first.
constexpr char kLearned[] = "s.reps > 0 AND s.stability >= 21";
constexpr int kForecastDays = 14;
constexpr int kCalendarDays = 84; // twelve weeks of study days
constexpr int kMinSideAnswers = 5; // fewer answers than this leave a readiness side unmeasured

int percent(qint64 part, qint64 whole) {
    return whole > 0 ? int(std::lround(100.0 * double(part) / double(whole))) : 0;
}

QJsonObject unitStat(const QString& unit, qint64 total, qint64 started, qint64 learned) {
    return {{QStringLiteral("unit"), unit},
            {QStringLiteral("total"), total},
            {QStringLiteral("started"), started},
            {QStringLiteral("learned"), learned}};
}

HttpResponse units(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const auto course = queryCourse(request);
    if (!course.ok()) return HttpResponse::error(400, course.error);
    const QString perUnit =
        QStringLiteral("COUNT(*), COUNT(s.card_id), SUM(CASE WHEN %1 THEN 1 ELSE 0 END) FROM cards c "
                       "LEFT JOIN schedule s ON s.account_id = ? AND s.card_id = c.id ")
            .arg(QLatin1String(kLearned));
    // Started: the card is in the learner's schedule (met, learned on request, or booked as known).
    auto q =
        ctx.db.exec(QStringLiteral("SELECT c.unit, ") + perUnit +
                        QStringLiteral("WHERE c.course = ? AND c.owner IS NULL AND c.retired = 0 GROUP BY "
                                       "c.unit ORDER BY MIN(c.position)"),
                    {device.accountId, *course.value});
    QJsonArray list;
    while (q.next())
        list.append(unitStat(q.value(0).isNull() ? QStringLiteral("other") : q.value(0).toString(),
                             q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong()));
    auto own = ctx.db.exec(QStringLiteral("SELECT ") + perUnit +
                               QStringLiteral("WHERE c.owner = ? AND c.course = ?"),
                           {device.accountId, device.accountId, *course.value});
    if (own.next() && own.value(0).toLongLong() > 0)
        list.append(unitStat(kMineSet, own.value(0).toLongLong(), own.value(1).toLongLong(),
                             own.value(2).toLongLong()));
    return HttpResponse::json({{QStringLiteral("units"), list}});
}

QJsonObject totals(ServiceContext& ctx, const QString& account, const QString& now) {
    const QString deck = QStringLiteral("SELECT COUNT(*) FROM cards WHERE course = ? AND retired = 0 AND "
                                        "(owner IS NULL OR owner = ?)");
    const QString scheduled =
        QStringLiteral("SELECT COUNT(*) FROM schedule s JOIN cards c ON c.id = s.card_id WHERE "
                       "s.account_id = ? AND c.retired = 0 AND ");
    return {
        {QStringLiteral("pt_words"), ctx.db.count(deck, {QStringLiteral("pt"), account})},
        {QStringLiteral("en_words"), ctx.db.count(deck, {QStringLiteral("en"), account})},
        {QStringLiteral("drills"),
         ctx.db.count(QStringLiteral("SELECT COUNT(*) FROM answers WHERE account_id = ? AND "
                                     "exercise = ?"),
                      {account, QStringLiteral("drill")})},
        {QStringLiteral("learned"), ctx.db.count(scheduled + QLatin1String(kLearned), {account})},
        {QStringLiteral("due_now"), ctx.db.count(scheduled + QStringLiteral("s.due <= ?"), {account, now})},
        {QStringLiteral("answers"),
         ctx.db.count(QStringLiteral("SELECT COUNT(*) FROM answers WHERE account_id = ?"), {account})},
    };
}

// The learner's zone from "tz" (an IANA name), so days start at their midnight; UTC when it is absent
// or not a zone this machine knows.
QTimeZone learnerZone(const HttpRequest& request) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_+\\-]+(/[A-Za-z0-9_+\\-]+){0,2}$"));
    const QString name = request.queryValue(QStringLiteral("tz"));
    if (name.size() > 64 || !shape.match(name).hasMatch()) return QTimeZone::utc();
    QTimeZone zone(name.toLatin1());
    return zone.isValid() ? zone : QTimeZone::utc();
}

QDateTime startOfDay(const QDate& day, const QTimeZone& zone) {
    return day.startOfDay(zone).toUTC();
}

// Cards due on each of the coming days in the learner's zone, today including everything overdue.
QJsonArray forecast(ServiceContext& ctx, const QString& account, const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime end = startOfDay(today.addDays(kForecastDays), zone);
    QList<int> perDay(kForecastDays, 0);
    auto q = ctx.db.exec(QStringLiteral("SELECT s.due FROM schedule s JOIN cards c ON c.id = s.card_id WHERE "
                                        "s.account_id = ? AND c.retired = 0 AND s.due < ?"),
                         {account, isoUtc(end)});
    while (q.next()) {
        const QDate day =
            QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs).toTimeZone(zone).date();
        ++perDay[std::clamp(int(today.daysTo(day)), 0, kForecastDays - 1)];
    }
    QJsonArray days;
    for (int i = 0; i < kForecastDays; ++i)
        days.append(QJsonObject{{QStringLiteral("day"), today.addDays(i).toString(Qt::ISODate)},
                                {QStringLiteral("n"), perDay[i]}});
    return days;
}

// The learner's calendar day of UTC times, the zone's offset looked up once per UTC hour: offsets
// change on whole hours, and a zone lookup per answer costs more than the whole query.
class LocalDays {
  public:
    explicit LocalDays(QTimeZone zone) : m_zone(std::move(zone)) {}

    // `minute` is "YYYY-MM-DDTHH:MM" in UTC.
    QDate dayOf(const QString& minute) {
        const QStringView text(minute);
        const QDateTime utc(QDate::fromString(minute.left(10), Qt::ISODate),
                            QTime(text.mid(11, 2).toInt(), text.mid(14, 2).toInt()), QTimeZone::utc());
        const QString hour = minute.left(13);
        auto offset = m_offsets.constFind(hour);
        if (offset == m_offsets.constEnd()) offset = m_offsets.insert(hour, m_zone.offsetFromUtc(utc));
        return utc.addSecs(*offset).date();
    }

  private:
    QTimeZone m_zone;
    QHash<QString, int> m_offsets;
};

// Answers on each of the last twelve weeks' days in the learner's zone, oldest first, today last.
// Every day is listed, an empty one with 0: the client draws the grid without filling gaps.
QJsonArray studyDays(ServiceContext& ctx, const QString& account, const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    const QDate first = today.addDays(1 - kCalendarDays);
    QList<int> perDay(kCalendarDays, 0);
    // Counted per minute in the database: a learner answers many cards a minute.
    auto q = ctx.db.exec(QStringLiteral("SELECT SUBSTR(answered_at, 1, 16), COUNT(*) FROM answers WHERE "
                                        "account_id = ? AND answered_at >= ? GROUP BY SUBSTR(answered_at, 1, 16)"),
                         {account, isoUtc(startOfDay(first, zone))});
    LocalDays days(zone);
    while (q.next()) {
        const qint64 index = first.daysTo(days.dayOf(q.value(0).toString()));
        if (index >= 0 && index < kCalendarDays) perDay[int(index)] += q.value(1).toInt();
    }
    QJsonArray list;
    for (int i = 0; i < kCalendarDays; ++i)
        list.append(QJsonObject{{QStringLiteral("date"), first.addDays(i).toString(Qt::ISODate)},
                                {QStringLiteral("answers"), perDay[i]}});
    return list;
}

QJsonArray byExercise(ServiceContext& ctx, const QString& account) {
    // Hard still counts as remembered, as it does for the scheduler.
    auto q =
        ctx.db.exec(QStringLiteral("SELECT exercise, COUNT(*), SUM(CASE WHEN grade >= 2 THEN 1 ELSE 0 END) "
                                   "FROM answers WHERE account_id = ? GROUP BY exercise ORDER BY COUNT(*) "
                                   "DESC, exercise"),
                    {account});
    QJsonArray list;
    while (q.next())
        list.append(
            QJsonObject{{QStringLiteral("exercise"), q.value(0).toString()},
                        {QStringLiteral("n"), q.value(1).toLongLong()},
                        {QStringLiteral("pct"), percent(q.value(2).toLongLong(), q.value(1).toLongLong())}});
    return list;
}

QJsonArray weakest(ServiceContext& ctx, const QString& account) {
    auto q = ctx.db.exec(
        QStringLiteral("SELECT s.card_id, s.lapses, c.data FROM schedule s JOIN cards c ON c.id = "
                       "s.card_id WHERE s.account_id = ? AND s.lapses > 0 AND c.retired = 0 "
                       "ORDER BY s.lapses DESC, s.card_id LIMIT 10"),
        {account});
    QJsonArray list;
    while (q.next()) {
        const auto card =
            DeckCard::fromJson(QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object());
        list.append(QJsonObject{{QStringLiteral("id"), q.value(0).toString()},
                                {QStringLiteral("lapses"), q.value(1).toLongLong()},
                                {QStringLiteral("term"), card ? card->term : QString()},
                                {QStringLiteral("trans"), card ? card->trans : QString()}});
    }
    return list;
}

// Of the answers in the last 30 days to cards already in review, the share remembered.
QJsonValue retention(ServiceContext& ctx, const QString& account, const QString& since) {
    auto q = ctx.db.exec(
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN grade >= 2 THEN 1 ELSE 0 END) FROM answers "
                       "WHERE account_id = ? AND answered_at >= ? AND prior_state = ?"),
        {account, since, int(fsrs::State::Review)});
    if (!q.next() || q.value(0).toLongLong() == 0) return QJsonValue::Null;
    return percent(q.value(1).toLongLong(), q.value(0).toLongLong());
}

// Readiness for the A2 examination (CIPLE); the method is described in the README.
QJsonObject ciple(ServiceContext& ctx, const QString& account, const QString& since) {
    const QString a2 =
        QStringLiteral("FROM cards c %1 WHERE c.course = ? AND c.owner IS NULL AND c.retired = 0 AND "
                       "c.freq > 0 AND c.freq <= ?");
    const QString pt = QStringLiteral("pt");
    const qint64 target =
        ctx.db.count(QStringLiteral("SELECT COUNT(*) ") + a2.arg(QString()), {pt, a2RankLimit()});
    const qint64 learned =
        ctx.db.count(QStringLiteral("SELECT COUNT(*) ") +
                         a2.arg(QStringLiteral("JOIN schedule s ON s.card_id = c.id AND s.account_id = ?")) +
                         QStringLiteral(" AND ") + QLatin1String(kLearned),
                     {account, pt, a2RankLimit()});
    const int vocabulary = percent(learned, target);

    // Each side of the exam is read from the exercises that practise it, on Portuguese cards.
    static const QList<QPair<QString, QStringList>> sides{
        {QStringLiteral("grammar"), {"drill", "cloze"}},
        {QStringLiteral("listening"), {"app_listen", "audio", "dictation"}},
        {QStringLiteral("production"), {"app_trans_term", "ru_t", "trans_term", "type", "voice", "app_talk"}},
    };
    QHash<QString, QPair<qint64, qint64>> perExercise; // answers, remembered
    auto q = ctx.db.exec(QStringLiteral("SELECT exercise, COUNT(*), SUM(CASE WHEN grade >= 2 THEN 1 ELSE 0 "
                                        "END) FROM answers WHERE account_id = ? AND answered_at >= ? AND "
                                        "course = ? GROUP BY exercise"),
                         {account, since, pt});
    while (q.next())
        perExercise.insert(q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toLongLong()});

    QJsonObject out{{QStringLiteral("vocabulary"), vocabulary},
                    {QStringLiteral("words_learned"), learned},
                    {QStringLiteral("words_target"), target}};
    double sum = vocabulary;
    int measured = 1;
    for (const auto& [side, exercises] : sides) {
        qint64 n = 0, ok = 0;
        for (const QString& e : exercises) {
            n += perExercise.value(e).first;
            ok += perExercise.value(e).second;
        }
        if (n < kMinSideAnswers) {
            out.insert(side, QJsonValue::Null);
            continue;
        }
        out.insert(side, percent(ok, n));
        sum += percent(ok, n);
        ++measured;
    }
    out.insert(QStringLiteral("overall"), int(std::lround(sum / measured)));
    return out;
}

HttpResponse stats(ServiceContext& ctx, const HttpRequest& request, const Device& device) {
    const QDateTime now = ctx.now().toUTC();
    const QTimeZone zone = learnerZone(request);
    const QString since = isoUtc(now.addDays(-30));
    const QString& account = device.accountId;
    return HttpResponse::json({{QStringLiteral("totals"), totals(ctx, account, isoUtc(now))},
                               {QStringLiteral("forecast"), forecast(ctx, account, now, zone)},
                               {QStringLiteral("days"), studyDays(ctx, account, now, zone)},
                               {QStringLiteral("by_exercise"), byExercise(ctx, account)},
                               {QStringLiteral("weakest"), weakest(ctx, account)},
                               {QStringLiteral("retention_30d"), retention(ctx, account, since)},
                               {QStringLiteral("ciple"), ciple(ctx, account, since)}});
}

} // namespace

void registerStatsRoutes(Endpoints& endpoints) {
    endpoints.withDevice("GET", QStringLiteral("/api/units"), units);
    endpoints.withDevice(
        "GET", QStringLiteral("/api/stats"),
        [](ServiceContext& ctx, const HttpRequest& request, const Device& d) { return stats(ctx, request, d); });
}

} // namespace lg::service
