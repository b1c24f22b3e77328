#pragma once
// A page opened over the whole window, above the shell, until it finishes: Back, Escape, or the
// page itself reporting a result (a saved new card). The shell stays as it was underneath.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QKeyEvent;

namespace lg {

class ElidedLabel;
class L10n;

// Escape, Alt+Left and the Back key leave a page opened over the window, as its back arrow does.
bool isBackKey(const QKeyEvent* event);
// Alt+Left and the Back key as shortcuts of page: a text field would take Alt+Left as a key of
// its own before the page saw it. Escape stays a key event, so a sheet over the page closes first.
void addBackShortcuts(QWidget* page, std::function<void()> back);

// Gives the focus back to `previous` when it is still shown, else to `host` (whose focusInEvent
// passes it on to the page in front).
void returnFocus(QWidget* previous, QWidget* host);

// As wide as a page of the shell at most.
inline constexpr int kMaxRouteWidth = 760;

class RouteFrame : public QWidget {
    Q_OBJECT
  public:
    // Covers host and takes content; deletes itself once finished.
    RouteFrame(QWidget* host, QWidget* content);
    ~RouteFrame() override;
    void open();
    // Closes the page; changed tells the opener to reload.
    void finish(bool changed = false);
    [[nodiscard]] QWidget* content() const { return m_content; }
    // The frame a widget of a route page sits in; null on the shell.
    static RouteFrame* of(QWidget* inside);

  signals:
    void finished(bool changed);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_content;
    QPointer<QWidget> m_previousFocus;
    bool m_finished = false;
};

// Opens content over host and completes with the page's result when it closes.
QCoro::Task<bool> openRouteFrame(QWidget* host, QWidget* content);

// A round back arrow that finishes the route it sits in (without a change).
QWidget* makeBackButton(const L10n& l10n, QWidget* parent);

// The title bar of a page over the shell: Back at the left, then the page's title (bold, elided),
// and after it whatever the page adds to row.
struct RouteTitleBar {
    QWidget* bar;
    QHBoxLayout* row;
    ElidedLabel* title;
};
RouteTitleBar makeRouteTitleBar(const L10n& l10n, const QString& titleName, QWidget* parent);

} // namespace lg
