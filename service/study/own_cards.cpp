#include "study/own_cards.h"

#include "core/study/study_sets.h"
#include "study/schedule_store.h"

#include <QJsonDocument>
#include <QUuid>

namespace lg::service {

OwnCard addOwnCard(Database& db, const QString& accountId, DeckCard card, const QDateTime& now) {
    Transaction tx(db);
    auto same = db.exec(QStringLiteral("SELECT id, data FROM cards WHERE owner = ? AND course = ? AND term = ?"),
                        {accountId, card.course, card.term});
    while (same.next()) {
        const auto existing = DeckCard::fromJson(QJsonDocument::fromJson(same.value(1).toString().toUtf8()).object());
        if (existing && existing->trans == card.trans) return {same.value(0).toString(), false, {}};
    }
    const qint64 count = db.count(QStringLiteral("SELECT COUNT(*) FROM cards WHERE owner = ? AND course = ?"),
                                  {accountId, card.course});
    if (count >= kMaxOwnCards)
        return {{}, false, QStringLiteral("you already have %1 cards of your own in this course").arg(kMaxOwnCards)};

    card.id = QStringLiteral("mine-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    card.unit = kMineSet;
    const auto last = db.scalar(QStringLiteral("SELECT MAX(position) FROM cards WHERE course = ? AND owner = ?"),
                                {card.course, accountId});
    const qint64 position = last && !last->isNull() ? last->toLongLong() + 1 : 0;
    const auto inserted = db.exec(
        QStringLiteral("INSERT INTO cards (id, course, unit, position, freq, term, data, owner, created_at, "
                       "retired) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 0)"),
        {card.id, card.course, kMineSet, position, card.term, QString::fromUtf8(card.toJsonText()), accountId,
         isoUtc(now)});
    if (inserted.rowsAffected() != 1) throw DatabaseError("the card was not stored");
    // Something the learner chose to keep comes up at once, before the course's new cards.
    const bool scheduled = scheduleNewCard(db, accountId, card.id, now);
    tx.commit();
    return {card.id, scheduled, {}};
}

} // namespace lg::service
