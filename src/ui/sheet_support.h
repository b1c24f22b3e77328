#pragma once
// Small pieces shared by the sheets and dialogs that pages open and await: waiting for them to
// close from a coroutine, and a scroll area that grows with its content.

#include <QCoroTask>
#include <QObject>
#include <QScrollArea>

class QDialog;

namespace lg {

class BottomSheet;

// Ends when the sheet has been dismissed, or at once when it is destroyed first (its host went
// away). QCoro's own signal wait would never resume if the sender died before emitting.
QCoro::Task<> untilClosed(BottomSheet* sheet);
// The dialog's result code; QDialog::Rejected when the dialog is destroyed before it finishes.
QCoro::Task<int> untilFinished(QDialog* dialog);

// Relays "it is over" from whichever signal comes first; owned by the awaiting coroutine.
class CloseRelay : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Emits closed() the first time only: a dialog may finish and then be destroyed.
    void finish() {
        if (m_done)
            return;
        m_done = true;
        emit closed();
    }
  signals:
    void closed();

  private:
    bool m_done = false;
};

// A scroll area as tall as its content wants, so a sheet grows with it and scrolls only when
// the window is too short.
class FitScroll : public QScrollArea {
    Q_OBJECT
  public:
    using QScrollArea::QScrollArea;
    [[nodiscard]] QSize sizeHint() const override;
};

} // namespace lg
