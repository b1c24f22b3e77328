#pragma once
// Change signals between parts that never call each other. One per run, made and handed out by
// AppServices (tests make their own); a setter that changes nothing stays silent.

#include "core/settings.h"
#include "core/update_info.h"

#include <QObject>
#include <optional>

namespace lg {

class Notifiers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings);

    // True for the light colour scheme; dark until a theme is loaded.
    [[nodiscard]] bool light() const { return m_light; }
    void setLight(bool light);

    [[nodiscard]] int paired() const { return m_paired; }
    void bumpPaired();

    // A cached deck was loaded or saved.
    [[nodiscard]] int deck() const { return m_deck; }
    void bumpDeck();

    // A word was starred or unstarred.
    [[nodiscard]] int favorites() const { return m_favorites; }
    void bumpFavorites();

    // The shell's search shortcut; the dictionary moves focus to its search box.
    [[nodiscard]] int focusSearchTick() const { return m_focusSearchTick; }
    void bumpFocusSearchTick();

    // A newer build of the program, once the update check found one; none until then.
    [[nodiscard]] const std::optional<UpdateInfo>& updateAvailable() const { return m_update; }
    void setUpdateAvailable(const UpdateInfo& update);

signals:
    void settingsChanged(const lg::Settings& settings);
    void pairedChanged(int value);
    void deckChanged(int value);
    void favoritesChanged(int value);
    void themeChanged(bool light);
    void focusSearchTickChanged(int value);
    void updateAvailableChanged();

private:
    Settings m_settings;
    int m_paired = 0;
    int m_deck = 0;
    int m_favorites = 0;
    bool m_light = false;
    int m_focusSearchTick = 0;
    std::optional<UpdateInfo> m_update;
};

} // namespace lg
