#pragma once
// What start-up and every return to the foreground do for the pages: the audio service and the
// built-in dictionary ready, the local decks in memory, queued answers uploaded, decks refreshed,
// card recordings fetched ahead and reminders planned.

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>

namespace lg {

class AppServices;

// Run before the window shows: the audio service, the built-in pack, then the update check
// started without waiting.
QCoro::Task<> runStartupTasks(AppServices& services);

// Recordings fetched ahead after a synchronisation: the first ones of each course's cached deck.
inline constexpr int kPrefetchPerCourse = 60;

class Synchroniser : public QObject {
    Q_OBJECT
  public:
    // shown: whether the shell is still on screen (recordings and reminders are for a shown one).
    Synchroniser(AppServices& services, std::function<bool()> shown, QObject* parent = nullptr);

    // The local half of start-up, done at once: the pack scan started, and the cached deck of every
    // course in memory, so a page can ask for its data as soon as this returns.
    void loadLocal();
    // The network half: queued answers out, decks refreshed, recordings fetched ahead, reminders
    // planned. Pages follow fresh decks through the deck notifier.
    QCoro::Task<> _sync();

    // The audio addresses handed to the prefetch: up to kPrefetchPerCourse per course, deck order.
    [[nodiscard]] QStringList prefetchList();

    // The application came back to the foreground.
    void onResumed();

    [[nodiscard]] bool syncing() const { return m_running; }

  signals:
    // A synchronisation finished (for tests and the screenshot's settle wait).
    void synced();

  private:
    QCoro::Task<> syncLoop();

    AppServices& m_services;
    std::function<bool()> m_shown;
    bool m_running = false;
    bool m_again = false;
};

} // namespace lg
