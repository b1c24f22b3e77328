#include "study/own_cards.h"

#include "core/study/study_sets.h"
#include "study/schedule_store.h"

#include <QJsonDocument>
#include <QUuid>

namespace lg::service {

OwnCard addOwnCard(Database& db, const QString& accountId, DeckCard card, const QDateTime& now) {
    Transaction tx(db);
    auto same = db.exec(QStringLiteral("SELECT id, data FROM cards WHERE owner = ? AND course = ? AND term = ? "
                                       "AND retired = 0"),
                        {accountId, card.course, card.term});
    while (same.next()) {
        const auto existing = DeckCard::fromJson(QJsonDocument::fromJson(same.value(1).toString().toUtf8()).object());
        if (existing && existing->trans == card.trans) return {same.value(0).toString(), false, {}};
    }
    const qint64 count = db.count(QStringLiteral("SELECT COUNT(*) FROM cards WHERE owner = ? AND course = ? AND "
                                                 "retired = 0"),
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

OwnCardChange editOwnCard(Database& db, const QString& accountId, const DeckCard& card) {
    Transaction tx(db);
    const auto data = db.scalar(QStringLiteral("SELECT data FROM cards WHERE id = ? AND owner = ? AND retired = 0"),
                                {card.id, accountId});
    if (!data) return OwnCardChange::NotFound;
    const auto before = DeckCard::fromJson(QJsonDocument::fromJson(data->toString().toUtf8()).object());
    if (!before) throw DatabaseError("an own card's data does not read as a card");
    DeckCard after = *before;
    after.term = card.term;
    after.trans = card.trans;
    after.note = card.note;
    after.exT = card.exT;
    after.exTrans = card.exTrans;
    if (after == *before) return OwnCardChange::Unchanged;
    const auto updated = db.exec(QStringLiteral("UPDATE cards SET term = ?, data = ? WHERE id = ? AND owner = ?"),
                                 {after.term, QString::fromUtf8(after.toJsonText()), card.id, accountId});
    if (updated.rowsAffected() != 1) throw DatabaseError("the card was not updated");
    tx.commit();
    return OwnCardChange::Done;
}

OwnCardChange deleteOwnCard(Database& db, const QString& accountId, const QString& cardId) {
    Transaction tx(db);
    const auto retired = db.scalar(QStringLiteral("SELECT retired FROM cards WHERE id = ? AND owner = ?"),
                                   {cardId, accountId});
    if (!retired || retired->isNull()) return OwnCardChange::NotFound;
    if (retired->toLongLong() != 0) return OwnCardChange::Unchanged;
    const auto updated =
        db.exec(QStringLiteral("UPDATE cards SET retired = 1 WHERE id = ? AND owner = ?"), {cardId, accountId});
    if (updated.rowsAffected() != 1) throw DatabaseError("the card was not retired");
    tx.commit();
    return OwnCardChange::Done;
}

} // namespace lg::service
