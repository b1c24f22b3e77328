#pragma once
// The user's own cards as the service schedules them: fetched on opening and on refresh, never
// cached. The page's only way to the services; the page updates its widgets on changed(), which
// also follows the settings (the texts are in the interface language).

#include "core/wire/deck_card.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace lg {

class AppServices;
class L10n;

class MyWordsController : public QObject {
    Q_OBJECT
  public:
    struct State {
        bool loading = true;
        QList<MineCard> cards;
        std::optional<QString> error; // the service's message, shown instead of the list
    };

    explicit MyWordsController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }

    QCoro::Task<> initState() { return _load(); }
    // Fetches the list for the primary course; a refresh while one is on the way wins.
    QCoro::Task<> _load();

    // When the card comes back, from now on the services' clock; empty without a due time.
    [[nodiscard]] QString _when(const std::optional<QDateTime>& due) const;
    [[nodiscard]] static QString _when(const L10n& l10n, const std::optional<QDateTime>& due, const QDateTime& now);
    // "answered 3× · in 2 weeks", "not answered yet", in the interface language.
    [[nodiscard]] QString statusLine(const MineCard& card) const;
    [[nodiscard]] static QString statusLine(const L10n& l10n, const MineCard& card, const QDateTime& now);

    // The meaning shown under the term: Russian for Russian readers when the card has it.
    [[nodiscard]] QString meaning(const MineCard& card) const;
    [[nodiscard]] const L10n& l10n() const;

    // Says the term in the card's own course; nothing waits for it.
    void speak(const MineCard& card);

    // Deletes the own card at the service; the list drops it at once on success. Either way the
    // outcome is told through notice().
    QCoro::Task<> _delete(QString cardId);

  signals:
    void changed();
    void notice(const QString& text);

  private:
    AppServices& m_services;
    State m_state;
    int m_loadTicket = 0;
};

} // namespace lg
