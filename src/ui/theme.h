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
// Switches the scheme (everything repaints), then remembers it; a failed write is ignored.
void toggleTheme(Storage& storage, Notifiers& notifiers);

struct Theme {
    QString styleSheet;
    QPalette palette;
};

// The application stylesheet and palette for a scheme and a text scale.
[[nodiscard]] Theme buildTheme(bool light, double textScale);
// Installs the look on the application: its palette, its font (the body text at the scale) and,
// last, its style sheet, which Qt announces to every widget as a style change (see ui/look.h).
void applyTheme(QApplication& app, bool light, double textScale);

} // namespace lg
