#include "ui/buttons.h"

#include "ui/look.h"
#include "ui/palette.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace lg {

QToolButton* iconButton(IconGlyph icon, int size, Tone tone, const QString& tip, QWidget* parent, bool plain) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size + 16, size + 16);
    button->setIconSize(QSize(size, size));
    setButtonTip(button, tip);
    followLook(button, [button, icon, size, tone, plain] {
        const QString round = QStringLiteral("QToolButton { border: none; background: transparent; border-radius: %1px; }")
                                  .arg((size + 16) / 2);
        button->setStyleSheet(plain ? round
                                    : round + QStringLiteral("QToolButton:hover, QToolButton:focus { background: %1; }")
                                                  .arg(cssColour(withAlpha(kMuted(), 0.14))));
        button->setIcon(QIcon(iconPixmap(icon, size, toneColour(tone), true, button->devicePixelRatioF())));
    });
    return button;
}

void setButtonTip(QAbstractButton* button, const QString& tip) {
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

QPushButton* primaryButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("primary", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* textButton(const QString& text, Tone tone, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    followLook(button, [button, tone] {
        const QColor colour = toneColour(tone);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 7px 10px; }"
                           "QPushButton:hover, QPushButton:focus { background: %2; }")
                .arg(cssColour(colour), cssColour(withAlpha(colour, 0.12))));
    });
    return button;
}

void styleOutlined(QPushButton* button, Tone tone, int minHeight) {
    button->setCursor(Qt::PointingHandCursor);
    followLook(button, [button, tone, minHeight] {
        const QColor colour = toneColour(tone);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: 1px solid %1; background: transparent;"
                           " border-radius: 10px; padding: 7px 10px; font-weight: 600; %3 }"
                           "QPushButton:hover, QPushButton:focus { background: %2; }")
                .arg(cssColour(colour), cssColour(withAlpha(colour, 0.10)),
                     minHeight > 0 ? QStringLiteral("min-height: %1px;").arg(minHeight) : QString()));
    });
}

ToneLabel* addKeyHint(QAbstractButton* button, const QString& key, Tone tone) {
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 8, 0);
    row->addStretch(1);
    auto* hint = new ToneLabel(key, 10.5, tone, QFont::Medium, button);
    hint->setObjectName(QStringLiteral("keyHint"));
    hint->setWordWrap(false);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(hint, 0, Qt::AlignVCenter);
    return hint;
}

} // namespace lg
