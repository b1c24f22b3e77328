#include "ui/text_scale.h"

#include "core/settings.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace lg {

namespace {

// A desktop has no text-size factor of its own apart from display scaling, which Qt already applies
// to logical pixels; an environment override lets a user ask for larger text as phones do.
double systemTextScale() {
    bool ok = false;
    const double value = qEnvironmentVariable("LINGROVE_SYSTEM_TEXT_SCALE").toDouble(&ok);
    return ok && value > 0 ? value : 1.0;
}

} // namespace

double clampTextScale(double systemScale, double textScale) {
    const double floor = std::clamp(textScale, Settings::kMinTextScale, Settings::kMaxTextScale);
    return std::clamp(systemScale, floor, 1.6 * floor);
}

double textScaleFor(const Settings& settings) {
    return clampTextScale(systemTextScale(), settings.textScale);
}

double uiTextScale() {
    const int body = QApplication::font().pixelSize();
    return body > 0 ? body / double(kBodyTextPx) : 1.0;
}

QFont uiFont(double pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize * uiTextScale()))));
    font.setWeight(weight);
    return font;
}

} // namespace lg
