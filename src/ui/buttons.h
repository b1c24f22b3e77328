#pragma once
// The buttons the pages share: the round icon button, the frameless text button, the outlined
// button and the primary button, and the key caption at a button's right edge. Their colours follow
// the look of the application by themselves.

#include "ui/icons.h"
#include "ui/tone_label.h"

class QAbstractButton;
class QPushButton;
class QToolButton;
class QWidget;

namespace lg {

// A round icon without a frame, tinted when hovered or focused unless `plain`; the tip is its
// tooltip and its name for screen readers.
QToolButton* iconButton(IconGlyph icon, int size, Tone tone, const QString& tip, QWidget* parent = nullptr,
                        bool plain = false);
// Changes the tip of an icon button (a change of interface language).
void setButtonTip(QAbstractButton* button, const QString& tip);

// The application style sheet's filled accent button.
QPushButton* primaryButton(const QString& text, QWidget* parent = nullptr);
// A frameless button in one colour, tinted when hovered.
QPushButton* textButton(const QString& text, Tone tone, QWidget* parent = nullptr);
// A button with an outline and text in one colour.
void styleOutlined(QPushButton* button, Tone tone, int minHeight = 0);

// A small key caption at the right edge of a button ("1", "Space"); returned so its text can change.
ToneLabel* addKeyHint(QAbstractButton* button, const QString& key, Tone tone);

} // namespace lg
