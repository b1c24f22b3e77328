#include "data/notifiers.h"

namespace lg {

void Notifiers::setSettings(const Settings& settings) {
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit settingsChanged(m_settings);
}

void Notifiers::bumpPaired() {
    emit pairedChanged(++m_paired);
}

void Notifiers::bumpDeck() {
    emit deckChanged(++m_deck);
}

void Notifiers::bumpFavorites() {
    emit favoritesChanged(++m_favorites);
}

void Notifiers::setLight(bool light) {
    if (light == m_light)
        return;
    m_light = light;
    emit themeChanged(m_light);
}

void Notifiers::bumpFocusSearchTick() {
    emit focusSearchTickChanged(++m_focusSearchTick);
}


void Notifiers::setUpdateAvailable(const UpdateInfo& update) {
    if (m_update == update) return;
    m_update = update;
    emit updateAvailableChanged();
}

} // namespace lg
