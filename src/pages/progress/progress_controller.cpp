#include "pages/progress/progress_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"

#include <QJsonObject>
#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;

ProgressController::ProgressController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services) {
    m_state.course = m_services.settings().settings().primaryCourse();
    connect(&m_services.notifiers(), &Notifiers::pairedChanged, this, &ProgressController::_onPairing);
    // The language is read from the settings when drawn.
    connect(&m_services.notifiers(), &Notifiers::settingsChanged, this, &ProgressController::changed);
}

const L10n& ProgressController::l10n() const {
    return m_services.l10n();
}

QList<progress::OrderedUnit> ProgressController::orderedUnits() const {
    return progress::orderedUnits(m_state.course, m_state.units);
}

DeckCard ProgressController::weakCard(const Stats::WeakCard& weak) {
    // The page's course first: a card id is unique across courses, but that deck is the likely one.
    QStringList courses{m_state.course};
    for (const QString& course : m_services.settings().settings().courses)
        if (!courses.contains(course)) courses.append(course);
    for (const QString& course : courses)
        for (const DeckCard& card : m_services.decks().loadCachedDeck(course))
            if (card.id == weak.id) return card;
    DeckCard card;
    card.id = weak.id;
    card.course = m_state.course;
    card.term = weak.term;
    card.trans = weak.trans;
    return card;
}

void ProgressController::_onPairing() {
    m_state.course = m_services.settings().settings().primaryCourse();
    detach(_load(), "progress load");
}

QCoro::Task<> ProgressController::_load() {
    QPointer<ProgressController> self(this);
    AppServices& services = m_services;
    const int ticket = ++m_loadTicket;
    // Loads are not queued; one that a newer load overtook must not put older numbers back.
    const auto current = [&self, ticket] { return self && self->m_loadTicket == ticket; };

    m_state.loading = true;
    emit changed();

    const std::optional<QString> token = co_await services.tokens().deviceToken();
    if (!current()) co_return;
    if (!token || token->isEmpty()) {
        m_state.paired = false;
        m_state.loading = false;
        emit changed();
        co_return;
    }

    const QString course = m_state.course;
    QJsonObject raw;
    QList<UnitStat> units;
    std::optional<ApiException> failure;
    try {
        raw = co_await services.api().fetchStatsJson();
        if (current()) units = co_await services.api().fetchUnits(course);
    } catch (const ApiException& error) {
        failure = error;
    }
    if (!current()) co_return;

    if (failure && failure->isUnpaired()) {
        m_state.paired = false;
        m_state.loading = false;
        emit changed();
        co_return;
    }
    if (failure) {
        // The statistics do not depend on the course: the stored copy is shown whatever course it
        // was stored for, and the units keep what they held.
        if (const std::optional<QJsonObject> stored = services.stats().cachedStats()) {
            const QJsonValue copy = stored->value(u"stats"_s);
            if (copy.isObject()) m_state.stats = Stats::fromJson(copy.toObject());
        }
        m_state.offline = true;
        m_state.paired = true;
        m_state.loading = false;
        emit changed();
        co_return;
    }

    QJsonObject stored;
    stored.insert(u"stats"_s, raw);
    stored.insert(u"course"_s, course);
    services.stats().cacheStats(stored);

    m_state.stats = Stats::fromJson(raw);
    m_state.units = units;
    m_state.offline = false;
    m_state.paired = true;
    m_state.loading = false;
    emit changed();
}

} // namespace lg
