#pragma once
// A rounded choice chip; checked chips are filled with the accent colour.

#include <QAbstractButton>

namespace lg {

class PillChip : public QAbstractButton {
    Q_OBJECT
  public:
    explicit PillChip(const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lg
