#include "ui/flag_rule.h"

#include "ui/palette.h"

#include <QPainter>
#include <QPainterPath>

namespace lg {

FlagRule::FlagRule(int width, int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(width, height);
    setObjectName(QStringLiteral("flagRule"));
}

void FlagRule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), 1.5, 1.5);
    painter.setClipPath(bar);
    const double split = width() * 2.0 / 5.0;
    painter.fillRect(QRectF(0, 0, split, height()), kAccent());
    painter.fillRect(QRectF(split, 0, width() - split, height()), kRed());
}

} // namespace lg
