#include "ui/pill_chip.h"

#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QPainter>

namespace lg {

namespace {
constexpr int kPad = 14;
constexpr int kIcon = 16;
constexpr int kGap = 6;
} // namespace

PillChip::PillChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PillChip* PillChip::strip(IconGlyph icon, const QString& text, std::optional<IconGlyph> trailing) {
    auto* chip = new PillChip(text);
    chip->m_kind = Kind::strip;
    chip->setCheckable(false);
    chip->m_icon = icon;
    chip->m_trailing = trailing;
    chip->setFixedChipHeight(34);
    return chip;
}

PillChip* PillChip::tag(const QString& text, bool highlighted) {
    auto* chip = new PillChip(text);
    chip->m_kind = Kind::tag;
    chip->setCheckable(false);
    chip->m_highlighted = highlighted;
    chip->m_textSize = 12;
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setCursor(Qt::ArrowCursor);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

void PillChip::setLeadingIcon(std::optional<IconGlyph> icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void PillChip::setTint(std::optional<double> accentOpacity) {
    m_tint = accentOpacity;
    update();
}

void PillChip::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void PillChip::setFixedChipHeight(int height) {
    m_height = height;
    if (height > 0) setFixedHeight(height);
    updateGeometry();
}

QSize PillChip::sizeHint() const {
    const QFontMetrics metrics(uiFont(m_textSize, QFont::Medium));
    const int pad = m_kind == Kind::tag ? 10 : m_kind == Kind::strip ? 12 : kPad;
    int width = pad + metrics.horizontalAdvance(text()) + pad;
    if (m_icon) width += kIcon + kGap;
    if (m_trailing) width += 2 + kIcon;
    const int height = m_height > 0 ? m_height : metrics.height() + (m_kind == Kind::tag ? 8 : 14);
    return {width, height};
}

void PillChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    const bool lit = m_kind != Kind::tag && (isDown() || underMouse() || hasFocus());
    QColor textColour = isEnabled() ? kText() : kMuted();

    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent());
        textColour = kBg();
    } else if (m_tint) {
        painter.setPen(lit ? QPen(kAccent(), 1) : Qt::NoPen);
        painter.setBrush(withAlpha(kAccent(), *m_tint));
    } else if (m_highlighted) {
        painter.setPen(QPen(kAccent(), 1));
        painter.setBrush(withAlpha(kAccent(), 0.14));
        textColour = kAccent();
    } else {
        painter.setPen(QPen(lit ? kAccent() : kBorder(), 1));
        painter.setBrush(m_kind == Kind::tag ? kPanel2() : lit ? withAlpha(kAccent(), 0.08) : QColor(Qt::transparent));
    }
    painter.drawRoundedRect(box, radius, radius);
    if (isChecked() && hasFocus()) {
        painter.setPen(QPen(kAccent2(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }

    const QFont font = uiFont(m_textSize, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    int contentWidth = textWidth;
    if (m_icon) contentWidth += kIcon + kGap;
    if (m_trailing) contentWidth += 2 + kIcon;
    // Centred as a whole: the caption alone, or the icons with it.
    int x = (width() - contentWidth) / 2;
    if (m_icon) {
        paintIcon(painter, QRectF(x, 0, kIcon, height()), *m_icon, kIcon, isChecked() ? kBg() : kAccent());
        x += kIcon + kGap;
    }
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_trailing)
        paintIcon(painter, QRectF(x + textWidth + 2, 0, kIcon, height()), *m_trailing, kIcon, kMuted());
}

} // namespace lg
