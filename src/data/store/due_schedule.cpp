#include "data/store/due_schedule.h"

#include "data/store/deck_store.h"
#include "data/store/storage.h"

#include <QJsonObject>
#include <algorithm>

namespace lg {

DueSchedule::DueSchedule(Storage& storage, DeckStore& decks, Clock now)
    : m_storage(storage), m_decks(decks), m_now(std::move(now)) {}

int DueSchedule::intervalMinutes(int grade) {
    switch (grade) {
    case 1: return 5;     // again
    case 2: return 30;    // hard
    case 3: return 1440;  // good: a day
    case 4: return 5760;  // easy: four days
    default: return 60;
    }
}

QMap<QString, QString> DueSchedule::localDue() {
    if (!m_loaded) {
        m_loaded = true; // even when the file is missing: memory is the authority from now on
        const auto stored = m_storage._readJson(QString::fromLatin1(kFile));
        if (stored && stored->isObject()) {
            const QJsonObject object = stored->toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                m_due.insert(it.key(), jsonToText(it.value()));
        }
    }
    return m_due;
}

void DueSchedule::_bumpLocalDue(const QString& cardId, int grade) {
    bumpLocalDueFrom(cardId, grade, m_now());
}

void DueSchedule::bumpLocalDueFrom(const QString& cardId, int grade, const QDateTime& answeredAt) {
    localDue();
    m_due.insert(cardId, isoLocalTime(answeredAt.addSecs(qint64(intervalMinutes(grade)) * 60)));
    save();
}

void DueSchedule::setDue(const QString& cardId, const QDateTime& due) {
    localDue();
    m_due.insert(cardId, isoLocalTime(due));
    save();
}

void DueSchedule::save() {
    QJsonObject object;
    for (auto it = m_due.cbegin(); it != m_due.cend(); ++it)
        object.insert(it.key(), it.value());
    m_storage._writeJson(QString::fromLatin1(kFile), object);
}

std::optional<DeckCard> DueSchedule::nextCardOffline(const QString& course) {
    const QList<DeckCard> deck = m_decks.loadCachedDeck(course);
    if (deck.isEmpty())
        return std::nullopt;
    const QMap<QString, QString> due = localDue();
    const QDateTime now = m_now();

    // Most overdue first; on equal times the earlier card in the deck stays.
    const DeckCard* candidate = nullptr;
    QDateTime candidateDue;
    for (const DeckCard& card : deck) {
        const auto entry = due.constFind(card.id);
        if (entry == due.cend())
            continue;
        const auto at = parseIsoTime(*entry);
        if (!at || *at > now)
            continue;
        if (!candidate || *at < candidateDue) {
            candidate = &card;
            candidateDue = *at;
        }
    }
    if (candidate)
        return *candidate;

    for (const DeckCard& card : deck)
        if (!due.contains(card.id))
            return card; // never answered on this device
    return deck.first(); // everything is scheduled ahead
}

QList<DeckCard> DueSchedule::dueSoon(const QString& course) {
    const QList<DeckCard> deck = m_decks.loadCachedDeck(course);
    const QMap<QString, QString> due = localDue();

    QList<QPair<QString, const DeckCard*>> scheduled;
    QList<const DeckCard*> unscheduled;
    for (const DeckCard& card : deck) {
        const auto entry = due.constFind(card.id);
        if (entry == due.cend())
            unscheduled.append(&card);
        else
            scheduled.append({*entry, &card});
    }
    // Texts of one ISO format sort in time order; equal times keep deck order.
    std::stable_sort(scheduled.begin(), scheduled.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<DeckCard> out;
    out.reserve(std::min<qsizetype>(kDueSoonLimit, deck.size()));
    for (const auto& [text, card] : scheduled) {
        if (out.size() == kDueSoonLimit) return out;
        out.append(*card);
    }
    for (const DeckCard* card : unscheduled) {
        if (out.size() == kDueSoonLimit) return out;
        out.append(*card);
    }
    return out;
}

} // namespace lg
