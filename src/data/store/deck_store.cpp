#include "data/store/deck_store.h"

#include "data/api/api.h"
#include "data/log.h"
#include "data/notifiers.h"
#include "data/store/storage.h"

#include <QJsonArray>

namespace lg {

DeckStore::DeckStore(Storage& storage, Api& api, Notifiers& notifiers)
    : m_storage(storage), m_api(api), m_notifiers(notifiers) {}

QString DeckStore::fileName(const QString& course) {
    return QStringLiteral("lg_deck_") + course + QStringLiteral(".json");
}

DeckStore::CourseDeck* DeckStore::find(const QString& course) {
    for (CourseDeck& deck : m_cache)
        if (deck.course == course)
            return &deck;
    return nullptr;
}

QList<DeckCard> DeckStore::loadCachedDeck(const QString& course) {
    if (const CourseDeck* cached = find(course))
        return cached->cards;

    QList<DeckCard> cards;
    const auto stored = m_storage._readJson(fileName(course));
    if (stored && stored->isArray()) {
        for (const QJsonValue& element : stored->toArray()) {
            if (!element.isObject())
                continue;
            if (auto card = DeckCard::fromJson(element.toObject()))
                cards.append(std::move(*card));
        }
    }
    m_cache.append({course, cards});
    if (!cards.isEmpty())
        m_notifiers.bumpDeck();
    return cards;
}

void DeckStore::saveDeck(const QString& course, const QList<DeckCard>& cards) {
    if (CourseDeck* cached = find(course))
        cached->cards = cards;
    else
        m_cache.append({course, cards});
    m_notifiers.bumpDeck();

    // Written as text so every card keeps its documented key order.
    QList<QByteArray> elements;
    elements.reserve(cards.size());
    for (const DeckCard& card : cards)
        elements.append(card.toJsonText());
    m_storage._writeJsonText(fileName(course), jsonArrayText(elements));
}

namespace {

// Articles fetched for cards the service sends without one are stored with the card: a new copy
// of the deck keeps them, so they still open offline.
QList<DeckCard> keepingArticles(QList<DeckCard> incoming, const QList<DeckCard>& stored) {
    QHash<QString, const Entry*> articles;
    for (const DeckCard& card : stored)
        if (card.entry)
            articles.insert(card.id, &*card.entry);
    if (articles.isEmpty())
        return incoming;
    for (DeckCard& card : incoming)
        if (!card.entry)
            if (const Entry* entry = articles.value(card.id))
                card = card.withEntry(*entry);
    return incoming;
}

} // namespace

QCoro::Task<bool> DeckStore::syncDecks() {
    const QStringList courses = m_notifiers.settings().courses;
    bool allFetched = true;
    for (const QString& course : courses) {
        bool failed = false;
        try {
            const QList<DeckCard> cards = co_await m_api.fetchDeck(course);
            // An empty reply is more likely a service hiccup than an emptied course: keep the cache.
            if (!cards.isEmpty())
                saveDeck(course, keepingArticles(cards, loadCachedDeck(course)));
        } catch (const std::exception& e) {
            qCDebug(lgStore) << "deck sync failed:" << course << e.what();
            failed = true;
        } catch (...) {
            failed = true;
        }
        // Offline: at least have the stored copy in memory.
        if (failed) {
            loadCachedDeck(course);
            allFetched = false;
        }
    }
    co_return allFetched;
}

std::optional<DeckCard> DeckStore::attachEntry(const QString& cardId, const Entry& entry) {
    for (CourseDeck& deck : m_cache) {
        for (qsizetype i = 0; i < deck.cards.size(); ++i) {
            if (deck.cards[i].id != cardId)
                continue;
            const DeckCard updated = deck.cards[i].withEntry(entry);
            QList<DeckCard> cards = deck.cards;
            cards[i] = updated;
            const QString course = deck.course; // saveDeck may not keep `deck` valid
            saveDeck(course, cards);
            return updated;
        }
    }
    return std::nullopt;
}

} // namespace lg
