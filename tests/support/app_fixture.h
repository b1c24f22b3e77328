#pragma once
// One run's services over a temporary directory, pointed at a scripted server, with device
// layers that never touch the machine: no sound, no keychain, no desktop notifications.

#include "data/api/service_url.h"
#include "services/app_services.h"
#include "support/fake_devices.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace lg::test {

struct AppFixture {
    // Without a URL the services point at the fixture's own scripted server. Each fixture has its
    // own services, notifiers and dictionary included, so nothing reaches another test.
    // cataloguePath: the packs' figures; none gives the built-in ones.
    // siteUrl: what Share hands out; none gives the page on a service that is not on this computer.
    explicit AppFixture(QString serviceUrl = {}, QString cataloguePath = {}, QString siteUrl = {}) {
        server.listen();
        AppServicesConfig config;
        config.serviceUrl = serviceUrl.isEmpty() ? server.baseUrl() : serviceUrl;
        config.siteUrl = resolveSiteUrl(siteUrl, config.serviceUrl);
        config.dataDir = dir.path();
        // Packs under the directory, none shipped: a test puts there what it needs.
        OfflineDictConfig dictionary;
        dictionary.packDir = [packs = dir.filePath(QStringLiteral("packs"))] { return packs; };
        dictionary.serviceUrl = config.serviceUrl;
        dictionary.cataloguePath = cataloguePath;
        config.dictionary = std::move(dictionary);
        // Addresses are collected, never opened: nothing leaves the machine.
        config.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return urlsOpen;
        };
        auto secureStore = std::make_unique<FakeSecureStore>();
        secure = secureStore.get();
        config.secure = std::move(secureStore);
        config.audioOutput = [this](QObject* parent) {
            audio = new FakeAudioOutput(parent);
            return audio;
        };
        config.audio.cacheDir = dir.filePath(QStringLiteral("cache"));
        config.notificationCenter = &center;
        config.zoneId = QByteArrayLiteral("Europe/Lisbon");
        services = std::make_unique<AppServices>(std::move(config));
    }

    [[nodiscard]] QString path(const QString& name) const { return dir.filePath(name); }
    [[nodiscard]] Notifiers& notifiers() const { return services->notifiers(); }
    [[nodiscard]] const L10n& l10n() const { return services->l10n(); }
    // Raw content of a file of the storage directory; empty when it does not exist.
    [[nodiscard]] QByteArray fileText(const QString& name) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedServer server;
    QTemporaryDir dir;
    FakeNotificationCenter center;
    QList<QUrl> opened; // what the program asked the system to open
    bool urlsOpen = true;              // false: as a desktop without a browser
    FakeSecureStore* secure = nullptr; // owned by the services
    FakeAudioOutput* audio = nullptr;  // made on first use
    std::unique_ptr<AppServices> services;
};

} // namespace lg::test
