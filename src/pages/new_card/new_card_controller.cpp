/*
 * Holds the form's four texts and sends them as a new card or as a replacement for an existing
 * one. The setters store raw text without signalling. startEditing records the card's id and
 * texts, which makes _save call editMine instead of addMine. _save trims the texts, ignores blanks
 * and overlapping calls, and then either emits saved() after the service and the deck sync
 * succeed, or clears saving and emits failed() on an ApiException.
 */
#include "pages/new_card/new_card_controller.h"

#include "data/api/api_exception.h"
#include "data/l10n.h"
#include "services/app_services.h"

#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;

NewCardController::NewCardController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services) {
    connect(&services.l10n(), &L10n::languageChanged, this, &NewCardController::changed);
}

const L10n& NewCardController::l10n() const {
    return m_services.l10n();
}

void NewCardController::startEditing(const DeckCard& card) {
    m_editId = card.id;
    m_state.term = card.term;
    m_state.meaning = card.trans;
    m_state.example = card.exT.value_or(QString());
    m_state.note = card.note.value_or(QString());
    emit changed();
}

QCoro::Task<> NewCardController::_save() {
    const QString term = m_state.term.trimmed();
    const QString meaning = m_state.meaning.trimmed();
    // A term of only spaces trims to empty, so the call returns without emitting changed().
    if (term.isEmpty() || meaning.isEmpty() || m_state.saving) co_return;

    QPointer<NewCardController> self(this);
    AppServices& services = m_services;
    m_state.saving = true;
    emit changed();

    Api::NewMine card;
    card.term = term;
    card.trans = meaning;
    card.course = services.settings().settings().primaryCourse();
    // Both go out even when empty.
    card.exT = m_state.example.trimmed();
    card.note = m_state.note.trimmed();

    std::optional<QString> failure;
    try {
        if (!m_editId.isEmpty())
            co_await services.api().editMine(m_editId, card);
        else
            co_await services.api().addMine(card);
        // The deck sync is in the same try block as the save, so a failing sync also ends in
        // failed(), even after the service accepted the card.
        co_await services.decks().syncDecks();
    } catch (const ApiException& error) {
        failure = error.message;
        if (error.isOffline())
            failure = *failure + u' ' + services.l10n().t(u"The form keeps your text for another try."_s);
    }
    // If the controller was destroyed during the awaits, it returns without touching any member.
    if (!self) co_return;

    if (failure) {
        m_state.saving = false;
        emit changed();
        emit failed(*failure);
        co_return;
    }
    // Saving stays set: the card is in, and the page is closing.
    emit saved();
}

} // namespace lg
