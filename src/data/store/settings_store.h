#pragma once
// Loading and saving the settings record; the current record lives in the notifiers.

#include "core/settings.h"

namespace lg {

class Notifiers;
class Storage;

class SettingsStore {
public:
    SettingsStore(Storage& storage, Notifiers& notifiers);

    // The operating system's preferred language code ("pt" from "pt-PT").
    [[nodiscard]] static QString systemLanguage();

    void loadSettings(const QString& systemLanguage = SettingsStore::systemLanguage());
    void saveSettings(const Settings& settings);
    void setUiLanguage(const QString& code);
    [[nodiscard]] const Settings& settings() const;
    // The directory the settings live in; other per-user choices (the theme) are kept beside them.
    [[nodiscard]] Storage& storage() const { return m_storage; }
    // Where the current record lives and its changes are announced.
    [[nodiscard]] Notifiers& notifiers() const { return m_notifiers; }

    static constexpr auto kFile = "lg_settings.json";

private:
    Storage& m_storage;
    Notifiers& m_notifiers;
};

} // namespace lg
