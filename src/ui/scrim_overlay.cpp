#include "ui/scrim_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QVariantAnimation>

namespace lg {

ScrimOverlay::ScrimOverlay(QWidget* host) : QWidget(host), m_slide(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    m_slide->setDuration(220);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        place();
        update();
    });
    host->installEventFilter(this);
    // Escape closes the overlay wherever the keyboard is in its window: the click that opened it
    // may leave the focus behind (a text browser takes it back on the button's release). Active
    // only while the overlay is shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { dismiss(); });
}

void ScrimOverlay::mousePressEvent(QMouseEvent* event) {
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint())) dismiss();
}

void ScrimOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ScrimOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lg
