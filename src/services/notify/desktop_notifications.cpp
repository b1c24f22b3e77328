// Reminders on the Linux desktop: the freedesktop notification service on the session bus. Without
// a session bus or a notification daemon (a bare session, CI) a reminder is only logged.

#include "services/notify/reminders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QLoggingCategory>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lgNotify)

namespace lg {

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;
const QString kInterface = u"org.freedesktop.Notifications"_s;
// Ids the daemon handed out whose close we never heard of stop being remembered past this many.
constexpr int kMaxRemembered = 256;

class DesktopNotificationCenter final : public NotificationCenter {
    Q_OBJECT
  public:
    bool available() override {
        QDBusConnection bus = connection();
        return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
    }

    void show(const ReminderNote& note) override {
        QDBusConnection bus = connection();
        if (!bus.isConnected()) {
            qCDebug(lgNotify) << "no session bus, reminder not shown:" << note.id;
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Notify"_s);
        QVariantMap hints;
        hints.insert(u"desktop-entry"_s, u"lingrove"_s);
        // The "default" action is what a click on the notification body invokes.
        const QStringList actions{u"default"_s, u"Open"_s};
        call << u"Lingrove"_s << uint(0) << u"lingrove"_s << note.title << note.body << actions << hints
             << int(-1);
        // Asynchronous: a slow or absent daemon must never hold up the interface.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        const int reminderId = note.id;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, reminderId](QDBusPendingCallWatcher* w) {
                    const QDBusPendingReply<uint> reply = *w;
                    w->deleteLater();
                    if (reply.isError()) {
                        qCDebug(lgNotify) << "reminder not shown:" << reply.error().message();
                        return;
                    }
                    if (m_reminderOf.size() >= kMaxRemembered) m_reminderOf.clear();
                    m_reminderOf.insert(reply.value(), reminderId);
                });
    }

  private slots:
    void onActionInvoked(uint notificationId, const QString& actionKey) {
        const auto found = m_reminderOf.constFind(notificationId);
        if (found == m_reminderOf.constEnd()) // another program's notification
            return;
        const int reminderId = *found;
        if (actionKey == u"default"_s) emit activated(reminderId);
    }

    void onNotificationClosed(uint notificationId, uint /*reason*/) { m_reminderOf.remove(notificationId); }

  private:
    // Connected on first use rather than at construction, so merely creating the centre costs nothing.
    QDBusConnection connection() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!m_listening && bus.isConnected()) {
            m_listening = true;
            bus.connect(kService, kPath, kInterface, u"ActionInvoked"_s, this,
                        SLOT(onActionInvoked(uint, QString)));
            bus.connect(kService, kPath, kInterface, u"NotificationClosed"_s, this,
                        SLOT(onNotificationClosed(uint, uint)));
        }
        return bus;
    }

    bool m_listening = false;
    QHash<uint, int> m_reminderOf; // the daemon's notification id -> our reminder id
};

} // namespace

std::unique_ptr<NotificationCenter> makeDesktopNotificationCenter() {
    return std::make_unique<DesktopNotificationCenter>();
}

} // namespace lg

#include "desktop_notifications.moc"
