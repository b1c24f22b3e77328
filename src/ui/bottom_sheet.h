#pragma once
// A modal sheet that slides up from the bottom edge inside the window. It dims and blocks the
// window behind it; Escape, a click on the dimmed area or dragging the handle down dismisses it.

#include "ui/scrim_overlay.h"

#include <QPointer>

class QVariantAnimation;

namespace lg {

class BottomSheet : public ScrimOverlay {
    Q_OBJECT
  public:
    // The sheet covers host (usually the window's content) and deletes itself once dismissed.
    BottomSheet(QWidget* host, QWidget* content);

    void open();
    void dismiss() override;

  signals:
    void dismissed();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class SheetHandle;
    void place() override;
    void dragBy(int dy);
    void dragEnded();
    void animateTo(double shown, bool thenClose);

    QPointer<QWidget> m_previousFocus;
    int m_dragOffset = 0;
    bool m_closing = false;
};

} // namespace lg
