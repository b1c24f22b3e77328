#include "ui/list_row.h"

#include "ui/elided_label.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lg {

ListRow::ListRow(Frame frame, QWidget* parent) : QAbstractButton(parent), m_frame(frame) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(8);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_row->addLayout(m_texts, 1);
    setRowMargins(12, 10, 8, 10);
}

ToneLabel* ListRow::addLine(const QString& text, double size, Tone tone, QFont::Weight weight) {
    auto* label = new ToneLabel(text, size, tone, weight, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_texts->addWidget(label);
    m_lines.append(label);
    if (m_lines.size() == 1) setText(text);
    return label;
}

ElidedLabel* ListRow::addElidedLine(const QString& text, double size, Tone tone, QFont::Weight weight, bool italic) {
    auto* label = new ElidedLabel(this);
    label->setText(text);
    label->setTone(tone);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The font is set again on every change of look, so the italic belongs here, not to the caller.
    followLook(label, [label, size, weight, italic] {
        QFont font = uiFont(size, weight);
        font.setItalic(italic);
        label->setTextFont(font);
    });
    m_texts->addWidget(label);
    if (text.isEmpty() == false && this->text().isEmpty()) setText(text);
    return label;
}

void ListRow::addLineWidget(QWidget* widget) {
    widget->setParent(this);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_texts->addWidget(widget);
}

void ListRow::setLeading(QWidget* widget) {
    widget->setParent(this);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->insertWidget(0, widget, 0, Qt::AlignVCenter);
    widget->show();
}

void ListRow::setTrailing(QWidget* widget) {
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        m_trailing->hide();
    }
    m_trailing = widget;
    if (widget) {
        widget->setParent(this);
        m_row->addWidget(widget, 0, Qt::AlignVCenter);
        widget->show();
    }
}

void ListRow::setRowMargins(int left, int top, int right, int bottom) {
    m_row->setContentsMargins(left, top, right, bottom);
}

QSize ListRow::sizeHint() const {
    return layout()->sizeHint();
}

QSize ListRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

bool ListRow::hasHeightForWidth() const {
    return layout()->hasHeightForWidth();
}

int ListRow::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

// A row opens on Enter like a link, not only on Space like a push button.
void ListRow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ListRow::paintEvent(QPaintEvent*) {
    const bool lit = underMouse() || hasFocus() || isDown();
    if (m_frame == Frame::hover && !lit) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_frame == Frame::panel) {
        painter.setPen(QPen(kBorder(), 1));
        painter.setBrush(lit ? withAlpha(kAccent(), 0.12) : kPanel2());
    } else {
        painter.setPen(hasFocus() ? QPen(withAlpha(kAccent(), 0.6), 1) : Qt::NoPen);
        painter.setBrush(withAlpha(kText(), isDown() ? 0.09 : 0.05));
    }
    painter.drawRoundedRect(box, 10, 10);
}

void ListRow::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void ListRow::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace lg
