/*
 * Keeps the list state behind the My words page and turns each card into display texts. _load
 * fetches the user's cards for the primary course and stores either the list or the service's
 * message, emitting changed() before and after the request. A ticket counter lets only the newest
 * load write its result. _delete asks the service to drop a card, then updates the list, reports
 * through notice() and resyncs the cached decks. The static _when and statusLine take the
 * localiser and the time as arguments, and the member overloads pass in the services' localiser
 * and clock.
 */
#include "pages/my_words/my_words_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"

#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;

MyWordsController::MyWordsController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services) {
    // The status lines are translated when drawn.
    connect(&m_services.notifiers(), &Notifiers::settingsChanged, this, &MyWordsController::changed);
}

QCoro::Task<> MyWordsController::_load() {
    // The controller may be destroyed while a request is pending, so the guard is checked after
    // each await before any member is touched.
    QPointer<MyWordsController> self(this);
    AppServices& services = m_services;
    // Two overlapping loads take tickets 1 and 2, and m_loadTicket ends at 2. When the first load
    // returns, current() is false, so only the second one writes the state.
    const int ticket = ++m_loadTicket;
    const auto current = [&self, ticket] { return self && self->m_loadTicket == ticket; };

    // Only the error is cleared: the old cards stay in the state, so the page can keep showing
    // them during a refresh.
    m_state.loading = true;
    m_state.error.reset();
    emit changed();

    const QString course = services.settings().settings().primaryCourse();
    QList<MineCard> cards;
    std::optional<QString> failure;
    try {
        cards = co_await services.api().fetchMine(course);
    } catch (const ApiException& error) {
        failure = error.message;
        if (error.isOffline())
            failure = *failure + u' ' + services.l10n().t(u"Your words are still studied on the Cards page from this computer."_s);
    }
    // A stale load returns without touching loading. The newer load that outran it clears loading
    // when it finishes.
    if (!current()) co_return;

    m_state.loading = false;
    // On failure the previous cards stay in the state, but the page hides the list while an error
    // is set.
    if (failure) {
        m_state.error = failure;
    } else {
        m_state.cards = std::move(cards);
    }
    emit changed();
}

QString MyWordsController::_when(const std::optional<QDateTime>& due) const {
    return _when(m_services.l10n(), due, m_services.clock()());
}

// Worked values: 90 s gives (90000 + 59999) / 60000 = 2, "in 2 min". 5 h 30 min gives "in 5 h"
// because hours are cut toward zero. 36 h gives one day, "tomorrow".
QString MyWordsController::_when(const L10n& l10n, const std::optional<QDateTime>& due, const QDateTime& now) {
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };
    if (!due) return {};
    const qint64 ms = now.msecsTo(*due);
    // A due time in the past, or exactly now, reads "due now".
    if (ms <= 0) return t(u"due now"_s);
    // A card in its learning steps comes back within minutes or hours: saying "due now" for it
    // contradicts the service's schedule. Round up so a card is never shown as due early.
    const qint64 minute = 60LL * 1000;
    if (ms < 60 * minute)
        return t(u"in {count} min"_s).replace(u"{count}"_s, QString::number((ms + minute - 1) / minute));
    // Whole days from here on, cut toward zero: 36 hours is one day.
    const qint64 days = ms / (24LL * 60 * minute);
    if (days == 0)
        return t(u"in {count} h"_s).replace(u"{count}"_s, QString::number(ms / (60 * minute)));
    if (days == 1) return t(u"tomorrow"_s);
    // The number is placed between two separately translated words: 13 days reads "in 13 days".
    if (days < 14) return t(u"in"_s) + u' ' + QString::number(days) + u' ' + t(u"days"_s);
    // Days are rounded to the nearest week: 17 days (2.43) gives 2, and 18 days (2.57) gives 3.
    const qint64 weeks = qRound64(double(days) / 7.0);
    return t(u"in"_s) + u' ' + QString::number(weeks) + u' ' + t(u"weeks"_s);
}

QString MyWordsController::statusLine(const MineCard& card) const {
    return statusLine(m_services.l10n(), card, m_services.clock()());
}

QString MyWordsController::statusLine(const L10n& l10n, const MineCard& card, const QDateTime& now) {
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };
    // Any reps count below 1 reads "not answered yet".
    QString line = card.reps < 1 ? t(u"not answered yet"_s)
                                 : t(u"answered"_s) + u' ' + QString::number(card.reps) + u"×"_s;
    const QString when = _when(l10n, card.due, now);
    // The separator is added only when _when returned text, so a card without a due time shows
    // just the answer count.
    if (!when.isEmpty()) line += u" · "_s + when;
    return line;
}

QString MyWordsController::meaning(const MineCard& card) const {
    return m_services.l10n().gloss(card.card.trans, card.card.transRu);
}

const L10n& MyWordsController::l10n() const {
    return m_services.l10n();
}

// Because the id is taken by value, the coroutine keeps its own copy across the awaits.
QCoro::Task<> MyWordsController::_delete(QString cardId) {
    QPointer<MyWordsController> self(this);
    AppServices& services = m_services;
    std::optional<QString> failure;
    try {
        co_await services.api().deleteMine(cardId);
    } catch (const ApiException& error) {
        failure = error.message;
    }
    if (!self) co_return;
    if (failure) {
        emit notice(*failure);
        co_return;
    }
    // The card is matched by id, not by position. If a reload happened during the request, the
    // right card still goes; if the id is no longer listed, nothing is removed.
    m_state.cards.removeIf([&cardId](const MineCard& card) { return card.card.id == cardId; });
    emit changed();
    emit notice(l10n().t(u"Card deleted. Its answers stay in your statistics."_s));
    // The cached decks still hold the card for offline study until they are fetched again.
    try {
        // This step uses only the local services reference, not any member.
        co_await services.decks().syncDecks();
    } catch (const ApiException&) {
        // The next sync drops it.
    }
}

void MyWordsController::speak(const MineCard& card) {
    detach(m_services.audio().speak(card.card.term, card.card.course), "speak my word");
}

} // namespace lg
