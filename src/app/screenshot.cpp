#include "app/screenshot.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace lg {

namespace {
// Nothing on the pages waits for the network yet, so a short pause covers layout, the first
// paint and the sheet and fade animations.
constexpr int kSettleMs = 400;
} // namespace

void takeScreenshot(QWidget& window, const QString& file, std::function<void(bool)> done) {
    QPointer<QWidget> target(&window);
    QTimer::singleShot(kSettleMs, &window, [target, file, done = std::move(done)] {
        const bool ok = target && target->grab().save(file, "PNG");
        done(ok);
    });
}

} // namespace lg
