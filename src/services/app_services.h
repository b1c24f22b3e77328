#pragma once
// Everything one run of the program talks to, made once at start-up and handed to the pages:
// the change notifiers, the inbox and the interface language, the stores over one storage
// directory, the service client, the offline dictionary and the device services. Nothing of it is
// global: tests build one (or two) over a temporary directory, a scripted server and fake device
// layers.

#include "data/api/api.h"
#include "data/inbox.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "data/offline/offline_dict.h"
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
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lg {

// Opens an address outside the program (browser, mail, chat application).
// True when the address was handed to a program that takes it.
using UrlOpener = std::function<bool(const QUrl&)>;

struct AppServicesConfig {
    QString serviceUrl;                     // no trailing slash
    QString siteUrl;                        // the public product page Share hands out; empty: none
    QString dataDir;                        // empty: the per-user data directory
    std::unique_ptr<SecureStore> secure;    // none: the desktop keychain
    Audio::OutputFactory audioOutput;       // none: Qt Multimedia
    AudioConfig audio;                      // baseUrl is filled from serviceUrl
    NotificationCenter* notificationCenter = nullptr; // none: the desktop's, owned here
    Clock clock = systemClock();
    QByteArray zoneId;                      // empty: the machine's zone
    ApiConfig api;                          // baseUrl and l10n are filled in
    // None: the packs directory under the storage directory, downloads from serviceUrl and the
    // packs shipped beside the program.
    std::optional<OfflineDictConfig> dictionary;
    UrlOpener openUrl;                      // none: the desktop's handler
};

class AppServices {
  public:
    explicit AppServices(AppServicesConfig config);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    [[nodiscard]] const QString& serviceUrl() const { return m_serviceUrl; }
    // Empty when no address others can open is known: nothing offers to share one then.
    [[nodiscard]] const QString& siteUrl() const { return m_siteUrl; }
    Notifiers& notifiers() { return m_notifiers; }
    Inbox& inbox() { return m_inbox; }
    const L10n& l10n() const { return m_l10n; }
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
    OfflineDict& dictionary() { return m_dictionary; }
    [[nodiscard]] Clock clock() const { return m_clock; }
    // For small exchanges of the program itself (the update check); lives as long as the run.
    QNetworkAccessManager& network() { return m_network; }
    // Hands the address to the system; false when nothing took it (no browser, no mail program),
    // which the caller tells the user: the system says nothing.
    bool openUrl(const QUrl& url) const { return m_openUrl(url); }

  private:
    QString m_serviceUrl;
    QString m_siteUrl;
    UrlOpener m_openUrl;
    Notifiers m_notifiers;
    Inbox m_inbox;
    L10n m_l10n;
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
    OfflineDict m_dictionary;
};

} // namespace lg
