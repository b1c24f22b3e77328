#include "data/store/settings_store.h"

#include "data/notifiers.h"
#include "data/store/storage.h"

#include <QJsonObject>
#include <QLocale>

namespace lg {

SettingsStore::SettingsStore(Storage& storage, Notifiers& notifiers)
    : m_storage(storage), m_notifiers(notifiers) {}

QString SettingsStore::systemLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    const QString first = languages.isEmpty() ? QLocale::system().name() : languages.first();
    return first.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

void SettingsStore::loadSettings(const QString& systemLanguage) {
    const auto stored = m_storage._readJson(QString::fromLatin1(kFile));
    if (stored && stored->isObject()) {
        m_notifiers.setSettings(Settings::fromJson(stored->toObject()));
        return;
    }
    // Nothing is written here, so the guess is repeated until the user saves a setting.
    Settings defaults;
    if (systemLanguage == u"pt")
        defaults.ui = QStringLiteral("pt");
    m_notifiers.setSettings(defaults);
}

void SettingsStore::saveSettings(const Settings& settings) {
    m_notifiers.setSettings(settings);
    m_storage._writeJson(QString::fromLatin1(kFile), settings.toJson());
}

void SettingsStore::setUiLanguage(const QString& code) {
    saveSettings(settings().copyWith({.ui = code}));
}

const Settings& SettingsStore::settings() const {
    return m_notifiers.settings();
}

} // namespace lg
