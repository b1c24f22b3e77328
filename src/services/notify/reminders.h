#pragma once
// Reminders: local notifications, each inviting the user to review one due card. The schedule
// covers the next 48 hours and is replaced whole whenever something changes.

#include "core/wire/deck_card.h"
#include "data/store/local_time.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimeZone>

#include <memory>

namespace lg {

class DueSchedule;
class L10n;
class Notifiers;
class Storage;

struct ReminderNote {
    int id = 0;
    QDateTime at; // in the reminder zone
    QString cardId;
    QString title;
    QString body;
};

// The desktop's notification service. The real one speaks D-Bus org.freedesktop.Notifications;
// tests give a fake.
class NotificationCenter : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Whether notifications can be shown at all on this desktop.
    virtual bool available() = 0;
    virtual void show(const ReminderNote& note) = 0;
  signals:
    // The user clicked a shown reminder.
    void activated(int id);
};

// The desktop's notification service over D-Bus.
[[nodiscard]] std::unique_ptr<NotificationCenter> makeDesktopNotificationCenter();

class Reminders : public QObject {
    Q_OBJECT
  public:
    // zoneId empty: the machine's zone, "Europe/Lisbon" when it cannot be told.
    // l10n: the tables the reminder texts are taken from, in the language of the settings the
    // schedule is made with.
    Reminders(Storage& storage, Notifiers& notifiers, const L10n& l10n, DueSchedule& due, NotificationCenter& center,
              Clock now = systemClock(), QByteArray zoneId = {}, QObject* parent = nullptr);
    ~Reminders() override;

    static constexpr auto kFile = "lg_reminders.json";
    static constexpr int kMaxReminders = 60;
    static constexpr int kHorizonHours = 48;

    QCoro::Task<> initNotifications();
    QCoro::Task<> rescheduleReminders();
    QCoro::Task<> cancelReminders();
    QCoro::Task<int> pendingCount();
    QCoro::Task<bool> requestNotificationPermission();

    // The times of the schedule from now (a time in the reminder zone), before card assignment.
    [[nodiscard]] static QList<QDateTime> reminderTimes(const QDateTime& now, int startHour, int endHour,
                                                        int intervalMin);
    // The zone resolved at the first initialisation.
    [[nodiscard]] QTimeZone zone() const;
    // What waits to be shown, soonest first.
    [[nodiscard]] QList<ReminderNote> pending() const;
    // Shows what has fallen due by the clock and waits for the next one. The timer calls it; so may
    // whoever learns that the clock jumped (the machine woke up).
    void deliverDue();

  signals:
    // A reminder was clicked: the Cards page should come forward.
    void reminderOpened();

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace lg
