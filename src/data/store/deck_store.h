#pragma once
// The local copy of each course's deck, so studying goes on without a connection. Loaded lazily
// per course, then held for the process; every save rewrites the course's file whole.

#include "core/wire/deck_card.h"
#include "core/wire/entry.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace lg {

class Api;
class Notifiers;
class Storage;

class DeckStore {
public:
    struct CourseDeck {
        QString course;
        QList<DeckCard> cards; // in the order the service sent them
    };

    DeckStore(Storage& storage, Api& api, Notifiers& notifiers);

    // Courses in the order they were first loaded or saved in this process.
    [[nodiscard]] const QList<CourseDeck>& deckCache() const { return m_cache; }

    // The course's deck from memory, else from its file (missing or damaged: empty).
    QList<DeckCard> loadCachedDeck(const QString& course);
    // Replaces the course's deck in memory and on disk.
    void saveDeck(const QString& course, const QList<DeckCard>& cards);
    // Refreshes every course of the settings from the service; never fails.
    // True when every course's deck came from the service; a course that failed keeps its stored copy.
    QCoro::Task<bool> syncDecks();
    // Keeps a fetched dictionary article in the cached card; none when no cached deck has the card.
    std::optional<DeckCard> attachEntry(const QString& cardId, const Entry& entry);

    [[nodiscard]] static QString fileName(const QString& course);

private:
    [[nodiscard]] CourseDeck* find(const QString& course);

    Storage& m_storage;
    Api& m_api;
    Notifiers& m_notifiers;
    QList<CourseDeck> m_cache; // a handful of courses: a list keeps first-load order
};

} // namespace lg
