/*
 * Draws the multiple-choice answer tile: a button holding a key caption, the option text and an
 * outcome icon. lookOf turns the tile's OptionState into outline, fill, text tone and optional
 * icon. restyle applies the tone and icon to the child labels, and paintEvent draws the rounded
 * frame from the same mapping, lighting the border on hover, focus or press. setOption is the only
 * method that changes the state, and it calls restyle only when the state differs.
 */
#include "pages/cards/cards_widgets.h"

#include "ui/icons.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/tone_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace lg {

namespace {

struct TileLook {
    QColor outline;
    QColor fill;
    Tone text;
    std::optional<IconGlyph> icon;
};

// Right and wrong tint their fill with 12% of their own outline colour; idle, and any value not
// listed, falls through to the plain panel look.
TileLook lookOf(OptionState state) {
    switch (state) {
    case OptionState::right: return {kAccent(), withAlpha(kAccent(), 0.12), Tone::accent, IconGlyph{0xe5ca}};
    case OptionState::wrong: return {kRed(), withAlpha(kRed(), 0.12), Tone::red, IconGlyph{0xe5cd}};
    case OptionState::dim: return {kBorder(), kPanel(), Tone::muted, std::nullopt};
    case OptionState::idle: break;
    }
    return {kBorder(), kPanel(), Tone::text, std::nullopt};
}

} // namespace

OptionTile::OptionTile(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    m_key = new ToneLabel({}, 11, Tone::faint, QFont::Medium, this);
    m_key->setObjectName(QStringLiteral("keyHint"));
    m_key->setWordWrap(false);
    // The child labels let mouse events through, so clicks and hover reach the button itself.
    m_key->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_key, 0, Qt::AlignVCenter);
    m_text = new ToneLabel({}, 16, Tone::text, QFont::Normal, this);
    m_text->setObjectName(QStringLiteral("optionText"));
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_text, 1);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(20, 20);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // restyle reads the palette colours each time it runs, so it is the step handed to followLook
    // for this tile.
    followLook(this, [this] { restyle(); });
}

// The button text and accessible name are kept equal to the shown label, so the option can be read
// from the tile itself.
void OptionTile::setOption(const QString& text, OptionState state, const QString& key) {
    setText(text);
    setAccessibleName(text);
    m_text->setText(text);
    m_key->setText(key);
    m_key->setVisible(!key.isEmpty());
    // Text and key alone never change colours, so the restyle and repaint are skipped unless the
    // state moves.
    if (state != m_state) {
        m_state = state;
        restyle();
    }
}

void OptionTile::restyle() {
    const TileLook look = lookOf(m_state);
    m_text->setTone(look.text);
    m_icon->setVisible(look.icon.has_value());
    // The icon is tinted with the state's outline colour and drawn at this widget's device pixel
    // ratio.
    if (look.icon) m_icon->setPixmap(iconPixmap(*look.icon, 20, look.outline, true, devicePixelRatioF()));
    update();
}

void OptionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TileLook look = lookOf(m_state);
    // A disabled tile keeps its state outline even under the mouse or with focus.
    const bool lit = isEnabled() && (m_hover || hasFocus() || isDown());
    painter.setPen(QPen(lit ? kAccent() : look.outline, 1));
    painter.setBrush(isDown() ? withAlpha(kAccent(), 0.08) : look.fill);
    // Inset by half a pixel so the 1-pixel pen falls inside the widget and the edge is not
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void OptionTile::enterEvent(QEnterEvent* event) {
    // paintEvent reads this flag; update() schedules the repaint that shows the change.
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OptionTile::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace lg
