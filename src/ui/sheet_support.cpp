#include "ui/sheet_support.h"

#include "ui/bottom_sheet.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <QScrollBar>

namespace lg {

QCoro::Task<> untilClosed(BottomSheet* sheet) {
    QPointer<BottomSheet> guard(sheet);
    if (!guard)
        co_return;
    CloseRelay relay;
    QObject::connect(sheet, &BottomSheet::dismissed, &relay, &CloseRelay::finish);
    QObject::connect(sheet, &QObject::destroyed, &relay, &CloseRelay::finish);
    co_await qCoro(&relay, &CloseRelay::closed);
}

QCoro::Task<int> untilFinished(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    if (!guard)
        co_return int(QDialog::Rejected);
    int result = QDialog::Rejected;
    CloseRelay relay;
    QObject::connect(dialog, &QDialog::finished, &relay, [&result, &relay](int code) {
        result = code;
        relay.finish();
    });
    QObject::connect(dialog, &QObject::destroyed, &relay, &CloseRelay::finish);
    co_await qCoro(&relay, &CloseRelay::closed);
    co_return int(result);
}

QSize FitScroll::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const QSize inner = widget()->sizeHint();
    return {inner.width() + verticalScrollBar()->sizeHint().width(), inner.height() + 2 * frameWidth()};
}

} // namespace lg
