#pragma once
// The two colour schemes. The scheme in force is the one the window installed as the application
// palette (applyTheme); every getter reads it, so whatever paints with them repaints in the other
// scheme after a switch.

#include <QColor>
#include <QString>

namespace lg {

// The ten colours of one scheme.
struct Scheme {
    QColor bg, panel, panel2, border, text, muted, accent, accent2, red, warn;
};

[[nodiscard]] const Scheme& scheme(bool light);
// The light scheme is installed on the application.
[[nodiscard]] bool isLight();

[[nodiscard]] QColor kBg();
[[nodiscard]] QColor kPanel();
[[nodiscard]] QColor kPanel2();
[[nodiscard]] QColor kBorder();
[[nodiscard]] QColor kText();
[[nodiscard]] QColor kMuted();
[[nodiscard]] QColor kAccent();
[[nodiscard]] QColor kAccent2();
[[nodiscard]] QColor kRed();
[[nodiscard]] QColor kWarn();

// The colour at the given opacity (0..1).
[[nodiscard]] QColor withAlpha(QColor colour, double opacity);

// The colour as a style sheet writes it: "#rrggbb", or "#aarrggbb" when it is translucent.
[[nodiscard]] QString cssColour(const QColor& colour);

} // namespace lg
