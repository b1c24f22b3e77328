#pragma once
// A learner's schedule rows (one per account and card once the card is in play) read and written
// as FSRS memories, and the answer log.

#include "db/database.h"
#include "study/fsrs.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace lg::service {

// Times are stored and sent as ISO 8601 UTC with milliseconds, which sort as text.
[[nodiscard]] QString isoUtc(const QDateTime& time);

// Each of these throws DatabaseError when the database fails.

// A statement with its bindings.
struct Statement {
    QString sql;
    QVariantList binds;
};
// Stores the learner's memory of a card as long as their schedule still holds `before` (none: the
// card is not in it yet); false, and nothing stored, when another request changed it meanwhile.
bool saveMemory(Database& db, const QString& accountId, const QString& cardId, const fsrs::Memory& memory,
                const std::optional<fsrs::Memory>& before);
// The same as one statement, for a caller that stores it together with something else.
[[nodiscard]] Statement saveMemoryStatement(const QString& accountId, const QString& cardId,
                                            const fsrs::Memory& memory,
                                            const std::optional<fsrs::Memory>& before);
// The memory as kept in the answer log ("state before" and "state after").
[[nodiscard]] QJsonObject memoryJson(const fsrs::Memory& memory);

// Puts a card the learner has not met yet into their schedule, due at `due`; false when it was
// already there.
bool scheduleNewCard(Database& db, const QString& accountId, const QString& cardId, const QDateTime& due);

// A card row as the study endpoints need it.
struct CardRow {
    QString id;
    QString course;
    QString owner; // empty for the shared deck
    bool retired = false;
    std::optional<fsrs::Memory> memory; // the learner's schedule of it, when the card is in play
};
// A shared card, or one of the account's own, with the account's schedule of it; none for an
// unknown id or someone else's card. One statement: the answer path reads both.
[[nodiscard]] std::optional<CardRow> findCard(Database& db, const QString& cardId, const QString& accountId);

} // namespace lg::service
