/*
 * Builds every service of one run from an AppServicesConfig, filling in what the caller left out:
 * the desktop URL opener, a keychain store, a desktop notification center owned here, and the
 * service address for the API, audio and dictionary. The helpers below each take a given setting
 * and return it completed, so the constructor stays a single initializer list. Members are built
 * in their declaration order in the header, so each store gets references to services that already
 * exist.
 */
#include "services/app_services.h"

#include <QDesktopServices>

namespace lg {

namespace {

ApiConfig apiConfig(ApiConfig config, const QString& url, const L10n& l10n, const QByteArray& zoneId) {
    config.baseUrl = url;
    config.l10n = &l10n;
    // A zone set in the API config wins; the run's zone fills it only when empty.
    if (config.zoneId.isEmpty()) config.zoneId = zoneId;
    return config;
}

AudioConfig withBase(AudioConfig config, const QString& url) {
    config.baseUrl = url;
    return config;
}

std::unique_ptr<SecureStore> orKeychain(std::unique_ptr<SecureStore> secure) {
    return secure ? std::move(secure) : std::make_unique<KeychainStore>();
}

// The dictionary of the run: its packs beside the other files of the storage directory.
// Pack downloads share the run's network manager with the update check.
OfflineDictConfig dictionaryConfig(std::optional<OfflineDictConfig> given, const QString& serviceUrl,
                                   Storage& storage, QNetworkAccessManager& network) {
    // A config the caller gives is kept as is, except that it still gets the run's network manager
    // when it names none.
    OfflineDictConfig config = given ? std::move(*given) : OfflineDictConfig::defaults();
    if (!given) {
        config.serviceUrl = serviceUrl;
        config.packDir = OfflineDictConfig::packDirIn([&storage] { return storage.directory().value_or(QString()); });
    }
    if (!config.network) config.network = &network;
    return config;
}

} // namespace

// m_network is declared before m_dictionary, so its address is valid when dictionaryConfig stores
// it.
AppServices::AppServices(AppServicesConfig config)
    : m_serviceUrl(config.serviceUrl), m_siteUrl(config.siteUrl),
      m_openUrl(config.openUrl ? std::move(config.openUrl)
                               : [](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_l10n(m_notifiers), m_clock(config.clock),
      m_storage(config.dataDir.isEmpty() ? Storage() : Storage::forDirectory(config.dataDir)),
      m_secure(orKeychain(std::move(config.secure))), m_settings(m_storage, m_notifiers),
      m_tokens(m_storage, *m_secure), m_api(apiConfig(config.api, config.serviceUrl, m_l10n, config.zoneId), m_tokens),
      m_decks(m_storage, m_api, m_notifiers), m_due(m_storage, m_decks, m_clock),
      m_queue(m_storage, m_api, m_tokens, m_due, m_clock), m_stats(m_storage), m_lookups(m_storage),
      m_translations(m_storage), m_favorites(m_storage, m_notifiers),
      m_audio(withBase(config.audio, config.serviceUrl), config.audioOutput),
      m_ownCenter(config.notificationCenter ? nullptr : makeDesktopNotificationCenter()),
      m_reminders(m_storage, m_notifiers, m_l10n, m_due,
                  config.notificationCenter ? *config.notificationCenter : *m_ownCenter, m_clock,
                  config.zoneId),
      m_dictionary(dictionaryConfig(std::move(config.dictionary), config.serviceUrl, m_storage, m_network)) {}

AppServices::~AppServices() = default;

} // namespace lg
