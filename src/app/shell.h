#pragma once
// The window frame: the seven pages, kept alive for the window's lifetime, and the navigation
// that switches between them (a sidebar when wide, a bottom bar when narrow).

#include <QList>
#include <QWidget>
#include <optional>

class QSpacerItem;
class QStackedWidget;

namespace lg {

class SingleInstance;

class AppServices;
class NavBottomBar;
class NavSidebar;

class Shell : public QWidget {
    Q_OBJECT
  public:
    // Above this width the sidebar shows; at or below it, the bottom bar.
    static constexpr int kWideThreshold = 820;
    static constexpr int kMaxPageWidth = 760;

    explicit Shell(AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] int currentIndex() const { return m_index; }
    void selectPage(int index);
    // Handles the link the program was started with, then every link a later start hands over.
    void _hookLinks(const QString& launchLink, SingleInstance* instance);
    [[nodiscard]] QWidget* page(int index) const;
    // Puts a built page into its slot in place of the placeholder.
    void setPage(int index, QWidget* page);
    [[nodiscard]] bool isWide() const { return m_wide; }

  signals:
    // The drawer button or "More" was pressed.
    void drawerRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* makePlaceholderPage(int index);
    void installShortcuts();
    void applyLayout();
    void _onSettings();
    void _onTabRequest(std::optional<int> index);

    AppServices& m_services;
    QMetaObject::Connection m_linkSubscription;
    NavSidebar* m_sidebar;
    QWidget* m_rule;
    QStackedWidget* m_pages;
    QSpacerItem* m_leftSpace;
    QSpacerItem* m_rightSpace;
    NavBottomBar* m_bottomBar;
    int m_index = -1;
    bool m_wide = false;
};

} // namespace lg
