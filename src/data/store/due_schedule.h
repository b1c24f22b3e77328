#pragma once
// The device's own due time per card, set when a card is answered, so the offline card feed and
// the reminders have an order. The service's schedule replaces it whenever the device is online.

#include "core/wire/deck_card.h"
#include "data/store/local_time.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace lg {

class DeckStore;
class Storage;

class DueSchedule {
public:
    DueSchedule(Storage& storage, DeckStore& decks, Clock now = systemClock());

    // Card id to local due time text; read from its file on the first call only.
    QMap<QString, QString> localDue();

    // Schedules the card again from now by the fixed interval of the grade.
    void _bumpLocalDue(const QString& cardId, int grade);
    // The same, from the given time of the answer.
    void bumpLocalDueFrom(const QString& cardId, int grade, const QDateTime& answeredAt);
    // The service's due time for a card it took an answer for: its scheduler's (learning steps
    // included) replaces the fixed interval, so both say the same.
    void setDue(const QString& cardId, const QDateTime& due);

    // The card to study offline: the most overdue, else one never answered here, else the first.
    std::optional<DeckCard> nextCardOffline(const QString& course);
    // Up to 64 cards in local due order, never-answered ones last, for the reminders.
    QList<DeckCard> dueSoon(const QString& course);

    // Minutes until a card answered with this grade is due again.
    [[nodiscard]] static int intervalMinutes(int grade);

    static constexpr auto kFile = "lg_due.json";
    static constexpr int kDueSoonLimit = 64;

private:
    void save();

    Storage& m_storage;
    DeckStore& m_decks;
    Clock m_now;
    QMap<QString, QString> m_due;
    bool m_loaded = false;
};

} // namespace lg
