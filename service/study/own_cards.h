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

} // namespace lg::service
