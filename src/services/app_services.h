#pragma once
// Everything one run of the program talks to, made once at start-up and handed to the pages:
// the stores over one storage directory, the service client and the device services.
// Tests build one over a temporary directory, a scripted server and fake device layers.

#include "data/api/api.h"
#include "data/store/answer_queue.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "data/store/histories.h"
#include "data/store/secure_store.h"
#include "data/store/settings_store.h"
#include "data/store/stats_cache.h"
#include "data/store/storage.h"
#include "data/store/token_store.h"
#include "services/audio/audio.h"
#include "services/notify/reminders.h"

#include <QNetworkAccessManager>

#include <memory>

namespace lg {

class Notifiers;

struct AppServicesConfig {
    QString serviceUrl;                     // no trailing slash
    QString dataDir;                        // empty: the per-user data directory
    std::unique_ptr<SecureStore> secure;    // none: the desktop keychain
    Audio::OutputFactory audioOutput;       // none: Qt Multimedia
    AudioConfig audio;                      // baseUrl is filled from serviceUrl
    NotificationCenter* notificationCenter = nullptr; // none: the desktop's, owned here
    Clock clock = systemClock();
    QByteArray zoneId;                      // empty: the machine's zone
    ApiConfig api;                          // baseUrl is filled from serviceUrl
};

class AppServices {
  public:
    AppServices(AppServicesConfig config, Notifiers& notifiers);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    [[nodiscard]] const QString& serviceUrl() const { return m_serviceUrl; }
    Notifiers& notifiers() { return m_notifiers; }
    Storage& storage() { return m_storage; }
    SettingsStore& settings() { return m_settings; }
    TokenStore& tokens() { return m_tokens; }
    Api& api() { return m_api; }
    DeckStore& decks() { return m_decks; }
    DueSchedule& due() { return m_due; }
    AnswerQueue& queue() { return m_queue; }
    StatsCache& stats() { return m_stats; }
    LookupHistory& lookups() { return m_lookups; }
    TranslationHistory& translations() { return m_translations; }
    Favorites& favorites() { return m_favorites; }
    Audio& audio() { return m_audio; }
    Reminders& reminders() { return m_reminders; }
    [[nodiscard]] Clock clock() const { return m_clock; }
    // For small exchanges of the program itself (the update check); lives as long as the run.
    QNetworkAccessManager& network() { return m_network; }

  private:
    QString m_serviceUrl;
    Notifiers& m_notifiers;
    Clock m_clock;
    Storage m_storage;
    std::unique_ptr<SecureStore> m_secure;
    SettingsStore m_settings;
    TokenStore m_tokens;
    Api m_api;
    DeckStore m_decks;
    DueSchedule m_due;
    AnswerQueue m_queue;
    StatsCache m_stats;
    LookupHistory m_lookups;
    TranslationHistory m_translations;
    Favorites m_favorites;
    Audio m_audio;
    std::unique_ptr<NotificationCenter> m_ownCenter;
    Reminders m_reminders;
    QNetworkAccessManager m_network;
};

} // namespace lg
