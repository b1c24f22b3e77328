#pragma once
// The Phrasebook page's state: the search over the phrases of the primary course's deck, as the
// deck cache holds them (nothing is fetched). The page's only way to the services; changed()
// follows the query, the decks and the settings.

#include "core/wire/deck_card.h"

#include <QList>
#include <QObject>
#include <QString>

namespace lg {

class AppServices;
class L10n;

class PhrasebookController : public QObject {
    Q_OBJECT
  public:
    explicit PhrasebookController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const QString& query() const { return m_query; }
    // The search field changed: its trimmed text is the query.
    void setQuery(const QString& text);

    // The phrases of the primary course's deck ("frases" and "madeira" units) in deck order, those
    // that hold the query in their term or a translation, ignoring case.
    [[nodiscard]] QList<DeckCard> _phrases() const;
    // What an empty list says: no deck at all, or nothing matching.
    [[nodiscard]] QString emptyMessage() const;
    [[nodiscard]] QString gloss(const DeckCard& card) const;
    // Says the phrase in its course's language.
    void speak(const DeckCard& card);
    [[nodiscard]] const L10n& l10n() const;

  signals:
    void changed();

  private:
    AppServices& m_services;
    QString m_query;
};

} // namespace lg
