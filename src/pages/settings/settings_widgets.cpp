/*
 * Draws the Settings page's own controls by hand: a sliding on/off switch painted from its
 * checked, enabled and focus state, a one-pixel divider line, and a picker row. RowPicker stores
 * the caption, value, options and current key given by set(), and uses the options only when its
 * pill is clicked. open() then builds a menu from them, shows it under the pill and emits chosen
 * with the picked entry's key.
 */
#include "pages/settings/settings_widgets.h"

#include "ui/layout_helpers.h"
#include "ui/palette.h"
#include "ui/pill_chip.h"
#include "ui/tone_label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace lg {

using namespace Qt::StringLiterals;

namespace {
constexpr IconGlyph kDropDown{0xe5c5};
} // namespace

// Checkable, so a click or Space flips isChecked(), which paintEvent reads. Strong focus lets Tab
// reach it, so the focus ring can show.
Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const {
    return {46, 28};
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset 3 px on the left and right and 5 px on the top and bottom. At the 46×28
    // size hint that gives a 40×18 track with a radius of 9, so its ends are full half-circles.
    const QRectF track = QRectF(rect()).adjusted(3, 5, -3, -5);
    const double radius = track.height() / 2;
    const bool on = isChecked();
    QColor fill = on ? kAccent() : kBorder();
    if (!isEnabled()) fill.setAlphaF(0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The knob is 4 px taller than the track (22 px at the hinted size) and sticks out 2 px past
    // the track's end: on the left when off, on the right when on.
    const double knob = track.height() + 4;
    const double x = on ? track.right() - knob + 2 : track.left() - 2;
    painter.setBrush(on ? kBg() : kText());
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kAccent(), 1.5));
        // The ring follows the widget's outer rect, inset by one pixel so the 1.5 px pen is not
        // cut off at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 13, 13);
    }
}

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBorder());
}

RowPicker::RowPicker(QWidget* parent) : QWidget(parent) {
    auto* row = rowOf(this, 12);
    m_caption = new ToneLabel({}, 15);
    m_caption->setWordWrap(true);
    row->addWidget(m_caption, 1);
    // The same glyph goes in as both icons, then the leading one is cleared, so the pill shows its
    // value followed only by the trailing drop-down mark.
    m_pill = PillChip::strip(kDropDown, {}, kDropDown);
    m_pill->setLeadingIcon(std::nullopt);
    m_pill->setTextSize(13);
    m_pill->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    connect(m_pill, &PillChip::clicked, this, &RowPicker::open);
}

void RowPicker::set(const QString& caption, const QString& value, const QList<Choice>& options,
                    const QString& current) {
    m_caption->setText(caption);
    // Only a changed value resets the text and asks for new geometry, so a render pass that
    // repeats the same value does not lay out the row again.
    if (m_pill->text() != value) {
        m_pill->setText(value);
        m_pill->updateGeometry();
    }
    m_pill->setAccessibleName(caption + u": "_s + value);
    m_options = options;
    m_current = current;
}

void RowPicker::open() {
    std::unique_ptr<QMenu> menu(buildChoiceMenu(m_pill, m_options, m_current));
    // Entries tall enough to hit with a finger, as on a touch screen.
    menu->setStyleSheet(u"QMenu::item { padding: 14px 22px; min-width: 96px; }"_s);
    // Opens just under the pill's bottom-left corner and blocks until the menu closes; the
    // unique_ptr deletes the menu afterwards. Closing without a pick returns null, and nothing is
    // emitted.
    const QAction* picked = menu->exec(m_pill->mapToGlobal(QPoint(0, m_pill->height())));
    if (picked) emit chosen(picked->data().toString());
}

} // namespace lg
