#include "ui/palette.h"

#include "data/notifiers.h"

namespace lg {

namespace {

QColor pick(QRgb light, QRgb dark) {
    return QColor::fromRgba(isLight() ? light : dark);
}

} // namespace

bool isLight() {
    return notifiers().light();
}

QColor kBg() {
    return pick(0xFFF4F8F4, 0xFF0E1A14);
}
QColor kPanel() {
    return pick(0xFFFFFFFF, 0xFF1A2B21);
}
QColor kPanel2() {
    return pick(0xFFE9F1EA, 0xFF22372A);
}
QColor kBorder() {
    return pick(0xFFBACCBF, 0xFF31503D);
}
QColor kText() {
    return pick(0xFF14261A, 0xFFE8F2EA);
}
QColor kMuted() {
    return pick(0xFF5B7263, 0xFF8FA898);
}
QColor kAccent() {
    return pick(0xFF1F9D58, 0xFF34D17B);
}
QColor kAccent2() {
    return pick(0xFFB8860B, 0xFFFFC857);
}
QColor kRed() {
    return pick(0xFFC8202A, 0xFFEF4B45);
}
QColor kWarn() {
    return pick(0xFFC05621, 0xFFFF9D5C);
}

QColor withAlpha(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QString cssColour(const QColor& colour) {
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace lg
