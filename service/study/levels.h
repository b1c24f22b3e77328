#pragma once
// Starting levels: a learner who claims one has the deck's most frequent words booked as known,
// due back over the following weeks so the claim still gets checked.

#include "db/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace lg::service {

struct StartingLevel {
    QString key;
    QString label; // shown untranslated
    QString hint;  // the program translates it
    int upTo;      // cards up to this frequency rank are booked as known
};

[[nodiscard]] const QList<StartingLevel>& startingLevels();
[[nodiscard]] std::optional<StartingLevel> findStartingLevel(const QString& key);

// The frequency rank that bounds the A2 vocabulary (the "a2" level's reach).
[[nodiscard]] int a2RankLimit();

// How many of the course's shared cards a level of reach upTo would book for a new learner: what
// the level sheet shows next to the rank. Throws DatabaseError when the database fails.
[[nodiscard]] int countCardsUpTo(Database& db, const QString& course, int upTo);

// Books the course's shared cards of rank 1..upTo that the learner has not met as known, due
// from one day to four weeks after `now`, most frequent first. Returns how many were booked;
// throws DatabaseError (nothing booked) when the database fails.
int bookKnownCards(Database& db, const QString& accountId, const QString& course, int upTo,
                   const QDateTime& now);

} // namespace lg::service
