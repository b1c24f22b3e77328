#pragma once
// Small pieces shared by the sheets and dialogs that pages open and await: waiting for them to
// close from a coroutine, and labels in a palette colour that follow theme switches.

#include <QCoroTask>
#include <QFont>
#include <QLabel>
#include <QObject>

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

// A label in kText, or kMuted when muted, repainted on theme switches. Line height in percent of
// the font size (0: the font's own).
class SheetLabel : public QLabel {
    Q_OBJECT
  public:
    SheetLabel(const QString& text, double size, bool muted, QFont::Weight weight = QFont::Normal,
               int lineHeight = 0, QWidget* parent = nullptr);
    void setLabelText(const QString& text);

  private:
    void restyle();
    bool m_muted;
    int m_lineHeight;
};

} // namespace lg
