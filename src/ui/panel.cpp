#include "ui/panel.h"

#include "ui/palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace lg {

Panel::Panel(QWidget* child, int spacing, Fill fill, QWidget* parent) : QWidget(parent), m_fill(fill) {
    setObjectName(QStringLiteral("panel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(spacing, spacing, spacing, spacing);
    box->setSpacing(0);
    if (child) setChild(child);
}

void Panel::setChild(QWidget* child) {
    // Children draw on a transparent surface, so hover and press feedback shows on the panel colour.
    child->setAttribute(Qt::WA_TranslucentBackground);
    child->setAutoFillBackground(false);
    layout()->addWidget(child);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBorder(), 1));
    painter.setBrush(m_fill == Fill::panel2 ? kPanel2() : kPanel());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace lg
