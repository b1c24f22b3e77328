/*
 * Holds the light and dark schemes as function-local statics and picks one on each call from the
 * lightness of the application palette's window colour. Every getter therefore returns the colour
 * of whichever scheme is installed at the moment of the call. withAlpha and cssColour adapt a
 * colour for painting and for style sheets.
 */
#include "ui/palette.h"

#include <QGuiApplication>
#include <QPalette>

namespace lg {

const Scheme& scheme(bool light) {
    // Positional: the order follows the Scheme fields, bg, panel, panel2, border, text, muted,
    // accent, accent2, red, warn.
    static const Scheme lightScheme{QColor(0xF4, 0xF8, 0xF4), QColor(0xFF, 0xFF, 0xFF), QColor(0xE9, 0xF1, 0xEA),
                                    QColor(0xBA, 0xCC, 0xBF), QColor(0x14, 0x26, 0x1A), QColor(0x5B, 0x72, 0x63),
                                    QColor(0x1F, 0x9D, 0x58), QColor(0xB8, 0x86, 0x0B), QColor(0xC8, 0x20, 0x2A),
                                    QColor(0xC0, 0x56, 0x21)};
    static const Scheme darkScheme{QColor(0x0E, 0x1A, 0x14), QColor(0x1A, 0x2B, 0x21), QColor(0x22, 0x37, 0x2A),
                                   QColor(0x31, 0x50, 0x3D), QColor(0xE8, 0xF2, 0xEA), QColor(0x8F, 0xA8, 0x98),
                                   QColor(0x34, 0xD1, 0x7B), QColor(0xFF, 0xC8, 0x57), QColor(0xEF, 0x4B, 0x45),
                                   QColor(0xFF, 0x9D, 0x5C)};
    return light ? lightScheme : darkScheme;
}

bool isLight() {
    // The window's background tells the schemes apart; before any theme is installed the toolkit's
    // own light palette reads as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() > 127;
}

QColor kBg() {
    return scheme(isLight()).bg;
}
QColor kPanel() {
    return scheme(isLight()).panel;
}
QColor kPanel2() {
    return scheme(isLight()).panel2;
}
QColor kBorder() {
    return scheme(isLight()).border;
}
QColor kText() {
    return scheme(isLight()).text;
}
QColor kMuted() {
    return scheme(isLight()).muted;
}
QColor kAccent() {
    return scheme(isLight()).accent;
}
QColor kAccent2() {
    return scheme(isLight()).accent2;
}
QColor kRed() {
    return scheme(isLight()).red;
}
QColor kWarn() {
    return scheme(isLight()).warn;
}

QColor withAlpha(QColor colour, double opacity) {
    // Scales the alpha already there: a colour at 0.5 opacity given 0.12 ends at 0.06, not 0.12.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QString cssColour(const QColor& colour) {
    // An opaque colour gives "#rrggbb"; any alpha below 255 gives "#aarrggbb".
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace lg
