#include "ui/sheet_support.h"

#include "data/notifiers.h"
#include "ui/bottom_sheet.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>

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

SheetLabel::SheetLabel(const QString& text, double size, bool muted, QFont::Weight weight, int lineHeight,
                       QWidget* parent)
    : QLabel(parent), m_muted(muted), m_lineHeight(lineHeight) {
    setFont(uiFont(size, weight));
    setWordWrap(true);
    setLabelText(text);
    restyle();
    connect(&notifiers(), &Notifiers::themeChanged, this, &SheetLabel::restyle);
}

void SheetLabel::setLabelText(const QString& text) {
    setAccessibleName(text);
    if (m_lineHeight > 0) {
        setTextFormat(Qt::RichText);
        // Qt scales the font's own line spacing (about 1.2 of its size), not the size itself.
        setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                    .arg(qRound(m_lineHeight / 1.2))
                    .arg(text.toHtmlEscaped()));
    } else {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
}

void SheetLabel::restyle() {
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg((m_muted ? kMuted() : kText()).name()));
}

} // namespace lg
