#include "services/notify/reminders.h"

#include "data/l10n.h"

#include "data/notifiers.h"
#include "data/store/due_schedule.h"
#include "data/store/storage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lgNotify, "lingrove.notify")

namespace lg {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinStepMinutes = 5;
constexpr int kMaxStepMinutes = 240;
// The timer never sleeps longer than this: timers stop while the machine is suspended, so a long
// wait could end hours late. Each wake-up reads the wall clock again.
constexpr int kMaxWaitMs = 60 * 1000;
// A reminder missed while the machine slept is still worth showing this long after its time;
// older ones are stale and dropped silently.
constexpr qint64 kLateGraceSecs = 60 * 60;

const QByteArray kFallbackZone = "Europe/Lisbon";

// The wall-clock time hour:00 of the date in the zone. Hour 24 is the next midnight. A time that
// a clock change skips is pushed forward by the gap, as a wall clock would read it.
QDateTime wallTime(const QDate& date, int hour, const QTimeZone& zone) {
    if (hour >= 24) return wallTime(date.addDays(1), 0, zone);
    QDateTime at(date, QTime(std::max(hour, 0), 0), zone);
    if (at.isValid()) return at;
    const QDateTime asUtc(date, QTime(std::max(hour, 0), 0), QTimeZone::utc());
    const int offset = zone.standardTimeOffset(asUtc);
    return asUtc.addSecs(-offset).toTimeZone(zone);
}

// In the interface language of the settings the schedule was made with.
QString courseName(const L10n& l10n, const QString& code, const QString& ui) {
    if (code == u"pt"_s) return l10n.lookup(u"Portuguese"_s, ui);
    if (code == u"en"_s) return l10n.lookup(u"English"_s, ui);
    return code;
}

ReminderNote noteFor(const L10n& l10n, int id, const QDateTime& at, const DeckCard& card, const QString& fallbackCourse,
                     const QString& ui) {
    const QString course = courseName(l10n, card.course.isEmpty() ? fallbackCourse : card.course, ui);
    ReminderNote note;
    note.id = id;
    note.at = at;
    note.cardId = card.id;
    note.title = l10n.lookup(u"Time for a card"_s, ui);
    note.body = card.term.isEmpty() ? course : card.term + u" — "_s + course;
    return note;
}

QJsonObject noteToJson(const ReminderNote& note) {
    QJsonObject object;
    object.insert(u"id"_s, note.id);
    object.insert(u"at"_s, note.at.toString(Qt::ISODateWithMs)); // carries the offset
    object.insert(u"card_id"_s, note.cardId);
    object.insert(u"title"_s, note.title);
    object.insert(u"body"_s, note.body);
    return object;
}

std::optional<ReminderNote> noteFromJson(const QJsonValue& value, const QTimeZone& zone) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QDateTime at = QDateTime::fromString(object.value(u"at"_s).toString(), Qt::ISODateWithMs);
    if (!at.isValid() || !object.value(u"id"_s).isDouble()) return std::nullopt;
    ReminderNote note;
    note.id = object.value(u"id"_s).toInt();
    note.at = at.toTimeZone(zone);
    note.cardId = object.value(u"card_id"_s).toString();
    note.title = object.value(u"title"_s).toString();
    note.body = object.value(u"body"_s).toString();
    return note;
}

} // namespace

struct Reminders::Private {
    Private(Storage& storage, Notifiers& notifiers, const L10n& l10n, DueSchedule& due, NotificationCenter& center,
            Clock now, QByteArray zoneId)
        : storage(storage), notifiers(notifiers), l10n(l10n), due(due), center(center), now(std::move(now)),
          zoneId(std::move(zoneId)) {}

    Storage& storage;
    Notifiers& notifiers;
    const L10n& l10n;
    DueSchedule& due;
    NotificationCenter& center;
    Clock now;
    QByteArray zoneId;

    bool initialised = false;
    QTimeZone zone;
    QList<ReminderNote> pending; // soonest first
    QTimer timer;

    [[nodiscard]] QDateTime zonedNow() const { return now().toTimeZone(zone); }

    void save() {
        QJsonArray array;
        for (const ReminderNote& note : pending)
            array.append(noteToJson(note));
        storage._writeJson(QString::fromLatin1(kFile), array);
    }

    // What a previous run scheduled and is still ahead. Missed ones are not shown at start-up: the
    // user has just opened the program, and the start-up synchronisation plans afresh anyway.
    void load() {
        pending.clear();
        const auto stored = storage._readJson(QString::fromLatin1(kFile));
        if (!stored || !stored->isArray()) return;
        const QDateTime current = zonedNow();
        const QJsonArray array = stored->toArray();
        bool dropped = false;
        for (const QJsonValue& value : array) {
            const auto note = noteFromJson(value, zone);
            if (note && note->at > current)
                pending.append(*note);
            else
                dropped = true;
        }
        std::stable_sort(pending.begin(), pending.end(),
                         [](const ReminderNote& a, const ReminderNote& b) { return a.at < b.at; });
        if (dropped) save();
    }

    void arm() {
        if (pending.isEmpty()) {
            timer.stop();
            return;
        }
        const qint64 wait = std::clamp<qint64>(now().msecsTo(pending.first().at), 0, kMaxWaitMs);
        timer.start(static_cast<int>(wait));
    }

    void clear() {
        pending.clear();
        timer.stop();
    }
};

Reminders::Reminders(Storage& storage, Notifiers& notifiers, const L10n& l10n, DueSchedule& due,
                     NotificationCenter& center, Clock now, QByteArray zoneId, QObject* parent)
    : QObject(parent),
      d(std::make_unique<Private>(storage, notifiers, l10n, due, center, std::move(now), std::move(zoneId))) {
    d->timer.setSingleShot(true);
    d->timer.setTimerType(Qt::PreciseTimer);
    connect(&d->timer, &QTimer::timeout, this, &Reminders::deliverDue);
    connect(&center, &NotificationCenter::activated, this, [this](int) { emit reminderOpened(); });
}

Reminders::~Reminders() = default;

QCoro::Task<> Reminders::initNotifications() {
    if (d->initialised) co_return;
    QTimeZone zone = d->zoneId.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(d->zoneId);
    if (!zone.isValid()) {
        qCDebug(lgNotify) << "time zone unknown, reminders use" << kFallbackZone;
        zone = QTimeZone(kFallbackZone);
    }
    if (!zone.isValid()) // no time-zone database at all
        zone = QTimeZone::utc();
    d->zone = zone;
    d->initialised = true;
    d->load();
    d->arm();
}

QCoro::Task<> Reminders::rescheduleReminders() {
    co_await initNotifications();
    d->clear();
    const Settings settings = d->notifiers.settings();
    const QList<DeckCard> cards =
        settings.notify ? d->due.dueSoon(settings.primaryCourse()) : QList<DeckCard>();
    if (!cards.isEmpty()) {
        const QList<QDateTime> times =
            reminderTimes(d->zonedNow(), settings.startHour, settings.endHour, settings.intervalMin);
        for (int i = 0; i < times.size(); ++i)
            d->pending.append(noteFor(d->l10n, i, times[i], cards[i % cards.size()], settings.primaryCourse(), settings.ui));
    }
    d->save();
    d->arm();
}

QCoro::Task<> Reminders::cancelReminders() {
    co_await initNotifications();
    d->clear();
    d->save();
}

QCoro::Task<int> Reminders::pendingCount() {
    co_await initNotifications();
    co_return int(d->pending.size());
}

QCoro::Task<bool> Reminders::requestNotificationPermission() {
    co_await initNotifications();
    // The desktop has nothing to ask: notifications can be shown when its service is there.
    co_return d->center.available();
}

QList<QDateTime> Reminders::reminderTimes(const QDateTime& now, int startHour, int endHour, int intervalMin) {
    const QTimeZone zone = now.timeZone();
    const qint64 step = qint64(std::clamp(intervalMin, kMinStepMinutes, kMaxStepMinutes)) * 60;
    const int start = std::clamp(startHour, 0, 23);
    const int end = std::clamp(endHour, 0, 24);
    const QDateTime horizon = now.addSecs(qint64(kHorizonHours) * 3600);

    QList<QDateTime> times;
    // The window belongs to the day it opened on: a step past midnight has left it, rather than
    // landing at night inside the next day's window hours.
    QDate day = now.date();
    QDateTime t = wallTime(day, start, zone);
    while (t.isValid() && t < horizon && times.size() < kMaxReminders) {
        if (t > wallTime(day, end, zone)) {
            // The next day's window by the wall clock: adding 24 hours would open it an hour off on
            // the days the clocks change.
            day = day.addDays(1);
            t = wallTime(day, start, zone);
            continue;
        }
        if (t > now) times.append(t);
        t = t.addSecs(step);
    }
    return times;
}

QTimeZone Reminders::zone() const {
    return d->zone;
}

QList<ReminderNote> Reminders::pending() const {
    return d->pending;
}

void Reminders::deliverDue() {
    if (!d->initialised) return;
    const QDateTime current = d->zonedNow();
    std::optional<ReminderNote> newest;
    while (!d->pending.isEmpty() && d->pending.first().at <= current)
        newest = d->pending.takeFirst();
    if (newest) {
        // After a sleep several may have passed: one reminder is enough, and only a recent one.
        if (newest->at.secsTo(current) <= kLateGraceSecs)
            d->center.show(*newest);
        else
            qCDebug(lgNotify) << "reminder dropped, missed by" << newest->at.secsTo(current) << "s";
        d->save();
    }
    d->arm();
}

} // namespace lg
