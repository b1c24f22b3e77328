/*
 * Holds the phrasebook's search query and answers the page from the deck cache and the settings on
 * each call: _phrases() filters, emptyMessage() explains an empty result, and gloss() and speak()
 * act on one card. changed() fires on a new query and on the deck and settings notifiers, so the
 * page asks again after each.
 */
#include "pages/phrasebook/phrasebook_controller.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"

namespace lg {

using namespace Qt::StringLiterals;

PhrasebookController::PhrasebookController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services) {
    // The decks and the primary course in the settings both decide which phrases _phrases()
    // returns.
    connect(&services.notifiers(), &Notifiers::deckChanged, this, &PhrasebookController::changed);
    connect(&services.notifiers(), &Notifiers::settingsChanged, this, &PhrasebookController::changed);
}

const L10n& PhrasebookController::l10n() const {
    return m_services.l10n();
}

void PhrasebookController::setQuery(const QString& text) {
    const QString query = text.trimmed();
    // A trailing space typed in the field trims to the same query, so no redraw follows.
    if (query == m_query) return;
    m_query = query;
    emit changed();
}

QList<DeckCard> PhrasebookController::_phrases() const {
    const QString course = m_services.settings().settings().primaryCourse();
    const QString needle = m_query.toLower();
    QList<DeckCard> phrases;
    for (const DeckStore::CourseDeck& deck : m_services.decks().deckCache()) {
        if (deck.course != course) continue;
        for (const DeckCard& card : deck.cards) {
            const QString unit = card.unit.value_or(QString());
            // A card without a unit compares as an empty string and is left out.
            if (unit != u"frases" && unit != u"madeira") continue;
            // An empty query lets every phrase of the two units through.
            if (!needle.isEmpty() && !card.term.toLower().contains(needle) && !card.trans.toLower().contains(needle) &&
                !card.transRu.value_or(QString()).toLower().contains(needle))
                continue;
            phrases.append(card);
        }
    }
    return phrases;
}

QString PhrasebookController::emptyMessage() const {
    // Any cached deck with cards counts, of any course, so an empty list then reads as "nothing
    // matches".
    for (const DeckStore::CourseDeck& deck : m_services.decks().deckCache())
        if (!deck.cards.isEmpty()) return l10n().t(u"Nothing matches that."_s);
    return l10n().t(u"The deck has not been downloaded yet."_s);
}

QString PhrasebookController::gloss(const DeckCard& card) const {
    return l10n().gloss(card.trans, card.transRu);
}

// The card's course is passed as the language to speak in.
void PhrasebookController::speak(const DeckCard& card) {
    detach(m_services.audio().speak(card.term, card.course), "speak");
}

} // namespace lg
