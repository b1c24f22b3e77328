#pragma once
// Brings the authored decks (content/deck/<course>/<unit>.json) into the cards table when they
// changed since the last import. Card ids stay stable, so schedules and answers stay attached;
// a card that left the files is retired: out of the deck, its history kept.

#include "db/database.h"

#include <QList>
#include <QString>

namespace lg::service {

struct DeckImport {
    QString course;
    bool imported = false; // false: unchanged, missing or unreadable (see the log)
    int cards = 0;         // cards in the deck after the import
    int retired = 0;       // cards that left the files
};

// Imports every known course found under `contentDir`/deck; `now` stamps the import.
QList<DeckImport> importDecks(Database& db, const QString& contentDir, const QString& now);

} // namespace lg::service
