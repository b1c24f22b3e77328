#include "app/boot.h"

#include "app/lingrove_app.h"
#include "app/page_set.h"
#include "app/screenshot.h"
#include "app/shell.h"
#include "app/sync.h"
#include "data/api/service_url.h"
#include "data/detach.h"
#include "data/notifiers.h"
#include "pages/coach/coach_page.h"
#include "pages/dictionary/dictionary_page.h"
#include "pages/news/news_page.h"
#include "pages/reader/read_page.h"
#include "pages/verbs/verb_detail_page.h"
#include "pages/verbs/verbs_page.h"
#include "services/app_services.h"
#include "services/links/single_instance.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

namespace lg {

namespace {

// A screenshot waits for the first synchronisation, but never longer than this.
constexpr int kScreenshotSettleLimitMs = 10000;

// Waits for the signal, but never longer than the limit.
template <typename Sender, typename Signal> void waitFor(const Sender* sender, Signal signal, int limitMs) {
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(limitMs);
    QEventLoop wait;
    QObject::connect(sender, signal, &wait, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    wait.exec();
}

// "pôr" or "pôr:Past": the verb's page over the shell with its dictionary card, and with a group,
// that group's tenses scrolled into view.
QCoro::Task<> showVerb(AppServices& services, LingroveApp& window, QString what) {
    const QStringList parts = what.split(u':');
    std::optional<Conjugation> conjugation;
    try {
        conjugation = co_await services.api().fetchConjugation(parts.value(0));
    } catch (const std::exception& error) {
        QTextStream(stderr) << "lingrove: no conjugation of " << parts.value(0) << ": " << error.what() << '\n';
    }
    if (!conjugation) co_return;
    detach(window.openVerbDetail(*conjugation), "verb page");
    auto* page = window.findChild<VerbDetailPage*>();
    if (!page) co_return;
    if (!page->controller().lookupAnswered())
        waitFor(&page->controller(), &VerbDetailController::changed, kScreenshotSettleLimitMs);
    if (parts.size() > 1) {
        page->controller().selectGroup(parts[1]);
        QTimer::singleShot(100, page, [page] { page->jumpTo(VerbDetailController::kVerbForms); });
        QEventLoop settle;
        QTimer::singleShot(600, &settle, &QEventLoop::quit);
        settle.exec();
    }
}

// The news page over the shell, once its bulletin (or its error) is in.
QCoro::Task<> showNews(LingroveApp& window) {
    detach(window.openRoute(QString::fromLatin1(routes::kNews)), "news page");
    QPointer<NewsPage> page = window.findChild<NewsPage*>();
    for (int waited = 0; page && page->controller().state().loading && waited < kScreenshotSettleLimitMs; waited += 50)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
}

// The Reader with the text handed over, once its analysis has settled; with `word`, the sheet of
// the first new word over it.
QCoro::Task<> showReader(LingroveApp& window, QString text, bool word) {
    detach(window.openReader(text), "reader");
    QPointer<ReadPage> page = window.findChild<ReadPage*>();
    if (!page) co_return;
    // The analysis starts once the page has been drawn.
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    for (int waited = 0; page && page->controller().state().busy && waited < kScreenshotSettleLimitMs; waited += 50)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (page && word) page->openFirstNewWord();
    // The sheet's slide and the text's layout.
    co_await QCoro::sleepFor(std::chrono::milliseconds(600));
}

// "cafe" or "cafe:reply;reply": the Coach page with that scene open, and each reply sent in turn
// once the coach has answered the one before.
QCoro::Task<> showCoach(LingroveApp& window, QString what) {
    window.shell()->selectPage(kCoachPage);
    QPointer<CoachPage> page = window.coachPage();
    const auto settle = [&page]() -> QCoro::Task<> {
        for (int waited = 0; page && (page->controller().state().loading || page->controller().state().sending) &&
                             waited < kScreenshotSettleLimitMs;
             waited += 50)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    };
    co_await settle();
    if (!page) co_return;
    const qsizetype colon = what.indexOf(u':');
    const QString key = what.left(colon);
    const QStringList replies = colon < 0 ? QStringList() : what.mid(colon + 1).split(u';', Qt::SkipEmptyParts);
    for (const Scenario& scene : page->controller().state().scenarios) {
        if (scene.key != key) continue;
        detach(page->controller()._open(scene), "coach scene");
        co_await settle();
        for (const QString& reply : replies) {
            if (!page) co_return;
            page->controller().setInput(reply);
            detach(page->controller()._send(), "coach reply");
            co_await settle();
        }
        // The scroll to the newest line.
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        co_return;
    }
    QTextStream(stderr) << "lingrove: no coach scene " << key << '\n';
}

// The rest of the start-up sequence, once the event loop runs: the start-up tasks, then the window,
// its boot and the links.
QCoro::Task<> startUp(AppServices& services, LingroveApp& window, QString link, SingleInstance* instance) {
    co_await runStartupTasks(services);
    window.show();
    window.boot();
    window.shell()->_hookLinks(link, instance);
}

QCoro::Task<> startForScreenshot(AppServices& services, LingroveApp& window, AppOptions options, int* code) {
    co_await runStartupTasks(services);
    window.resize(options.size);
    window.shell()->selectPage(options.page);
    window.show();
    window.boot();
    if (options.open == QLatin1String("drawer")) window.openDrawer();
    if (options.open == QLatin1String("features")) window.openFeatures();
    const QString route = options.open;
    if (route == QLatin1String("myWords") || route == QLatin1String("newCard") || route == QLatin1String("sentences") ||
        route == QLatin1String("phrasebook"))
        detach(window.openRoute(route), "route");
    if (route == QLatin1String("news")) co_await showNews(window);
    // A shared text goes to the Translate page as it does in a normal run.
    window.shell()->_hookLinks(options.link, nullptr);
    if (window.synchroniser()->syncing()) waitFor(window.synchroniser(), &Synchroniser::synced, kScreenshotSettleLimitMs);
    if (route.startsWith(QLatin1String("verb:"))) co_await showVerb(services, window, route.mid(5));
    if (route.startsWith(QLatin1String("coach:"))) co_await showCoach(window, route.mid(6));
    const bool reader = route == QLatin1String("reader") || route == QLatin1String("reader-word");
    if (reader) co_await showReader(window, options.query, route == QLatin1String("reader-word"));
    if (options.page == kVerbsPage) {
        // The verb list, then the query typed and the form look-up it starts, awaited.
        VerbsController& verbs = window.verbsPage()->controller();
        for (int waited = 0; !verbs.listSettled() && waited < kScreenshotSettleLimitMs; waited += 50)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        if (!options.query.isEmpty()) {
            window.verbsPage()->findChild<QLineEdit*>(QStringLiteral("verbSearch"))->setText(options.query);
            for (int waited = 0; verbs.formLookUpPending() && waited < kScreenshotSettleLimitMs; waited += 50)
                co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        }
    } else if (!options.query.isEmpty() && !reader) {
        // The query typed, and its suggestions (which the page asks for a moment after typing) awaited.
        DictionaryController& dictionary = window.dictionaryPage()->controller();
        window.shell()->selectPage(kDictionaryPage);
        dictionary.onTyped(options.query);
        co_await dictionary.suggest(options.query.trimmed());
    }
    takeScreenshot(window, options.screenshot, [code, file = options.screenshot](bool ok) {
        if (!ok) {
            QTextStream(stderr) << "lingrove: could not write " << file << '\n';
            *code = 1;
        }
        QApplication::quit();
    });
}

} // namespace

int runProgram(QApplication& app, const AppOptions& options) {
    const QString serviceUrl = resolveServiceUrl(options.service);
    AppServicesConfig config;
    config.serviceUrl = serviceUrl;
    config.siteUrl = resolveSiteUrl(options.site, serviceUrl);
    config.dataDir = options.dataDir;
    AppServices services(std::move(config));

    loadTheme(services.storage(), services.notifiers());
    // For this run only; the remembered choice is untouched.
    if (options.light) services.notifiers().setLight(true);
    services.settings().loadSettings();

    if (options.screenshot.isEmpty()) {
        // One window per user: a second start hands its link over and leaves.
        SingleInstance instance(SingleInstance::defaultServerName());
        if (!instance.becomePrimary() && instance.sendToPrimary(options.link)) return 0;
        LingroveApp window(services);
        window.resize(1200, 800);
        detach(startUp(services, window, options.link, &instance), "start-up");
        return app.exec();
    }

    LingroveApp window(services);
    int code = 0;
    detach(startForScreenshot(services, window, options, &code), "screenshot");
    app.exec();
    return code;
}

} // namespace lg
