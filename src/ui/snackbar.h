#pragma once
// A short message floating at the bottom of a host widget, gone after a few seconds.

#include <QWidget>

namespace lg {

class Snackbar : public QWidget {
    Q_OBJECT
  public:
    // Shows the text over host, replacing a message still on screen there.
    static Snackbar* show(QWidget* host, const QString& text, int milliseconds = 3000);

    [[nodiscard]] const QString& text() const { return m_text; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Snackbar(QWidget* host, const QString& text);
    void place();

    QString m_text;
};

} // namespace lg
