/*
 * Backs the Settings page without touching any widget. It reads settings, theme, update and deck
 * data live through AppServices, and it keeps its own State: the device token, the audio-cache
 * size, queued reminders and waiting answers. Most notifier signals it listens to only re-emit
 * changed; pairedChanged instead re-reads State through _refresh. Each setter copies the stored
 * Settings with one field changed and hands it to _update, which saves, then cancels or replans
 * the reminders from the last-read link state, then refreshes. Coroutines hold a QPointer to the
 * controller and stop before touching members once it is gone, because an await can outlast it.
 */
#include "pages/settings/settings_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "data/offline/pack_error.h"
#include "services/app_services.h"
#include "ui/theme.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace lg {

using namespace Qt::StringLiterals;

namespace {
// Delay before an unanswered keychain is asked again. m_retryArmed keeps at most one such timer
// pending at a time.
constexpr int kKeychainRetryMs = 3000;
} // namespace

const QList<SettingsController::Course>& SettingsController::courseTable() {
    // Built once on first call. The page creates its chips in this order and later matches them to
    // this table by index, so entries are only ever appended.
    static const QList<Course> table{{u"pt"_s, u"Portuguese"_s}, {u"en"_s, u"English"_s}};
    return table;
}

const QStringList& SettingsController::textSizeLabels() {
    static const QStringList labels{u"Small"_s, u"Normal"_s, u"Large"_s, u"Largest"_s};
    return labels;
}

QString SettingsController::textSizeLabel(double scale) {
    // The bands sit around the scales that textScaleOf hands out, so every label round-trips: 1.15
    // falls in [1.1, 1.3) and gives "Large". A stored scale between them, such as 1.05, still
    // lands in a band, here "Normal".
    if (scale <= 0.95) return u"Small"_s;
    if (scale < 1.1) return u"Normal"_s;
    if (scale < 1.3) return u"Large"_s;
    return u"Largest"_s;
}

double SettingsController::textScaleOf(const QString& label) {
    // Indexed by position in textSizeLabels, so both lists must keep the same four entries in the
    // same order.
    static const double scales[] = {0.9, 1.0, 1.15, 1.35};
    const qsizetype at = textSizeLabels().indexOf(label);
    // An unknown label gives 1.0, the "Normal" scale, rather than failing.
    return at < 0 ? 1.0 : scales[at];
}

std::optional<int> SettingsController::leadingNumber(const QString& option) {
    // Counts the digits at the very start: "30 min" stops at 2 and gives 30, and "9:00" gives 9.
    qsizetype end = 0;
    while (end < option.size() && option.at(end).isDigit()) ++end;
    // With no leading digit, as in "min" or an empty string, the caller gets no value and changes
    // nothing.
    if (end == 0) return std::nullopt;
    // QString::toInt yields 0 when the digit run is too large for an int.
    return option.left(end).toInt();
}

SettingsController::SettingsController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services) {
    Notifiers& notifiers = services.notifiers();
    // These signals only ask the page to redraw. Settings, theme, update and deck are read live,
    // so nothing has to be re-read here.
    connect(&notifiers, &Notifiers::settingsChanged, this, &SettingsController::changed);
    connect(&notifiers, &Notifiers::themeChanged, this, &SettingsController::changed);
    connect(&notifiers, &Notifiers::updateAvailableChanged, this, &SettingsController::changed);
    connect(&notifiers, &Notifiers::deckChanged, this, &SettingsController::changed);
    // Linked or unlinked from another page: the Device row follows.
    connect(&notifiers, &Notifiers::pairedChanged, this, [this] { detach(_refresh(), "settings refresh"); });
    // Dictionary changes also just redraw, since packRows reads the dictionary on every call.
    connect(&services.dictionary(), &OfflineDict::changesChanged, this, &SettingsController::changed);
}

const Settings& SettingsController::settings() const {
    return m_services.settings().settings();
}

bool SettingsController::light() const {
    return m_services.notifiers().light();
}

const std::optional<UpdateInfo>& SettingsController::update() const {
    return m_services.notifiers().updateAvailable();
}

const L10n& SettingsController::l10n() const {
    return m_services.l10n();
}

QString SettingsController::t(const QString& english) const {
    return m_services.l10n().t(english);
}

// Uses each course in settings order. A course with no cached deck shows a count of 0.
QString SettingsController::deckLine() const {
    QStringList parts;
    const QList<DeckStore::CourseDeck>& cache = m_services.decks().deckCache();
    for (const QString& course : settings().courses) {
        qsizetype count = 0;
        for (const DeckStore::CourseDeck& deck : cache)
            if (deck.course == course) count = deck.cards.size();
        parts.append(l10n::count(count, settings().ui) + u' ' + course.toUpper());
    }
    return parts.join(u" · "_s);
}

QList<SettingsController::PackRow> SettingsController::packRows() const {
    const OfflineDict& dict = m_services.dictionary();
    const bool russian = settings().ui == u"ru"_s;
    QList<PackRow> rows;
    for (const PackInfo& pack : dict.packCatalogue()) {
        // Packs whose id starts with "ru" are skipped unless the interface is Russian. The page
        // fills its pack lines by position in this list.
        if (pack.id.startsWith(u"ru"_s) && !russian) continue;
        PackRow row{pack.id, pack.title, pack.entries, pack.megabytes, dict.installed(pack.id), std::nullopt};
        const auto progress = dict.downloadProgress().constFind(pack.id);
        // An entry in the progress map means the pack is downloading. Its fraction becomes a whole
        // percent, so 0.426 shows as 43.
        if (progress != dict.downloadProgress().constEnd()) row.percent = int(std::lround(*progress * 100));
        rows.append(row);
    }
    return rows;
}

QCoro::Task<> SettingsController::initState() {
    // Guards the members across the awaits below. services is copied to a local for the same
    // reason.
    QPointer<SettingsController> self(this);
    AppServices& services = m_services;
    // The decks of the settings' courses, for the Deck row (read from their files when not loaded).
    for (const QString& course : services.settings().settings().courses) services.decks().loadCachedDeck(course);
    co_await _refresh();
    if (!self) co_return;
    // The pack scan runs after the first draw, so the page is filled before the scan ends.
    co_await services.dictionary().scan();
    if (self) emit changed();
}

QCoro::Task<> SettingsController::_refresh() {
    QPointer<SettingsController> self(this);
    AppServices& services = m_services;
    // The three reads are awaited one after another. State is written only after all of them
    // return and the controller still exists, then changed is emitted once.
    const std::optional<QString> token = co_await services.tokens().deviceToken();
    const qint64 cacheBytes = co_await services.audio().audioCacheBytes();
    const int queued = co_await services.reminders().pendingCount();
    const int waiting = int(services.queue().pendingAnswers().size());
    if (!self) co_return;
    // An empty token counts as not linked, the same as no token at all.
    m_state.token = token && !token->isEmpty() ? token : std::nullopt;
    // The link is "unknown" only when no token was read and the token service reports that it
    // could not tell.
    m_state.tokenUnknown = !m_state.token && services.tokens().unknown();
    // While the keychain stays silent, this re-arms after each timed refresh, polling every
    // kKeychainRetryMs until it answers. The timer's context object is this, so it does not fire
    // after the controller is destroyed.
    if (m_state.tokenUnknown && !m_retryArmed) {
        // A keychain that did not answer is asked again, as the pairing prompt does.
        m_retryArmed = true;
        QTimer::singleShot(kKeychainRetryMs, this, [this] {
            // Cleared before the refresh so that a refresh which still finds the link unknown can
            // arm the next retry.
            m_retryArmed = false;
            detach(_refresh(), "settings refresh");
        });
    }
    m_state.cacheBytes = cacheBytes;
    m_state.remindersQueued = queued;
    m_state.answersWaiting = waiting;
    emit changed();
}

QCoro::Task<> SettingsController::_update(Settings settings) {
    QPointer<SettingsController> self(this);
    AppServices& services = m_services;
    // The link state is taken from the last refresh, before anything is saved or awaited.
    const bool linked = m_state.token.has_value();
    const bool unknown = m_state.tokenUnknown;
    // The settings are saved before any reminder work, so the page redraws from the new values
    // even while the reminder calls are still pending.
    services.settings().saveSettings(settings);
    if (unknown) {
        // Whether a device is linked cannot be told just now: the reminders stay as they are.
    } else if (!settings.notify || !linked) {
        // Turning reminders off, or having no linked device, removes every planned reminder.
        co_await services.reminders().cancelReminders();
    } else {
        // Permission is requested before the reminders are planned again from the new settings.
        co_await services.reminders().requestNotificationPermission();
        co_await services.reminders().rescheduleReminders();
    }
    if (self) co_await _refresh();
}

QCoro::Task<> SettingsController::setNotify(bool on) {
    // copyWith changes only the named field and keeps the rest of the stored settings.
    return _update(settings().copyWith({.notify = on}));
}

QCoro::Task<> SettingsController::setIntervalMin(int minutes) {
    return _update(settings().copyWith({.intervalMin = minutes}));
}

QCoro::Task<> SettingsController::setStartHour(int hour) {
    return _update(settings().copyWith({.startHour = hour}));
}

QCoro::Task<> SettingsController::setEndHour(int hour) {
    return _update(settings().copyWith({.endHour = hour}));
}

QCoro::Task<> SettingsController::setQuizMode(bool on) {
    return _update(settings().copyWith({.quizMode = on}));
}

QCoro::Task<> SettingsController::toggleCourse(QString code) {
    QStringList courses = settings().courses;
    // A new code is added, and a present one is removed only while another course remains.
    // Toggling the last course leaves the list as it is, and it is still saved.
    if (!courses.contains(code))
        courses.append(code);
    else if (courses.size() > 1)
        courses.removeAll(code);
    // "Added" is read from the sizes: ["pt"] plus "en" makes 2, which is more than 1.
    const bool added = courses.size() > settings().courses.size();
    Settings::Changes change;
    change.courses = courses;
    QPointer<SettingsController> self(this);
    co_await _update(settings().copyWith(change));
    // A course switched on brings its deck at once, not at the next start.
    if (added && self) {
        // The deck sync runs after the save, so it sees the new course list.
        co_await m_services.decks().syncDecks();
        if (self) emit changed();
    }
}

QCoro::Task<> SettingsController::setTextScale(double scale) {
    return _update(settings().copyWith({.textScale = scale}));
}

void SettingsController::toggleTheme() {
    lg::toggleTheme(m_services.storage(), m_services.notifiers());
}

QCoro::Task<> SettingsController::chooseLanguage(QString code, Sheet offerForms) {
    QPointer<SettingsController> self(this);
    Settings::Changes change;
    change.ui = code;
    // Choosing Russian also turns ruEnabled on, and any other code turns it off.
    change.ruEnabled = code == u"ru"_s;
    // Saved at once (the page redraws in the new language); the reminders may take their time.
    detach(_update(settings().copyWith(change)), "settings update");
    // The forms-pack offer is made only for Russian, and only when the page supplied an offer.
    if (code == u"ru"_s && self && offerForms) co_await offerForms();
}

QCoro::Task<> SettingsController::_pair(Dialog dialog) {
    QPointer<SettingsController> self(this);
    // pairing shows the spinner and hides the Pair button until the dialog ends. The dialog's
    // result is not used; the refresh reads the token instead.
    m_state.pairing = true;
    emit changed();
    co_await dialog();
    if (!self) co_return;
    m_state.pairing = false;
    emit changed();
    co_await _refresh();
}

QCoro::Task<> SettingsController::_unpair(Dialog confirm) {
    QPointer<SettingsController> self(this);
    AppServices& services = m_services;
    const bool confirmed = co_await confirm();
    if (!confirmed || !self) co_return;
    // The token is cleared, the stats are forgotten and the reminders are cancelled, in that
    // order, before the pairing change is announced.
    co_await services.tokens().clearDeviceToken();
    services.stats().forget();
    co_await services.reminders().cancelReminders();
    services.notifiers().bumpPaired();
    if (self) co_await _refresh();
}

QCoro::Task<> SettingsController::pickLevel(Sheet picker) {
    co_await picker();
}

QCoro::Task<> SettingsController::syncDecks() {
    QPointer<SettingsController> self(this);
    const bool fetched = co_await m_services.decks().syncDecks();
    if (!self) co_return;
    emit changed();
    // A false result from syncDecks means that nothing was fetched, and the message says that the
    // stored deck stays in use.
    emit notice(fetched ? t(u"Deck synced"_s)
                        : t(u"The deck could not be synced — no connection. The stored deck is still used."_s));
}

QCoro::Task<> SettingsController::clearAudioCache() {
    QPointer<SettingsController> self(this);
    co_await m_services.audio().clearAudioCache();
    if (self) co_await _refresh();
}

QCoro::Task<> SettingsController::downloadPack(QString id) {
    QPointer<SettingsController> self(this);
    std::optional<QString> failure;
    // Only PackError is turned into a notice. Any other exception leaves the coroutine to detach.
    try {
        co_await m_services.dictionary().install(id);
    } catch (const PackError& error) {
        failure = error.sentence();
    }
    // The error's sentence is an English key, translated here.
    if (failure && self) emit notice(t(*failure));
}

QCoro::Task<> SettingsController::deletePack(QString id) {
    // Nothing is re-read here. The pack rows follow the dictionary's own change signal.
    co_await m_services.dictionary().remove(id);
}

QCoro::Task<> SettingsController::_deleteAccount(Dialog confirm) {
    QPointer<SettingsController> self(this);
    AppServices& services = m_services;
    const bool confirmed = co_await confirm();
    if (!confirmed || !self) co_return;
    std::optional<QString> refused;
    try {
        // A refusal from the service ends the call with its message shown as it came,
        // untranslated, and with nothing cleared locally.
        co_await services.api().deleteAccount();
    } catch (const ApiException& error) {
        refused = error.message;
    }
    if (refused) {
        if (self) emit notice(*refused);
        co_return;
    }
    // The same local clearing as unpairing, since the account no longer exists on the service.
    co_await services.tokens().clearDeviceToken();
    services.stats().forget();
    co_await services.reminders().cancelReminders();
    services.notifiers().bumpPaired();
    if (!self) co_return;
    co_await _refresh();
    if (self) emit notice(t(u"Account deleted"_s));
}

} // namespace lg
