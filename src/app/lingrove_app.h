#pragma once
// The window: the shell, the application theme re-applied when the scheme or text size changes.

#include "app/drawer.h"
#include "pages/page_host.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <QWidget>

namespace lg {

class AppServices;
class CardsPage;
class CoachPage;
class FeaturesPage;
class Shell;
class Synchroniser;
class TranslatePage;
class DictionaryPage;
class VerbsPage;

class LingroveApp : public QWidget, public PageHost {
    Q_OBJECT
  public:
    explicit LingroveApp(AppServices& services, QWidget* parent = nullptr);
    ~LingroveApp() override;

    [[nodiscard]] Shell* shell() const { return m_shell; }
    // The service address of this run, for the pages that talk to it.
    [[nodiscard]] const QString& serviceUrl() const { return m_serviceUrl; }

    // The drawer over the window (one at a time); null when closed.
    Drawer* openDrawer();
    [[nodiscard]] Drawer* drawer() const { return m_drawer; }
    // The features page over the shell; Back returns to the shell as it was.
    FeaturesPage* openFeatures();

    // Local decks, then the pages' first data, then the first synchronisation; once the window is
    // shown.
    void boot();
    [[nodiscard]] Synchroniser* synchroniser() const { return m_sync; }
    [[nodiscard]] CoachPage* coachPage() const { return m_coach; }
    [[nodiscard]] DictionaryPage* dictionaryPage() const { return m_dictionary; }
    [[nodiscard]] VerbsPage* verbsPage() const { return m_verbs; }

    // The application left or came back to the foreground; public so tests can play it.
    void onApplicationState(Qt::ApplicationState state);

    // Pages opened over the shell by name; a name without a page says "Coming soon".
    using RouteFactory = std::function<QWidget*()>;
    void registerRoute(const QString& name, RouteFactory factory);
    QCoro::Task<bool> openRoute(QString route) override;
    [[nodiscard]] bool hasRoute(const QString& route) const override { return m_routes.contains(route); }
    void showEntrySheet(const DeckCard& card) override;
    QCoro::Task<> openVerbDetail(Conjugation conjugation) override;
    QCoro::Task<> openReader(QString text) override;

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    void onTheme();
    void crossFade();
    void onReminderOpened();

    AppServices& m_services;
    Shell* m_shell;
    CardsPage* m_cards;
    CoachPage* m_coach;
    TranslatePage* m_translate;
    DictionaryPage* m_dictionary;
    VerbsPage* m_verbs;
    QPointer<Drawer> m_drawer;
    double m_textScale;
    QString m_serviceUrl;
    Synchroniser* m_sync;
    bool m_leftForeground = false;
    QHash<QString, RouteFactory> m_routes;
};

} // namespace lg
