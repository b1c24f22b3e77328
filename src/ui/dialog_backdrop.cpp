#include "ui/dialog_backdrop.h"

#include "ui/palette.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>

namespace lg {

namespace {

// A layer over the whole window that lets every event through; it only paints.
class Backdrop : public QWidget {
  public:
    explicit Backdrop(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("dialogBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(Qt::black, 0.45));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

void dimBehind(QDialog* dialog) {
    QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!window) return;
    auto* backdrop = new Backdrop(window);
    // Context backdrop: once it is gone, neither connection fires.
    QObject::connect(dialog, &QDialog::finished, backdrop, [backdrop] { backdrop->deleteLater(); });
    QObject::connect(dialog, &QObject::destroyed, backdrop, [backdrop] { backdrop->deleteLater(); });
}

} // namespace lg
