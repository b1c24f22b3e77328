#include "ui/spinner.h"

#include "ui/palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace lg {

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(size, size);
    m_turn = new QVariantAnimation(this);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void Spinner::showEvent(QShowEvent*) {
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent*) {
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(2.0, width() / 9.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(withAlpha(kAccent(), 0.2), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(kAccent(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(box, (90 - m_angle) * 16, -100 * 16);
}

} // namespace lg
