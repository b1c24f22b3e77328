#pragma once
// The wide layout's navigation: logo and name, one entry per page, and "More" at the foot.

#include <QList>
#include <QWidget>

class QLabel;

namespace lg {

class L10n;
class SidebarEntry;

class NavSidebar : public QWidget {
    Q_OBJECT
  public:
    explicit NavSidebar(const L10n& l10n, QWidget* parent = nullptr);

    void setSelected(int index);
    void retranslate();

  signals:
    void pageChosen(int index);
    void moreRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<SidebarEntry*> m_entries;
    SidebarEntry* m_more;
    QLabel* m_name;
};

} // namespace lg
