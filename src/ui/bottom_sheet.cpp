#include "ui/bottom_sheet.h"

#include "ui/palette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace lg {

// The grip at the top of the sheet; dragging it moves the sheet and a long pull closes it.
class SheetHandle : public QWidget {
  public:
    explicit SheetHandle(BottomSheet* sheet, QWidget* parent) : QWidget(parent), m_sheet(sheet) {
        setObjectName(QStringLiteral("sheetHandle"));
        setFixedHeight(22);
        setCursor(Qt::SizeVerCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBorder());
        painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 9, 40, 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent* event) override { m_pressY = event->globalPosition().y(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_sheet->dragBy(qRound(event->globalPosition().y() - m_pressY));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_sheet->dragEnded(); }

  private:
    BottomSheet* m_sheet;
    double m_pressY = 0;
};

namespace {

class SheetPanel : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Rounded on top only: the bottom corners run off the window edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 20), 18, 18);
        painter.setPen(QPen(kBorder(), 1));
        painter.setBrush(kPanel());
        painter.drawPath(shape);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget* host, QWidget* content) : ScrimOverlay(host) {
    setObjectName(QStringLiteral("bottomSheet"));
    m_panel = new SheetPanel(this);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(18, 0, 18, 18);
    column->setSpacing(4);
    column->addWidget(new SheetHandle(this, m_panel));
    content->setParent(m_panel);
    column->addWidget(content);

    hide();
}

void BottomSheet::open() {
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    place();
    // Focus moves into the sheet so Escape and Tab act on it, not on the page behind.
    QWidget* target = this;
    for (QWidget* w = m_panel->nextInFocusChain(); w && m_panel->isAncestorOf(w); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
            target = w;
            break;
        }
    }
    target->setFocus(Qt::PopupFocusReason);
    // Again once the event that opened the sheet is over: a click's release may take it back.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(target)] {
        if (target && !m_closing && !isAncestorOf(QApplication::focusWidget()) &&
            QApplication::focusWidget() != this)
            target->setFocus(Qt::PopupFocusReason);
    });
    animateTo(1, false);
}

void BottomSheet::dismiss() {
    if (m_closing) return;
    m_closing = true;
    animateTo(0, true);
}

void BottomSheet::animateTo(double shown, bool thenClose) {
    m_slide->stop();
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(shown);
    if (thenClose) {
        connect(m_slide, &QVariantAnimation::finished, this, [this] {
            hide();
            if (m_previousFocus) m_previousFocus->setFocus();
            emit dismissed();
            deleteLater();
        });
    }
    m_slide->start();
}

void BottomSheet::place() {
    const QSize area = size();
    const int width = std::min(area.width(), 640);
    const int height = std::min(m_panel->sizeHint().height(), area.height() * 85 / 100);
    const int visible = qRound(height * m_shown) - std::max(0, m_dragOffset);
    m_panel->setGeometry((area.width() - width) / 2, area.height() - visible, width, height);
}

void BottomSheet::dragBy(int dy) {
    m_dragOffset = dy;
    place();
}

void BottomSheet::dragEnded() {
    const bool farEnough = m_dragOffset > m_panel->height() / 4;
    // Apply the drag to m_shown so the animation starts where the sheet now is.
    m_shown = std::max(0.0, m_shown - std::max(0, m_dragOffset) / double(std::max(1, m_panel->height())));
    m_dragOffset = 0;
    if (farEnough)
        dismiss();
    else
        animateTo(1, false);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), withAlpha(Qt::black, 0.45 * m_shown));
}




} // namespace lg
