#pragma once
// A card of the user's own words: the four texts as typed, and sending them once. The page
// closes on saved(); on failed() it stays with the texts for another try. The same form edits a
// card the user already has.

#include "core/wire/deck_card.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace lg {

class AppServices;
class L10n;

class NewCardController : public QObject {
    Q_OBJECT
  public:
    struct State {
        QString term;
        QString meaning;
        QString example;
        QString note;
        bool saving = false;
    };

    explicit NewCardController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    // The interface language of the page's texts; a change of it is announced as changed().
    [[nodiscard]] const L10n& l10n() const;
    // The texts as the fields hold them; they are trimmed only when sent.
    void setTerm(const QString& text) { m_state.term = text; }
    void setMeaning(const QString& text) { m_state.meaning = text; }
    void setExample(const QString& text) { m_state.example = text; }
    void setNote(const QString& text) { m_state.note = text; }
    // Edits this card instead of adding one: its texts fill the form, and saving replaces them.
    void startEditing(const DeckCard& card);
    [[nodiscard]] bool editing() const { return !m_editId.isEmpty(); }

    // Sends the card unless the term or the meaning is blank or a save is already on its way,
    // then refreshes the cached decks so the card is studied offline too.
    QCoro::Task<> _save();

  signals:
    void changed();
    void saved();
    void failed(const QString& message);

  private:
    AppServices& m_services;
    State m_state;
    QString m_editId;
};

} // namespace lg
