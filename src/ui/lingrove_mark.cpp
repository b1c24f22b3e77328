#include "ui/lingrove_mark.h"

#include <QPainter>
#include <QPainterPath>

namespace lg {

LingroveMark::LingroveMark(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    setObjectName(QStringLiteral("lingroveMark"));
}

void LingroveMark::paintEvent(QPaintEvent*) {
    static const QImage logo(QStringLiteral(":/lingrove/icon.png"));
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    const double radius = 0.24 * m_size;
    clip.addRoundedRect(QRectF(0, 0, m_size, m_size), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, m_size, m_size), logo);
}

} // namespace lg
