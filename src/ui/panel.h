#pragma once
// A framed box with rounded corners around one child.

#include <QWidget>

namespace lg {

class Panel : public QWidget {
    Q_OBJECT
  public:
    // The panel colour of the scheme in force, or the second one (a panel inside a panel).
    enum class Fill { panel, panel2 };

    explicit Panel(QWidget* child = nullptr, int spacing = 14, Fill fill = Fill::panel, QWidget* parent = nullptr);
    void setChild(QWidget* child);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Fill m_fill;
};

} // namespace lg
