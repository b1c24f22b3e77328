#include "pages/cards/cards_widgets.h"

#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

QLabel* toneLabel(const QString& text, double size, const QColor& colour, QFont::Weight weight, Qt::Alignment align) {
    auto* label = new QLabel(text);
    label->setFont(uiFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    label->setWordWrap(true);
    label->setAlignment(align);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void addKeyHint(QAbstractButton* button, const QString& key, const QColor& colour) {
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 8, 0);
    row->addStretch(1);
    auto* hint = new QLabel(key, button);
    hint->setObjectName(QStringLiteral("keyHint"));
    hint->setFont(uiFont(10.5, QFont::Medium));
    hint->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColour(withAlpha(colour, 0.7))));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(hint, 0, Qt::AlignVCenter);
}

// ---- OptionTile

namespace {

struct TileLook {
    QColor outline;
    QColor fill;
    QColor text;
    std::optional<IconGlyph> icon;
};

TileLook lookOf(OptionState state) {
    switch (state) {
    case OptionState::right: return {kAccent(), withAlpha(kAccent(), 0.12), kAccent(), IconGlyph{0xe5ca}};
    case OptionState::wrong: return {kRed(), withAlpha(kRed(), 0.12), kRed(), IconGlyph{0xe5cd}};
    case OptionState::dim: return {kBorder(), kPanel(), kMuted(), std::nullopt};
    case OptionState::idle: break;
    }
    return {kBorder(), kPanel(), kText(), std::nullopt};
}

} // namespace

OptionTile::OptionTile(const QString& text, OptionState state, const QString& key, QWidget* parent)
    : QAbstractButton(parent), m_state(state) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const TileLook look = lookOf(state);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    if (!key.isEmpty()) {
        auto* hint = toneLabel(key, 11, withAlpha(kMuted(), 0.8), QFont::Medium);
        hint->setObjectName(QStringLiteral("keyHint"));
        hint->setWordWrap(false);
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(hint, 0, Qt::AlignVCenter);
    }
    auto* label = toneLabel(text, 16, look.text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    if (look.icon) {
        auto* icon = new QLabel(this);
        icon->setPixmap(iconPixmap(*look.icon, 20, look.outline, true, devicePixelRatioF()));
        icon->setFixedSize(20, 20);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
}

void OptionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TileLook look = lookOf(m_state);
    const bool lit = isEnabled() && (m_hover || hasFocus() || isDown());
    painter.setPen(QPen(lit ? kAccent() : look.outline, 1));
    painter.setBrush(isDown() ? withAlpha(kAccent(), 0.08) : look.fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void OptionTile::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OptionTile::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- StripChip

namespace {
constexpr int kChipHeight = 34;
constexpr int kChipIcon = 16;
constexpr int kChipPad = 12;
constexpr int kChipGap = 6;
} // namespace

StripChip::StripChip(IconGlyph icon, const QString& text, std::optional<QColor> fill, std::optional<IconGlyph> trailing,
                     QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_fill(fill), m_trailing(trailing) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(kChipHeight);
}

QSize StripChip::sizeHint() const {
    const QFontMetrics metrics(uiFont(13, QFont::Medium));
    int width = kChipPad + kChipIcon + kChipGap + metrics.horizontalAdvance(text()) + kChipPad;
    if (m_trailing) width += 2 + kChipIcon;
    return {width, kChipHeight};
}

void StripChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    const bool lit = isDown() || underMouse() || hasFocus();
    if (m_fill) {
        painter.setPen(lit ? QPen(kAccent(), 1) : Qt::NoPen);
        painter.setBrush(*m_fill);
    } else {
        painter.setPen(QPen(lit ? kAccent() : kBorder(), 1));
        painter.setBrush(lit ? withAlpha(kAccent(), 0.08) : QColor(Qt::transparent));
    }
    painter.drawRoundedRect(box, radius, radius);

    int x = kChipPad;
    paintIcon(painter, QRectF(x, 0, kChipIcon, height()), m_icon, kChipIcon, kAccent());
    x += kChipIcon + kChipGap;
    const QFont font = uiFont(13, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    painter.setFont(font);
    painter.setPen(kText());
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_trailing)
        paintIcon(painter, QRectF(x + textWidth + 2, 0, kChipIcon, height()), *m_trailing, kChipIcon, kMuted());
}

// ---- SheetRow

SheetRow::SheetRow(const QString& title, const QString& subtitle, QWidget* trailing, bool compact, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, compact ? 7 : 10, 8, compact ? 7 : 10);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = toneLabel(title, compact ? 14 : 15, kText(), compact ? QFont::Normal : QFont::Medium);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = toneLabel(subtitle, 12, kMuted());
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SheetRow::paintEvent(QPaintEvent*) {
    if (!m_hover && !hasFocus() && !isDown()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(withAlpha(kAccent(), 0.6), 1) : Qt::NoPen);
    painter.setBrush(withAlpha(kText(), isDown() ? 0.09 : 0.05));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void SheetRow::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SheetRow::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- buttons

QAbstractButton* iconButton(IconGlyph icon, int size, const QColor& colour, const QString& tip) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; border-radius: %1px; }"
                       "QToolButton:hover, QToolButton:focus { background: %2; }")
            .arg((size + 16) / 2)
            .arg(cssColour(withAlpha(kMuted(), 0.14))));
    button->setFixedSize(size + 16, size + 16);
    button->setIconSize(QSize(size, size));
    button->setIcon(QIcon(iconPixmap(icon, size, colour, true, button->devicePixelRatioF())));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QPushButton* textButton(const QString& text, const QColor& colour) {
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 7px 10px; }"
                       "QPushButton:hover, QPushButton:focus { background: %2; }")
            .arg(cssColour(colour), cssColour(withAlpha(colour, 0.12))));
    return button;
}

void styleOutlined(QPushButton* button, const QColor& colour, int minHeight) {
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1px solid %1; background: transparent;"
                       " border-radius: 10px; padding: 7px 10px; font-weight: 600; %3 }"
                       "QPushButton:hover, QPushButton:focus { background: %2; }")
            .arg(cssColour(colour), cssColour(withAlpha(colour, 0.10)),
                 minHeight > 0 ? QStringLiteral("min-height: %1px;").arg(minHeight) : QString()));
}

} // namespace lg
