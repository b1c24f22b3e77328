#pragma once
// The Cards page's own piece: the multiple-choice tile. The labels, pills, rows and buttons it
// shares with other pages are in src/ui.

#include "pages/cards/exercise.h"

#include <QAbstractButton>

class QLabel;

namespace lg {

class ToneLabel;

// A full-width multiple-choice answer with its outcome colours. The page keeps four and changes
// them in place from card to card.
class OptionTile : public QAbstractButton {
    Q_OBJECT
  public:
    explicit OptionTile(QWidget* parent = nullptr);

    // The option's text (shown as typed), its state and its key caption (empty: none).
    void setOption(const QString& text, OptionState state, const QString& key);
    [[nodiscard]] OptionState state() const { return m_state; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void restyle();

    OptionState m_state = OptionState::idle;
    bool m_hover = false;
    ToneLabel* m_key;
    ToneLabel* m_text;
    QLabel* m_icon;
};

} // namespace lg
