#include "app/lingrove_app.h"

#include "app/drawer.h"
#include "app/features_page.h"
#include "app/page_set.h"
#include "app/shell.h"
#include "app/sync.h"
#include "data/detach.h"
#include "pages/cards/cards_page.h"
#include "pages/coach/coach_page.h"
#include "pages/dictionary/dictionary_page.h"
#include "pages/my_words/my_words_page.h"
#include "pages/new_card/new_card_page.h"
#include "pages/news/news_page.h"
#include "pages/phrasebook/phrasebook_page.h"
#include "pages/progress/progress_page.h"
#include "pages/reader/read_page.h"
#include "pages/sentences/sentences_page.h"
#include "pages/settings/settings_page.h"
#include "pages/translate/translate_page.h"
#include "pages/verbs/verb_detail_page.h"
#include "pages/verbs/verbs_page.h"
#include "ui/entry_sheet.h"
#include "ui/level_sheet.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "ui/fonts.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/text_scale.h"
#include "ui/theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QVBoxLayout>

namespace lg {

LingroveApp::LingroveApp(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_textScale(textScaleFor(services.notifiers().settings())),
      m_serviceUrl(services.serviceUrl()) {
    Notifiers& notifiers = services.notifiers();
    setObjectName(QStringLiteral("lingroveApp"));
    setWindowTitle(QStringLiteral("Lingrove"));
    setWindowIcon(QIcon(QStringLiteral(":/lingrove/icon.png")));
    setMinimumSize(360, 480);
    installFonts();
    // Connected before any page exists, so the look is in place before anything redraws for it.
    applyTheme(*qApp, notifiers.light(), m_textScale);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_shell = new Shell(services, this);
    column->addWidget(m_shell);

    connect(m_shell, &Shell::drawerRequested, this, &LingroveApp::openDrawer);
    // Ctrl+Q, as in every desktop program: the same as closing the window.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    connect(&notifiers, &Notifiers::themeChanged, this, &LingroveApp::onTheme);
    connect(&notifiers, &Notifiers::settingsChanged, this, [this](const Settings& settings) {
        // Only the text size feeds the theme; other settings leave it alone.
        const double scale = textScaleFor(settings);
        if (scale == m_textScale) return;
        m_textScale = scale;
        applyTheme(*qApp, m_services.notifiers().light(), m_textScale);
    });

    m_coach = new CoachPage(services, *this);
    connect(m_coach, &CoachPage::menuRequested, this, &LingroveApp::openDrawer);
    m_shell->setPage(kCoachPage, m_coach);
    m_cards = new CardsPage(services, *this);
    connect(m_cards, &CardsPage::menuRequested, this, &LingroveApp::openDrawer);
    m_shell->setPage(kCardsPage, m_cards);
    m_translate = new TranslatePage(services, *this);
    connect(m_translate, &TranslatePage::menuRequested, this, &LingroveApp::openDrawer);
    m_shell->setPage(kTranslatePage, m_translate);
    m_dictionary = new DictionaryPage(services, *this);
    connect(m_dictionary, &DictionaryPage::menuRequested, this, &LingroveApp::openDrawer);
    m_shell->setPage(kDictionaryPage, m_dictionary);
    // A verb opens its page over the shell; the list waits until it is closed.
    m_verbs = new VerbsPage(services, [this](Conjugation conjugation) { return openVerbDetail(std::move(conjugation)); });
    connect(m_verbs, &VerbsPage::menuRequested, this, &LingroveApp::openDrawer);
    m_shell->setPage(kVerbsPage, m_verbs);
    // The Progress page loads whenever it is shown, so boot has nothing to start for it.
    auto* progress = new ProgressPage(services, *this);
    connect(progress, &ProgressPage::menuRequested, this, &LingroveApp::openDrawer);
    m_shell->setPage(kProgressPage, progress);

    // Settings: a page of the shell, and the same page over the shell for "More languages".
    auto* settings = new SettingsPage(services);
    connect(settings, &SettingsPage::menuRequested, this, &LingroveApp::openDrawer);
    connect(settings, &SettingsPage::featuresRequested, this, &LingroveApp::openFeatures);
    m_shell->setPage(kSettingsPage, settings);
    registerRoute(QString::fromLatin1(routes::kSettings), [this] {
        auto* page = new SettingsPage(m_services, true);
        connect(page, &SettingsPage::menuRequested, this, &LingroveApp::openDrawer);
        connect(page, &SettingsPage::featuresRequested, this, &LingroveApp::openFeatures);
        return page;
    });

    registerRoute(QString::fromLatin1(routes::kMyWords), [this] { return new MyWordsPage(m_services, *this); });
    registerRoute(QString::fromLatin1(routes::kNewCard), [this] { return new NewCardPage(m_services, *this); });
    registerRoute(QString::fromLatin1(routes::kSentences), [this] { return new SentencesPage(m_services, *this); });
    registerRoute(QString::fromLatin1(routes::kPhrasebook), [this] { return new PhrasebookPage(m_services, *this); });
    // The island news bulletin.
    registerRoute(QString::fromLatin1(routes::kNews), [this] { return new NewsPage(m_services, *this); });
    // The Reader from the drawer or a Cards lane starts empty; openReader hands a text over.
    registerRoute(QString::fromLatin1(routes::kReader), [this] { return new ReadPage(m_services, *this); });

    m_sync = new Synchroniser(services, [shell = QPointer<Shell>(m_shell)] { return !shell.isNull(); }, this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &LingroveApp::onApplicationState);
    connect(&services.reminders(), &Reminders::reminderOpened, this, &LingroveApp::onReminderOpened);
}

LingroveApp::~LingroveApp() = default;

void LingroveApp::boot() {
    // The first card takes its options from the local decks, so they are loaded first; the network
    // round (answers, decks, recordings, reminders) then runs without holding the card back.
    m_sync->loadLocal();
    m_cards->start();
    m_coach->start();
    m_translate->start();
    m_dictionary->start();
    detach(m_sync->_sync(), "sync");
}

void LingroveApp::onApplicationState(Qt::ApplicationState state) {
    // Only a return counts: the first activation at start-up is covered by the boot's own sync.
    if (state != Qt::ApplicationActive) {
        m_leftForeground = true;
        return;
    }
    if (!m_leftForeground) return;
    m_leftForeground = false;
    m_sync->onResumed();
}

void LingroveApp::onReminderOpened() {
    m_shell->selectPage(kCardsPage);
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void LingroveApp::registerRoute(const QString& name, RouteFactory factory) {
    m_routes.insert(name, std::move(factory));
}

QCoro::Task<bool> LingroveApp::openRoute(QString route) {
    const auto found = m_routes.constFind(route);
    if (found == m_routes.constEnd()) {
        // Pages not built yet say so rather than doing nothing.
        Snackbar::show(this, m_services.l10n().t(QStringLiteral("Coming soon")));
        co_return false;
    }
    QWidget* page = (*found)();
    const bool changed = co_await openRouteFrame(this, page);
    co_return changed;
}

QCoro::Task<> LingroveApp::openVerbDetail(Conjugation conjugation) {
    auto* page = new VerbDetailPage(m_services, std::move(conjugation));
    page->start();
    co_await openRouteFrame(this, page);
}

QCoro::Task<> LingroveApp::openReader(QString text) {
    co_await openRouteFrame(this, new ReadPage(m_services, *this, text));
}

void LingroveApp::showEntrySheet(const DeckCard& card) {
    // Over an open route (My words) when there is one, so the sheet is not hidden behind it.
    QWidget* host = this;
    for (auto* frame : findChildren<RouteFrame*>(Qt::FindDirectChildrenOnly))
        if (frame->isVisible()) host = frame;
    lg::showEntrySheet(host, m_services, card);
}

Drawer* LingroveApp::openDrawer() {
    if (m_drawer && !m_drawer->isClosing()) return m_drawer;
    m_drawer = new Drawer(this, m_services);
    connect(m_drawer, &Drawer::featuresRequested, this, &LingroveApp::openFeatures);
    connect(m_drawer, &Drawer::routeRequested, this, [this](const QString& name) { detach(openRoute(name), "route"); });
    connect(m_drawer, &Drawer::startLevelRequested, this,
            [this] { detach(pickStartLevel(this, m_services), "starting level"); });
    m_drawer->open();
    return m_drawer;
}

FeaturesPage* LingroveApp::openFeatures() {
    auto* page = new FeaturesPage(this, m_services);
    page->open();
    return page;
}

void LingroveApp::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The window itself takes no keys: what closed over the pages hands the focus to the one in
    // front, so the card keys work at once.
    QWidget* front = nullptr;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible()) continue;
        if (auto* frame = qobject_cast<RouteFrame*>(child)) front = frame->content();
        else if (qobject_cast<FeaturesPage*>(child)) front = child;
    }
    if (!front) front = m_shell->page(m_shell->currentIndex());
    if (front) front->setFocus(Qt::OtherFocusReason);
}

void LingroveApp::onTheme() {
    if (isVisible()) crossFade();
    applyTheme(*qApp, m_services.notifiers().light(), m_textScale);
    // Custom-painted widgets read the palette while painting; one update repaints them all.
    for (QWidget* widget : findChildren<QWidget*>())
        widget->update();
}

void LingroveApp::crossFade() {
    // The old picture fades out over the new scheme, so a switch is a 200 ms blend, not a flash.
    auto* still = new QLabel(this);
    still->setPixmap(grab());
    still->setGeometry(rect());
    still->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(still);
    still->setGraphicsEffect(opacity);
    still->show();
    still->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity", still);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, still, &QObject::deleteLater);
    fade->start();
}

} // namespace lg
