#include "schedule_store.h"

namespace lg::service {

QString isoUtc(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

namespace {

QDateTime parseUtc(const QVariant& value) {
    if (value.isNull()) return {};
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

fsrs::State stateOf(qint64 value) {
    return value >= 0 && value <= 3 ? static_cast<fsrs::State>(value) : fsrs::State::New;
}

// The schedule columns, in the order memoryAt reads them from `first` on.
constexpr char kMemoryColumns[] =
    "s.state, s.step, s.stability, s.difficulty, s.reps, s.lapses, s.due, s.last_review";

fsrs::Memory memoryAt(const Database::Query& q, int first) {
    fsrs::Memory m;
    m.state = stateOf(q.value(first).toLongLong());
    m.step = q.value(first + 1).toInt();
    m.stability = q.value(first + 2).toDouble();
    m.difficulty = q.value(first + 3).toDouble();
    m.reps = q.value(first + 4).toInt();
    m.lapses = q.value(first + 5).toInt();
    m.due = parseUtc(q.value(first + 6));
    m.lastReview = parseUtc(q.value(first + 7));
    return m;
}

} // namespace

Statement saveMemoryStatement(const QString& accountId, const QString& cardId, const fsrs::Memory& m,
                              const std::optional<fsrs::Memory>& before) {
    const QVariant lastReview =
        m.lastReview.isValid() ? QVariant(isoUtc(m.lastReview)) : QVariant(QMetaType(QMetaType::QString));
    // Every review counts one more rep, so an unchanged count means nobody stored a review of the
    // card since `before` was read (and -1, no row, matches none).
    return {
        QStringLiteral(
            "INSERT INTO schedule (account_id, card_id, due, stability, difficulty, reps, lapses, state, "
            "last_review, step) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, card_id) DO "
            "UPDATE SET due = excluded.due, stability = excluded.stability, difficulty = "
            "excluded.difficulty, "
            "reps = excluded.reps, lapses = excluded.lapses, state = excluded.state, last_review = "
            "excluded.last_review, step = excluded.step WHERE schedule.reps = ?"),
        {accountId, cardId, isoUtc(m.due), m.stability, m.difficulty, m.reps, m.lapses, int(m.state),
         lastReview, m.step, before ? before->reps : -1}};
}

bool saveMemory(Database& db, const QString& accountId, const QString& cardId, const fsrs::Memory& m,
                const std::optional<fsrs::Memory>& before) {
    const Statement save = saveMemoryStatement(accountId, cardId, m, before);
    return db.exec(save.sql, save.binds).rowsAffected() > 0;
}

QJsonObject memoryJson(const fsrs::Memory& m) {
    QJsonObject o{{QStringLiteral("state"), int(m.state)},    {QStringLiteral("step"), m.step},
                  {QStringLiteral("stability"), m.stability}, {QStringLiteral("difficulty"), m.difficulty},
                  {QStringLiteral("reps"), m.reps},           {QStringLiteral("lapses"), m.lapses},
                  {QStringLiteral("due"), isoUtc(m.due)}};
    if (m.lastReview.isValid()) o.insert(QStringLiteral("last_review"), isoUtc(m.lastReview));
    return o;
}

bool scheduleNewCard(Database& db, const QString& accountId, const QString& cardId, const QDateTime& due) {
    const auto q =
        db.exec(QStringLiteral("INSERT INTO schedule (account_id, card_id, due, stability, difficulty, reps, "
                               "lapses, state, last_review, step) VALUES (?, ?, ?, 0, 0, 0, 0, 0, NULL, 0) "
                               "ON CONFLICT (account_id, card_id) DO NOTHING"),
                {accountId, cardId, isoUtc(due)});
    return q.rowsAffected() > 0;
}

std::optional<CardRow> findCard(Database& db, const QString& cardId, const QString& accountId) {
    auto q = db.exec(
        QStringLiteral("SELECT c.id, c.course, c.owner, c.retired, s.card_id, %1 FROM cards c LEFT JOIN "
                       "schedule s ON s.account_id = ? AND s.card_id = c.id WHERE c.id = ? AND "
                       "(c.owner IS NULL OR c.owner = ?)")
            .arg(QLatin1String(kMemoryColumns)),
        {accountId, cardId, accountId});
    if (!q.next()) return std::nullopt;
    CardRow row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toLongLong() != 0, std::nullopt};
    if (!q.value(4).isNull()) row.memory = memoryAt(q, 5);
    return row;
}

} // namespace lg::service
