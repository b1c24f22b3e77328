/*
 * LangChip is a fixed-height button that paints its own rounded border, caption and drop-down
 * glyph. The width it reports is measured with the same font and spacing that its paint uses, so a
 * new label must ask the layout to measure it again. InputBox grows and shrinks its own height
 * between kMinLines and kMaxLines lines. It refits whenever its document's size changes or a new
 * width changes the wrapping.
 */
#include "pages/translate/translate_widgets.h"

#include "ui/icons.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

namespace lg {

namespace {
constexpr int kPad = 10;
constexpr int kArrow = 18;
constexpr int kChipHeight = 34;
constexpr IconGlyph kDropDown{0xe5c5};
} // namespace

LangChip::LangChip(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(kChipHeight);
}

void LangChip::setLabel(const QString& text, bool accent) {
    // Nothing changes when both the caption and the colour flag already match, so no relayout or
    // repaint is done.
    if (text == this->text() && accent == m_accent) return;
    setText(text);
    setAccessibleName(text);
    m_accent = accent;
    // The width depends on the caption, so the layout must ask sizeHint again.
    updateGeometry();
    update();
}

QSize LangChip::sizeHint() const {
    const QFontMetrics metrics(uiFont(13, QFont::DemiBold));
    // Uses the same spacing as paintEvent. For example, a caption 60 px wide gives 10 + 60 + 2 +
    // 18 + 5 = 95 px.
    return {kPad + metrics.horizontalAdvance(text()) + 2 + kArrow + kPad / 2, kChipHeight};
}

void LangChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = underMouse() || hasFocus() || isDown();
    // The box is inset by half a pixel so the 1 px pen falls inside the widget and is not clipped
    // at its edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(lit ? kAccent() : kBorder(), 1));
    painter.setBrush(lit ? withAlpha(kAccent(), 0.08) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 10, 10);
    const QFont font = uiFont(13, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(m_accent ? kAccent() : isEnabled() ? kText() : kMuted());
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    painter.drawText(QRect(kPad, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The arrow starts 2 px after the caption, the same gap that sizeHint counts.
    paintIcon(painter, QRectF(kPad + textWidth + 2, 0, kArrow, height()), kDropDown, kArrow, kMuted());
}

void LangChip::enterEvent(QEnterEvent* event) {
    // The highlight depends on underMouse(), so entering and leaving must repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void LangChip::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

InputBox::InputBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &InputBox::fit);
}

void InputBox::fit() {
    // The plain-text layout counts its size in lines, wrapped lines included.
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), kMinLines, kMaxLines);
    const QMargins frame = contentsMargins();
    // Example: 3 lines at 20 px spacing, a document margin of 4 and frame margins of 1 and 1 give
    // 60 + 8 + 2 + 4 = 74.
    const int height = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + frame.top() +
                       frame.bottom() + 4;
    // setFixedHeight causes a resize, and resizeEvent calls fit again. The height is then
    // unchanged, which ends that round.
    if (height != this->height()) setFixedHeight(height);
}

void InputBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width rewraps the text, so the line count may change.
    fit();
}

} // namespace lg
