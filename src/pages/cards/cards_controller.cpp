/*
 * Drives the Cards page's state. _load fetches the next card from the service, or from the local
 * due deck when the fetch fails with any status other than 401 or 403, and then picks the exercise
 * kind and options from the cached deck. _answer submits a grade through the answer queue and
 * updates paired, offline and waiting from the outcome. Each coroutine checks a QPointer after it
 * awaits, and _load also checks a ticket so that only the newest load writes its card. Notifier
 * signals redraw the page, fill in late options or reload after a pairing change.
 */
#include "pages/cards/cards_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"

#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// With a seed, the kinds and options repeat from run to run. Without one, the seed is drawn from
// the global generator.
quint32 seedOrRandom(std::optional<quint32> seed) {
    return seed ? *seed : QRandomGenerator::global()->generate();
}

// Starts planning the reminders when they are on; nothing waits for it.
void rescheduleIfOn(AppServices& services, const CardsController::Rescheduler& reschedule) {
    if (!services.settings().settings().notify) return;
    // A Rescheduler set through setRescheduler replaces the reminder service's own call. Either
    // way, the task goes to detach and nothing here waits for it.
    detach(reschedule ? reschedule() : services.reminders().rescheduleReminders(), "reminder rescheduling");
}

} // namespace

CardsController::CardsController(AppServices& services, std::optional<quint32> seed, QObject* parent)
    : QObject(parent), m_services(services), m_random(seedOrRandom(seed)) {
    m_state.course = m_services.settings().settings().primaryCourse();
    // Pairing or unpairing resets the page to the settings' primary course and starts a new load.
    connect(&m_services.notifiers(), &Notifiers::pairedChanged, this, &CardsController::_onPairing);
    // Courses, the study set, the quiz switch and the language are read from the settings when drawn.
    connect(&m_services.notifiers(), &Notifiers::settingsChanged, this, &CardsController::changed);
    // A deck that arrives after the card gives onDeck a chance to add the multiple-choice options
    // late.
    connect(&m_services.notifiers(), &Notifiers::deckChanged, this, &CardsController::onDeck);
}

QStringList CardsController::courses() const {
    return m_services.settings().settings().courses;
}

std::optional<QString> CardsController::studySet() const {
    return m_services.settings().settings().studySet;
}

const L10n& CardsController::l10n() const {
    return m_services.l10n();
}

void CardsController::play() {
    if (const std::optional<QString> url = audioUrl()) detach(m_services.audio().playAudio(*url), "play");
}

void CardsController::onDeck() {
    // Only a loaded card that is not yet revealed and has at most one option takes new options.
    // Once the card is revealed, the tiles stay as they were.
    if (m_state.loading || !m_state.card || m_state.revealed || m_state.options.size() > 1) return;
    // Every cached deck of the current course is tried. Options are rebuilt with the shared
    // generator, and changed fires only when they yield two or more.
    for (const DeckStore::CourseDeck& cached : m_services.decks().deckCache()) {
        if (cached.course != m_state.course) continue;
        m_state.options = buildOptions(*m_state.card, m_state.kind, cached.cards, m_random);
        if (m_state.options.size() > 1) emit changed();
    }
}

bool CardsController::usesQuiz() const {
    // Needs both the settings switch and at least two options. A card with one option or none is
    // asked as plain reveal-and-grade.
    return m_services.settings().settings().quizMode && m_state.options.size() > 1;
}

std::optional<QString> CardsController::audioUrl() const {
    if (!m_state.card) return std::nullopt;
    return m_state.card->audioUrl(m_services.serviceUrl());
}

QCoro::Task<> CardsController::initState() {
    QPointer<CardsController> self(this);
    co_await _load();
    // _load may outlive the controller, so the level offer runs only if the controller still
    // exists.
    if (!self) co_return;
    co_await _maybeOfferLevel();
}

void CardsController::_onPairing() {
    m_state.course = m_services.settings().settings().primaryCourse();
    detach(_load(), "card load");
}

QCoro::Task<> CardsController::_load() {
    QPointer<CardsController> self(this);
    AppServices& services = m_services;
    // Each call takes the next number. If Next is pressed twice, the first load (ticket 1) finds
    // m_loadTicket at 2 after its await and drops its result.
    const int ticket = ++m_loadTicket;
    // A load that an earlier "Next" or refresh overtook must not replace the newer card.
    const auto current = [&self, ticket] { return self && self->m_loadTicket == ticket; };

    // These are reset before any await, so the page shows the spinner and keeps no choice, reveal
    // or grade from the previous card.
    m_state.loading = true;
    m_state.chosen.reset();
    m_state.revealed = false;
    m_state.graded = false;
    emit changed();

    const std::optional<QString> token = co_await services.tokens().deviceToken();
    if (!current()) co_return;
    // No token, or an empty one, means the device is not linked. The pairing prompt shows without
    // asking the service.
    if (!token || token->isEmpty()) {
        m_state.paired = false;
        m_state.loading = false;
        emit changed();
        co_return;
    }

    const QString course = m_state.course;
    const QString unit = services.settings().settings().studySet.value_or(QString());
    NextCard next;
    std::optional<int> failure;
    // Only ApiException is caught, and its status is kept. Any other exception ends this coroutine
    // with loading still true.
    try {
        next = co_await services.api().fetchNext(course, unit);
    } catch (const ApiException& error) {
        failure = error.status;
    }
    if (!current()) co_return;

    // 401 and 403 mean the service refused the device, which shows as unpaired rather than
    // offline.
    if (failure && (*failure == 401 || *failure == 403)) {
        m_state.paired = false;
        m_state.loading = false;
        emit changed();
        co_return;
    }
    // Any other ApiException status counts as offline, and the card comes from the local due deck.
    const bool offline = failure.has_value();
    if (offline) {
        // The study set plays no part offline: the local deck has no notion of it.
        next.card = services.due().nextCardOffline(course);
        // Never answered on this device: as new as the service would call it online.
        next.isNew = next.card && !services.due().localDue().contains(next.card->id);
    }

    // The options come from the local deck, read from its file when it is not in memory yet (read
    // before the state changes: a first read is announced on the deck notifier).
    const QList<DeckCard> deck = next.card ? services.decks().loadCachedDeck(course) : QList<DeckCard>();
    m_state.loading = false;
    m_state.offline = offline;
    // The number of queued answers is read after the fetch, so the badge matches the queue at the
    // moment this card shows.
    m_state.waiting = int(services.queue().pendingAnswers().size());
    // The token is there and the service did not refuse it: also with nothing due, the page is
    // the study screen, not the pairing prompt.
    m_state.paired = true;
    m_state.card = next.card;
    m_state.isNew = next.card && next.isNew;
    if (next.card) {
        // The kind is picked with the new flag, and the options come from the deck loaded above.
        // Both draw from m_random, so a seeded controller repeats them.
        m_state.kind = pickKind(*next.card, m_state.isNew, m_random);
        m_state.options = buildOptions(*next.card, m_state.kind, deck, m_random);
    } else {
        // With nothing due, the kind is neutral and there are no options, so the page shows its
        // all-done panel.
        m_state.kind = ExerciseKind::recognise;
        m_state.options.clear();
    }
    emit changed();
    // When online with queued answers, they are sent now in the background instead of waiting for
    // the next answer.
    if (!offline && m_state.waiting > 0) detach(_sendWaiting(), "answers waiting");

    // The card's recording is prefetched so that Listen can start without a download.
    if (const std::optional<QString> url = audioUrl()) {
        QStringList urls;
        urls.append(*url);
        detach(services.audio().prefetchAudio(urls), "audio prefetch");
    }
}

QCoro::Task<> CardsController::_sendWaiting() {
    QPointer<CardsController> self(this);
    AppServices& services = m_services;
    // After the flush, the queue is counted again. Whatever is still pending stays in waiting.
    co_await services.queue().flushQueue();
    if (!self) co_return;
    m_state.waiting = int(services.queue().pendingAnswers().size());
    emit changed();
}

QCoro::Task<> CardsController::_answer(Grade grade, std::optional<DeckCard> chosen) {
    // Without a card on screen, an answer has nothing to refer to and is ignored.
    if (!m_state.card) co_return;
    QPointer<CardsController> self(this);
    AppServices& services = m_services;
    // Copied before any await, so the call at the end does not read through this, which may
    // already be destroyed.
    const Rescheduler reschedule = m_reschedule;

    // The answer shows at once. The submission below may take a while or end queued.
    m_state.chosen = std::move(chosen);
    m_state.revealed = true;
    emit changed();

    const QString cardId = m_state.card->id;
    const QString exercise = exerciseCode(m_state.kind);
    bool unpaired = false;
    bool delivered = true;
    try {
        // delivered starts true. submitAnswer reports false when the answer was only queued on
        // this device.
        delivered = co_await services.queue().submitAnswer(cardId, gradeNumber(grade), exercise);
    } catch (const ApiException& error) {
        // Only an unpaired refusal is handled here. Any other ApiException leaves the coroutine,
        // and then the reminders are not rescheduled.
        if (!error.isUnpaired()) throw;
        unpaired = true;
    }
    // After the await, only self is used for the state. Services was bound to a reference before
    // the await and stays usable.
    if (self) {
        if (unpaired) {
            self->m_state.paired = false;
            emit self->changed();
        } else if (!delivered) {
            self->m_state.offline = true;
            self->m_state.waiting = int(services.queue().pendingAnswers().size());
            emit self->changed();
        } else if (self->m_state.waiting != 0) {
            // Delivering this one sent the queued ones before it.
            self->m_state.waiting = int(services.queue().pendingAnswers().size());
            emit self->changed();
        }
    }
    // The answer moved the local schedule, whatever the service said; the reminders follow it.
    rescheduleIfOn(services, reschedule);
}

QCoro::Task<> CardsController::grade(Grade grade) {
    // Grading needs a revealed card that is not yet graded and not answered by a tile. A set
    // chosen means the answer came from multiple choice.
    if (!m_state.card || !m_state.revealed || m_state.graded || m_state.chosen) co_return;
    // Set before anything waits, so a second press finds the card graded.
    m_state.graded = true;
    co_await _answer(grade, std::nullopt);
}

QCoro::Task<> CardsController::pickOption(DeckCard option) {
    if (!m_state.card || m_state.revealed) co_return;
    // The picked option decides the grade: right gives good, anything else gives again. The option
    // is kept so the tiles can mark it.
    const Grade grade = isRightOption(m_state.kind, option, *m_state.card) ? Grade::good : Grade::again;
    co_await _answer(grade, std::move(option));
}

void CardsController::reveal() {
    if (!m_state.card || m_state.revealed) return;
    m_state.revealed = true;
    emit changed();
}

QCoro::Task<> CardsController::pickCourse(QString code) {
    // Only the page's state changes. The settings keep their primary course, and _onPairing
    // returns to it.
    m_state.course = code;
    co_await _load();
}

QCoro::Task<> CardsController::refresh() {
    QPointer<CardsController> self(this);
    // The decks are synced first, so the reload below can take its options from fresh cached
    // decks.
    co_await m_services.decks().syncDecks();
    if (!self) co_return;
    co_await _load();
}

QCoro::Task<> CardsController::applyStudySet(std::optional<QString> set) {
    // None means the sheet was dismissed. Empty text clears the set, and any other text selects
    // that set.
    if (!set) co_return;
    Settings::Changes changes;
    if (set->isEmpty())
        changes.clearStudySet = true;
    else
        changes.studySet = *set;
    // The set is saved before the reload, because _load reads the study set from the settings.
    m_services.settings().saveSettings(m_services.settings().settings().copyWith(changes));
    co_await _load();
}

void CardsController::markLevelAsked() {
    Settings::Changes changes;
    changes.levelAsked = true;
    m_services.settings().saveSettings(m_services.settings().settings().copyWith(changes));
}

QCoro::Task<> CardsController::_maybeOfferLevel() {
    // Once the offer has been answered or skipped, the service is not asked again.
    if (m_services.settings().settings().levelAsked) co_return;
    QPointer<CardsController> self(this);
    std::optional<Progress> progress;
    // Any failure leaves levelAsked unset, so the offer is tried at the next start.
    try {
        progress = co_await m_services.api().fetchProgress();
    } catch (...) {
        // Asked again the next time the page starts.
    }
    if (!self || !progress) co_return;
    // An account that has already answered needs no starting level. It is marked as asked without
    // showing the offer.
    if (progress->answers > 0) {
        markLevelAsked();
        co_return;
    }
    m_state.showLevelOffer = true;
    emit changed();
}

QCoro::Task<> CardsController::pickLevel(LevelPicker pick, bool fromOffer) {
    QPointer<CardsController> self(this);
    // The picker gives no value when dismissed, and then neither the offer nor the card changes.
    const std::optional<int> known = co_await pick();
    if (!self || !known) co_return;
    if (fromOffer)
        co_await levelChosen();
    else
        co_await _load();
}

QCoro::Task<> CardsController::levelChosen() {
    // Marked as asked and hidden before the reload, so the load's changed signal draws the page
    // without the offer.
    markLevelAsked();
    m_state.showLevelOffer = false;
    co_await _load();
}

// Answers the offer without reloading. The card already on screen stays.
void CardsController::startFromScratch() {
    markLevelAsked();
    m_state.showLevelOffer = false;
    emit changed();
}

} // namespace lg
