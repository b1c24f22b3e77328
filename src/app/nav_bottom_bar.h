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

  signals:
    void pageChosen(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<BottomBarItem*> m_items;
};

} // namespace lg
