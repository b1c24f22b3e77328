#include "ui/pill_chip.h"

#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QPainter>

namespace lg {

PillChip::PillChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillChip::sizeHint() const {
    const QFontMetrics metrics(uiFont(13, QFont::Medium));
    return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 14};
}

void PillChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent());
    } else {
        painter.setPen(QPen(hasFocus() ? kAccent() : withAlpha(kMuted(), 0.35), 1));
        painter.setBrush(isDown() || underMouse() ? withAlpha(kAccent(), 0.10) : QColor(Qt::transparent));
    }
    painter.drawRoundedRect(box, radius, radius);
    if (isChecked() && hasFocus()) {
        painter.setPen(QPen(kAccent2(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.setFont(uiFont(13, QFont::Medium));
    painter.setPen(isChecked() ? kBg() : (isEnabled() ? kText() : kMuted()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace lg
