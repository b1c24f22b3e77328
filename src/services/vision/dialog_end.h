#pragma once
// Awaiting a window-modal dialog from a coroutine: exec() would block, so the dialog is opened
// with open() and its end is awaited. The dialog can also vanish with its parent window while
// open; that counts as a cancel, so the awaiting coroutine always resumes.

#include <QCoroSignal>
#include <QDialog>
#include <QObject>

namespace lg {

class DialogEnd : public QObject {
    Q_OBJECT

  public:
    explicit DialogEnd(QDialog* dialog) {
        connect(dialog, &QDialog::finished, this, &DialogEnd::finish);
        connect(dialog, &QObject::destroyed, this, [this] { finish(QDialog::Rejected); });
    }

    // The dialog's result code once it has ended (it may end before anyone awaits it).
    QCoro::Task<int> result() {
        if (!m_done) co_await qCoro(this, &DialogEnd::ended);
        co_return int(m_result);
    }

  Q_SIGNALS:
    void ended();

  private:
    // Only the first end counts: a dialog that finishes and is then deleted ends once.
    void finish(int result) {
        if (m_done) return;
        m_done = true;
        m_result = result;
        Q_EMIT ended();
    }

    bool m_done = false;
    int m_result = QDialog::Rejected;
};

} // namespace lg
