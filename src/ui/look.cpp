#include "ui/look.h"

#include <QEvent>

namespace lg {

namespace {

class LookFollower : public QObject {
  public:
    LookFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply)) {
        widget->installEventFilter(this);
    }

    void run() {
        // A style sheet set by `apply` is a style change of its own: it must not run `apply` again.
        if (m_running) return;
        m_running = true;
        m_apply();
        m_running = false;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) run();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_apply;
    bool m_running = false;
};

} // namespace

void followLook(QWidget* widget, std::function<void()> apply) {
    auto* follower = new LookFollower(widget, std::move(apply));
    follower->run();
}

} // namespace lg
