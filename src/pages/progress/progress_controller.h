#pragma once
// The Progress page's state and its one job: fetching the learner's numbers and the course's units
// from the service, keeping a copy on disk, and showing that copy when the service cannot be
// reached. It is the page's only way to the services and never touches a widget; the page redraws
// on changed(), which also follows the settings (language) and the pairing counter.

#include "core/wire/deck_card.h"
#include "core/wire/stats.h"
#include "core/wire/study.h"
#include "pages/progress/progress_rules.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace lg {

class AppServices;
class L10n;

class ProgressController : public QObject {
    Q_OBJECT
  public:
    struct State {
        bool loading = true;
        bool paired = true;   // false without a device token or when the service refused it
        bool offline = false; // the numbers shown are the stored copy
        std::optional<Stats> stats;
        QList<UnitStat> units;
        QString course = QStringLiteral("pt");
    };

    explicit ProgressController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;
    // The units in teaching order, each with whether it is open.
    [[nodiscard]] QList<progress::OrderedUnit> orderedUnits() const;
    // The card behind a "keeps slipping" row: the cached deck's copy (with its article when it has
    // one), else a card made of what the statistics say about it.
    [[nodiscard]] DeckCard weakCard(const Stats::WeakCard& weak);

    // Statistics, then units, then the copy on disk; the stored copy when the service fails.
    QCoro::Task<> _load();
    // The refresh button and F5; the page keeps its course.
    QCoro::Task<> refresh() { return _load(); }
    // The device was linked or unlinked: the settings' course, and load.
    void _onPairing();

  signals:
    void changed();

  private:
    AppServices& m_services;
    State m_state;
    int m_loadTicket = 0; // only the newest load changes the state
};

} // namespace lg
