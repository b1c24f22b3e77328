#pragma once
// Text size: the user's setting is the floor and the system may enlarge text by at most 60 % above it.
// The scale in force is the one the window installed with the application font (applyTheme).

#include <QFont>

namespace lg {

struct Settings;

// The application's body text, in pixels at scale 1.
inline constexpr int kBodyTextPx = 14;

[[nodiscard]] double clampTextScale(double systemScale, double textScale);
// The scale the settings ask for on this system.
[[nodiscard]] double textScaleFor(const Settings& settings);
// The scale in force: the application font's size over the body size; 1 before a theme is installed.
[[nodiscard]] double uiTextScale();
// A font of the given pixel size (before scaling) and weight, scaled by uiTextScale().
[[nodiscard]] QFont uiFont(double pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace lg
