#pragma once
// The one row of the lists and sheets: a button whose left side is lines of text (clicks on them
// belong to the row) and whose right side may hold a widget that answers on its own (a speaker,
// a link, a check mark). Its lines can be changed in place, so a list can reuse its rows.

#include "ui/tone_label.h"

#include <QAbstractButton>

class QHBoxLayout;
class QVBoxLayout;

namespace lg {

class ElidedLabel;

class ListRow : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Frame {
        hover, // tinted while hovered or focused
        panel, // a framed panel, tinted with the accent while hovered or focused
    };

    explicit ListRow(Frame frame = Frame::hover, QWidget* parent = nullptr);

    // A new line under the others.
    ToneLabel* addLine(const QString& text, double size, Tone tone = Tone::text, QFont::Weight weight = QFont::Normal);
    [[nodiscard]] ToneLabel* line(int index) const { return m_lines.value(index); }
    // A new line under the others that stays on one line and ends with an ellipsis when too long.
    ElidedLabel* addElidedLine(const QString& text, double size, Tone tone = Tone::text,
                               QFont::Weight weight = QFont::Normal, bool italic = false);
    // A widget of its own as a new line under the others (clicks on it belong to the row).
    void addLineWidget(QWidget* widget);
    // A widget before the lines (an icon); set once.
    void setLeading(QWidget* widget);
    // Replaces the widget at the right (the old one is not deleted); null for none.
    void setTrailing(QWidget* widget);
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }
    void setRowMargins(int left, int top, int right, int bottom);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    Frame m_frame;
    QHBoxLayout* m_row;
    QVBoxLayout* m_texts;
    QList<ToneLabel*> m_lines;
    QWidget* m_trailing = nullptr;
};

} // namespace lg
