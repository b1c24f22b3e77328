#pragma once
// The small pieces the Cards page draws with: toned labels, the option tile, the pills of the
// strip, the rows of the study-set sheet and the keyboard hints on buttons. They paint with the
// palette when drawn; the page rebuilds them after a theme switch.

#include "pages/cards/exercise.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <optional>

class QPushButton;

namespace lg {

// A label in one colour at a size; wraps unless told otherwise.
QLabel* toneLabel(const QString& text, double size, const QColor& colour, QFont::Weight weight = QFont::Normal,
                  Qt::Alignment align = Qt::AlignLeft);

// A small key caption at the right edge of a button ("1", "Space").
void addKeyHint(QAbstractButton* button, const QString& key, const QColor& colour);

// A full-width multiple-choice answer with its outcome colours.
class OptionTile : public QAbstractButton {
    Q_OBJECT
  public:
    OptionTile(const QString& text, OptionState state, const QString& key, QWidget* parent = nullptr);
    [[nodiscard]] OptionState state() const { return m_state; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    OptionState m_state;
    bool m_hover = false;
};

// A pill of the strip: an icon, a caption and an optional trailing icon; outlined, or filled
// with a tint.
class StripChip : public QAbstractButton {
    Q_OBJECT
  public:
    StripChip(IconGlyph icon, const QString& text, std::optional<QColor> fill = std::nullopt,
              std::optional<IconGlyph> trailing = std::nullopt, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    IconGlyph m_icon;
    std::optional<QColor> m_fill;
    std::optional<IconGlyph> m_trailing;
};

// One choice of a sheet: a title, an optional subtitle and an optional widget at the right.
class SheetRow : public QAbstractButton {
    Q_OBJECT
  public:
    SheetRow(const QString& title, const QString& subtitle, QWidget* trailing = nullptr, bool compact = false,
             QWidget* parent = nullptr);
    [[nodiscard]] QString title() const { return text(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool m_hover = false;
};

// A round icon button without a frame.
QAbstractButton* iconButton(IconGlyph icon, int size, const QColor& colour, const QString& tip);

// A frameless button in one colour, tinted when hovered.
QPushButton* textButton(const QString& text, const QColor& colour);

// A button with a tinted outline and text in one colour.
void styleOutlined(QPushButton* button, const QColor& colour, int minHeight = 0);

} // namespace lg
