#include "services/app_services.h"

#include "data/notifiers.h"

namespace lg {

namespace {

ApiConfig withBase(ApiConfig config, const QString& url) {
    config.baseUrl = url;
    return config;
}

AudioConfig withBase(AudioConfig config, const QString& url) {
    config.baseUrl = url;
    return config;
}

std::unique_ptr<SecureStore> orKeychain(std::unique_ptr<SecureStore> secure) {
    return secure ? std::move(secure) : std::make_unique<KeychainStore>();
}

} // namespace

AppServices::AppServices(AppServicesConfig config, Notifiers& notifiers)
    : m_serviceUrl(config.serviceUrl), m_notifiers(notifiers), m_clock(config.clock),
      m_storage(config.dataDir.isEmpty() ? Storage() : Storage::forDirectory(config.dataDir)),
      m_secure(orKeychain(std::move(config.secure))), m_settings(m_storage, notifiers),
      m_tokens(m_storage, *m_secure), m_api(withBase(config.api, config.serviceUrl), m_tokens),
      m_decks(m_storage, m_api, notifiers), m_due(m_storage, m_decks, m_clock),
      m_queue(m_storage, m_api, m_tokens, m_due, m_clock), m_stats(m_storage), m_lookups(m_storage),
      m_translations(m_storage), m_favorites(m_storage, notifiers),
      m_audio(withBase(config.audio, config.serviceUrl), config.audioOutput),
      m_ownCenter(config.notificationCenter ? nullptr : makeDesktopNotificationCenter()),
      m_reminders(m_storage, notifiers, m_due,
                  config.notificationCenter ? *config.notificationCenter : *m_ownCenter, m_clock,
                  config.zoneId) {}

AppServices::~AppServices() = default;

} // namespace lg
