#include "ui/snackbar.h"

#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace lg {

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kMargin = 16;
} // namespace

Snackbar* Snackbar::show(QWidget* host, const QString& text, int milliseconds) {
    for (auto* old : host->findChildren<Snackbar*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* bar = new Snackbar(host, text);
    bar->place();
    bar->raise();
    bar->QWidget::show();
    QTimer::singleShot(milliseconds, bar, &QObject::deleteLater);
    return bar;
}

Snackbar::Snackbar(QWidget* host, const QString& text) : QWidget(host), m_text(text) {
    setObjectName(QStringLiteral("snackbar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(uiFont(14));
    setAccessibleName(text);
    host->installEventFilter(this);
}

void Snackbar::place() {
    const QWidget* host = parentWidget();
    const int maxWidth = std::min(560, host->width() - 2 * kMargin);
    const QFontMetrics metrics(font());
    const QRect textBox =
        metrics.boundingRect(QRect(0, 0, maxWidth - 2 * kPadX, 1000), Qt::TextWordWrap, m_text);
    const int width = std::min(maxWidth, textBox.width() + 2 * kPadX);
    const int height = textBox.height() + 2 * kPadY;
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

void Snackbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBorder(), 1));
    painter.setBrush(kPanel2());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setPen(kText());
    painter.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::TextWordWrap | Qt::AlignVCenter,
                     m_text);
}

bool Snackbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace lg
