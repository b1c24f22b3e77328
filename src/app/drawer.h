#pragma once
// The side drawer: slides in from the left over a dimmed window and leads to everything that is
// not one of the seven main pages, plus the theme switch and the links out.

#include "data/offline/pack_catalogue.h"
#include "ui/icons.h"
#include "ui/pair_prompt.h"

#include <QPointer>
#include <QUrl>
#include "ui/scrim_overlay.h"

#include <QWidget>
#include <functional>

class QVariantAnimation;
class QVBoxLayout;

namespace lg {

class AppServices;
class L10n;

// One link: icon, title and subtitle; a click anywhere on it runs the action.
class DrawerRow : public QWidget {
    Q_OBJECT
  public:
    // The subtitle is looked up unless it is an address.
    DrawerRow(const L10n& l10n, IconGlyph icon, QString title, QString subtitle, bool translateSubtitle,
              QWidget* parent = nullptr);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

  signals:
    void activated();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    const L10n& m_l10n;
    IconGlyph m_icon;
    QString m_title;
    QString m_subtitle;
    bool m_translateSubtitle;
    bool m_hover = false;
};

class Drawer : public ScrimOverlay {
    Q_OBJECT
  public:
    // Covers host and deletes itself once closed.
    Drawer(QWidget* host, AppServices& services);

    void open();
    void dismiss() override;
    [[nodiscard]] bool isClosing() const { return m_closing; }
    [[nodiscard]] QList<DrawerRow*> rows() const;

    // "606,000 dictionary entries · 181,000 example sentences"; the same in every language.
    [[nodiscard]] static QString figureLine(const PackCatalogue& catalogue);
    [[nodiscard]] static QString shareText(const QString& siteUrl);

  signals:
    void featuresRequested();
    // A page over the shell by its route name.
    void routeRequested(const QString& name);
    void startLevelRequested();
    void dismissed();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* buildContent(const PackCatalogue& catalogue);
    DrawerRow* addRow(QVBoxLayout* column, IconGlyph icon, const QString& title, const QString& subtitle,
                      std::function<void()> action, bool translateSubtitle = true);
    void closeThen(std::function<void()> then);
    void place() override;
    [[nodiscard]] int panelWidth() const;

    AppServices& m_services;
    QString m_serviceUrl;
    bool m_closing = false;
    // Where the keyboard was when the drawer opened; it goes back there when nothing else takes it.
    QPointer<QWidget> m_previousFocus;
};

// The How-it-works box; parented to the window, deleted when closed.
// localService: no bot shares the deck, so the box says where it is kept instead.
void showHowItWorks(QWidget* window, const L10n& l10n, bool localService);

} // namespace lg
