#pragma once
// A framed box with rounded corners around one child.

#include <QColor>
#include <QWidget>
#include <optional>

namespace lg {

class Panel : public QWidget {
    Q_OBJECT
  public:
    // No colour: the panel colour of the current scheme, followed across theme switches.
    explicit Panel(QWidget* child = nullptr, int spacing = 14, std::optional<QColor> colour = std::nullopt,
                   QWidget* parent = nullptr);
    void setChild(QWidget* child);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<QColor> m_colour;
};

} // namespace lg
