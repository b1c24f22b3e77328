#pragma once
// The narrow layout's navigation: the seven pages with their labels along the bottom edge.

#include <QList>
#include <QWidget>

namespace lg {

class BottomBarItem;
class L10n;

class NavBottomBar : public QWidget {
    Q_OBJECT
  public:
    explicit NavBottomBar(const L10n& l10n, QWidget* parent = nullptr);

    void setSelected(int index);
    void retranslate();
    // False when the window is too narrow for every label at the smallest size: the bar shows
    // its icons alone (each keeps its name as tooltip and accessible name).
    [[nodiscard]] bool showsLabels() const { return m_labels; }

  signals:
    void pageChosen(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitLabels();

    QList<BottomBarItem*> m_items;
    bool m_labels = true;
};

} // namespace lg
