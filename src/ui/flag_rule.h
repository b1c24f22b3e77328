#pragma once
// The two-colour rule under titles: two fifths green, three fifths red, as on the Portuguese flag.

#include <QWidget>

namespace lg {

class FlagRule : public QWidget {
    Q_OBJECT
  public:
    FlagRule(int width, int height, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lg
