#pragma once
// "What Lingrove does": a long, static page over the whole window; Back (or Escape) returns to
// the shell as it was.

#include <QPointer>
#include <QWidget>

namespace lg {

class AppServices;
class L10n;

class FeaturesPage : public QWidget {
    Q_OBJECT
  public:
    // Covers host and deletes itself when closed.
    FeaturesPage(QWidget* host, AppServices& services);

    void open();
    void goBack();

  signals:
    void closed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildContent();

    AppServices& m_services;
    const L10n& m_l10n;
    QPointer<QWidget> m_previousFocus;
};

} // namespace lg
