#pragma once
// "What Lingrove does": a long, static page over the whole window; Back (or Escape) returns to
// the shell as it was.

#include <QWidget>

namespace lg {

class L10n;

class FeaturesPage : public QWidget {
    Q_OBJECT
  public:
    // Covers host and deletes itself when closed.
    FeaturesPage(QWidget* host, QString serviceUrl, const L10n& l10n);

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

    QString m_serviceUrl;
    const L10n& m_l10n;
};

} // namespace lg
