#pragma once
// The logo, drawn at one size and clipped to rounded corners.

#include <QWidget>

namespace lg {

class LingroveMark : public QWidget {
    Q_OBJECT
  public:
    explicit LingroveMark(int size, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_size;
};

} // namespace lg
