#pragma once
// The theme choice, remembered in the storage directory, and the toolkit theme built from it.

#include <QPalette>
#include <QString>

class QApplication;

namespace lg {

class Notifiers;
class Storage;

inline constexpr auto kThemeFile = "lg_theme.json";

// Reads the remembered choice: light exactly when the file holds the JSON string "light".
void loadTheme(Storage& storage, Notifiers& notifiers);
void loadTheme(Storage& storage);
// Switches the scheme (everything repaints), then remembers it; a failed write is ignored.
void toggleTheme(Storage& storage, Notifiers& notifiers);
void toggleTheme(Storage& storage);

struct Theme {
    QString styleSheet;
    QPalette palette;
};

// The application stylesheet and palette for the current scheme and text scale.
[[nodiscard]] Theme buildTheme();
// Installs buildTheme() on the application.
void applyTheme(QApplication& app);

} // namespace lg
