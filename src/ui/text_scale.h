#pragma once
// Text size: the user's setting is the floor and the system may enlarge text by at most 60 % above it.

#include <QFont>

namespace lg {

[[nodiscard]] double clampTextScale(double systemScale, double textScale);
// The scale in force now: the system factor clamped by the current settings.
[[nodiscard]] double uiTextScale();
// A font of the given pixel size (before scaling) and weight, scaled by uiTextScale().
[[nodiscard]] QFont uiFont(double pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace lg
