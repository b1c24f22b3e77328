#pragma once
// The learner's own cards: written by the program (a word with its meaning) or taken from the
// dictionary's lexicon, each in the account's set "mine" and due at once.

#include "core/wire/deck_card.h"
#include "db/database.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lg::service {

// A generous ceiling per account and course against runaway clients.
inline constexpr int kMaxOwnCards = 5000;

struct OwnCard {
    QString id;
    bool added = false;     // false: the account already had the same word with the same meaning
    QString refused;        // why it was not added (the ceiling); empty otherwise
};

// Adds `card` (given a fresh id and the set "mine") to the account's own cards and schedules it.
// The same term with the same English meaning again is the card already there, not a second one.
[[nodiscard]] OwnCard addOwnCard(Database& db, const QString& accountId, DeckCard card, const QDateTime& now);

enum class OwnCardChange { Done, Unchanged, NotFound };

// Replaces the term, meaning, note and example of the account's own card `card.id`; its id, set,
// course and schedule stay. NotFound for a card that is not this account's or was deleted.
[[nodiscard]] OwnCardChange editOwnCard(Database& db, const QString& accountId, const DeckCard& card);

// Retires the account's own card: it leaves the lists and the study queue, while its answers
// (and so the statistics) stay. Unchanged when it was retired already; NotFound when it is not
// this account's card.
[[nodiscard]] OwnCardChange deleteOwnCard(Database& db, const QString& accountId, const QString& cardId);

} // namespace lg::service
