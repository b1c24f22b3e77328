#pragma once
// What the bottom sheet and the drawer share: a layer over the whole host that dims it, takes
// the keyboard, follows the host's size, and is dismissed by Escape or a click beside its panel.

#include <QWidget>

class QVariantAnimation;

namespace lg {

class ScrimOverlay : public QWidget {
    Q_OBJECT
  public:
    explicit ScrimOverlay(QWidget* host);

    virtual void dismiss() = 0;
    [[nodiscard]] QWidget* panel() const { return m_panel; }

  protected:
    // Lays the panel out for the current size and slide position.
    virtual void place() = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* m_panel = nullptr; // set by the subclass before the overlay is shown
    // Drives m_shown from 0 (away) to 1 (fully in); each step re-places the panel.
    QVariantAnimation* m_slide;
    double m_shown = 0;
};

} // namespace lg
