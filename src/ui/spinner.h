#pragma once
// A turning arc for work in progress; it only animates while visible.

#include <QWidget>

class QVariantAnimation;

namespace lg {

class Spinner : public QWidget {
    Q_OBJECT
  public:
    explicit Spinner(int size = 24, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QVariantAnimation* m_turn;
    int m_angle = 0;
};

} // namespace lg
