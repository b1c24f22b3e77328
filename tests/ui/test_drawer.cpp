// The drawer, the How-it-works box and the features page, driven offscreen.

#include "app/drawer.h"
#include "app/features_page.h"
#include "app/lingrove_app.h"
#include "app/shell.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "ui/tone_label.h"
#include "data/offline/offline_dict.h"
#include "data/store/settings_store.h"
#include "support/app_fixture.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <QtTest>

using namespace lg;
using namespace lg::test;

using namespace Qt::StringLiterals;

namespace {

constexpr auto kService = "https://lingrove.example";

const QStringList kRowTitles{
    QStringLiteral("What Lingrove does"), QStringLiteral("Telegram bot"),  QStringLiteral("Website"),
    QStringLiteral("Privacy"),            QStringLiteral("Island news"),   QStringLiteral("Starting level"),
    QStringLiteral("My words"),           QStringLiteral("New card"),      QStringLiteral("Reader"),
    QStringLiteral("How it works"),       QStringLiteral("Theme"),         QStringLiteral("Share Lingrove"),
    QStringLiteral("Contact"),            QStringLiteral("Tavrin"),
};

// The window over a fresh store, shown offscreen, with links captured instead of opened.
struct WindowFixture {
    explicit WindowFixture(const QString& ui = QStringLiteral("en"), const QString& service = QString::fromLatin1(kService),
                           const QString& site = {})
        : base(service, {}, site) {
        settings.loadSettings(ui);
        app.resize(1000, 700);
        app.show();
    }

    Drawer* openDrawer() {
        emit app.shell()->drawerRequested();
        Drawer* drawer = app.drawer();
        // Waits for the slide to finish; a drawer that never arrives fails the caller's checks.
        for (int waited = 0; drawer && drawer->panel()->x() != 0 && waited < 2000; waited += 20)
            QTest::qWait(20);
        return drawer;
    }
    DrawerRow* row(const QString& englishTitle) {
        const int at = kRowTitles.indexOf(englishTitle);
        const auto rows = app.drawer()->rows();
        return at >= 0 && at < rows.size() ? rows[at] : nullptr;
    }
    QString snackbarText() const {
        const auto bars = app.findChildren<Snackbar*>();
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    lg::test::AppFixture base;
    SettingsStore& settings = base.services->settings();
    LingroveApp app{*base.services};
    const QList<QUrl>& opened = base.opened;
};

} // namespace

class DrawerTest : public QObject {
    Q_OBJECT

  private slots:
    void opensAndCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("scrim click") << QStringLiteral("scrim");
        QTest::newRow("an action") << QStringLiteral("action");
    }
    void opensAndCloses() {
        QFETCH(QString, how);
        WindowFixture f;
        QVERIFY(!f.app.drawer());
        QPointer<Drawer> drawer = f.openDrawer();
        QVERIFY(drawer && drawer->isVisible());
        QCOMPARE(drawer->panel()->x(), 0);
        QCOMPARE(drawer->geometry(), f.app.rect());
        // A second request while open does not stack another drawer.
        emit f.app.shell()->drawerRequested();
        QCOMPARE(f.app.findChildren<Drawer*>().size(), 1);

        QSignalSpy dismissed(drawer.data(), &Drawer::dismissed);
        if (how == QLatin1String("escape"))
            QTest::keyClick(drawer, Qt::Key_Escape);
        else if (how == QLatin1String("scrim"))
            QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(f.app.width() - 10, f.app.height() / 2));
        else
            emit f.row(QStringLiteral("My words"))->activated();
        QTRY_VERIFY(!drawer);
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!f.app.drawer());
    }

    void clickInsidePanelKeepsItOpen() {
        WindowFixture f;
        QPointer<Drawer> drawer = f.openDrawer();
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(5, f.app.height() - 5));
        QTest::qWait(300);
        QVERIFY(drawer && !drawer->isClosing());
    }

    void rowsInOrderAndTranslated_data() {
        QTest::addColumn<QString>("ui");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("pt") << QStringLiteral("pt");
    }
    void rowsInOrderAndTranslated() {
        QFETCH(QString, ui);
        WindowFixture f(ui);
        Drawer* drawer = f.openDrawer();
        QStringList titles;
        for (DrawerRow* row : drawer->rows())
            titles << row->title();
        QStringList expected;
        for (const QString& english : kRowTitles)
            expected << f.base.l10n().lookup(english, ui);
        QCOMPARE(titles, expected);
        if (ui == QLatin1String("pt")) {
            // Guards against a lookup that silently stayed in English.
            QVERIFY(titles.first() != kRowTitles.first());
            QVERIFY(f.row(QStringLiteral("My words"))->subtitle() !=
                    QStringLiteral("Everything you added, and when it comes back"));
        }
        // Addresses are shown as they are, in every language.
        QCOMPARE(f.row(QStringLiteral("Website"))->subtitle(), QStringLiteral("https://lingrove.example/lingrove"));
        QCOMPARE(f.row(QStringLiteral("Contact"))->subtitle(), QStringLiteral("hello@lingrove.app"));
        auto* figures = drawer->findChild<TextBlock*>(QStringLiteral("drawerFigures"));
        QVERIFY(figures);
        QCOMPARE(figures->text(), Drawer::figureLine(f.base.services->dictionary().packCatalogue()));
    }

    void figureLineSumsPacksApartFromExamples() {
        const PackCatalogue catalogue{{QStringLiteral("pt"), {}, 110133, 0},
                                      {QStringLiteral("en"), {}, 31424, 0},
                                      {QStringLiteral("examples"), {}, 181083, 0},
                                      {QStringLiteral("ru"), {}, 464478, 0}};
        QCOMPARE(Drawer::figureLine(catalogue),
                 QStringLiteral("606,000 dictionary entries · 181,000 example sentences"));
        QCOMPARE(Drawer::figureLine({}), QStringLiteral("0,000 dictionary entries · 0,000 example sentences"));
    }

    void themeRowTogglesAndDrawerStays() {
        WindowFixture f;
        QPointer<Drawer> drawer = f.openDrawer();
        emit f.row(QStringLiteral("Theme"))->activated();
        QVERIFY(f.base.notifiers().light());
        QCOMPARE(f.base.fileText(QString::fromLatin1(kThemeFile)).trimmed(), QByteArray("\"light\""));
        QTest::qWait(300);
        QVERIFY(drawer && !drawer->isClosing());
        emit f.row(QStringLiteral("Theme"))->activated();
        QVERIFY(!f.base.notifiers().light());
    }

    void linksOpenTheirAddresses_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("bot") << "Telegram bot" << "https://t.me/LingroveBot" << true;
        QTest::newRow("website") << "Website" << "https://lingrove.example/lingrove" << true;
        QTest::newRow("privacy") << "Privacy" << "https://lingrove.example/lingrove/privacy" << true;
        QTest::newRow("contact") << "Contact" << "mailto:hello@lingrove.app?subject=Lingrove" << true;
        QTest::newRow("studio") << "Tavrin" << "https://lingrove.example/" << true;
    }
    void linksOpenTheirAddresses() {
        QFETCH(QString, row);
        QFETCH(QString, url);
        QFETCH(bool, staysOpen);
        WindowFixture f;
        QPointer<Drawer> drawer = f.openDrawer();
        emit f.row(row)->activated();
        QCOMPARE(f.opened, QList<QUrl>{QUrl(url)});
        QCOMPARE(drawer && !drawer->isClosing(), staysOpen);
    }

    void pageRowsOpenTheirPageOverTheShell_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("page");
        QTest::newRow("my words") << u"My words"_s << u"myWordsPage"_s;
        QTest::newRow("new card") << u"New card"_s << u"newCardPage"_s;
        QTest::newRow("reader") << u"Reader"_s << u"readPage"_s;
        QTest::newRow("island news") << u"Island news"_s << u"newsPage"_s;
    }
    void pageRowsOpenTheirPageOverTheShell() {
        QFETCH(QString, row);
        QFETCH(QString, page);
        WindowFixture f;
        QPointer<Drawer> drawer = f.openDrawer();
        emit f.row(row)->activated();
        QTRY_VERIFY(!drawer);
        RouteFrame* frame = nullptr;
        QTRY_VERIFY((frame = f.app.findChild<RouteFrame*>()) != nullptr);
        QCOMPARE(frame->content()->objectName(), page);
        QVERIFY(frame->isVisible());
        frame->finish(false);
        QTRY_VERIFY(!f.app.findChild<RouteFrame*>());
    }

    // A service on this computer has no bot and no address to share: nothing offers them.
    void aLocalServiceOffersNoBotAndNoShare() {
        WindowFixture f(u"en"_s, u"http://127.0.0.1:18194"_s);
        Drawer* drawer = f.openDrawer();
        QStringList titles;
        for (DrawerRow* row : drawer->rows())
            titles << row->title();
        for (const QString& gone : {u"Telegram bot"_s, u"Share Lingrove"_s, u"Tavrin"_s})
            QVERIFY2(!titles.contains(gone), qPrintable(gone));
        QVERIFY(titles.contains(u"Privacy"_s) && titles.contains(u"Website"_s));
        // How it works says where the deck is kept, not that a bot shares it.
        QPointer<Drawer> open = drawer;
        emit drawer->rows().at(titles.indexOf(u"How it works"_s))->activated();
        QTRY_VERIFY(!open);
        QPointer<QDialog> box;
        QTRY_VERIFY((box = f.app.findChild<QDialog*>(u"howItWorks"_s)));
        QStringList headings;
        for (QLabel* label : box->findChildren<QLabel*>()) headings << label->text();
        QVERIFY(headings.contains(u"One deck, on this computer"_s));
        QVERIFY(!headings.contains(u"Two clients, one deck"_s));
        box->accept();
        QTRY_VERIFY(!box);
        FeaturesPage* page = f.app.openFeatures();
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("featuresBot"))->isVisible());
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("featuresWebsite"))->isVisible());
    }

    // A public page given with a service on this computer is what Share hands out; a loopback
    // address given as the site is refused, and Share stays hidden.
    void aLocalServiceSharesOnlyAPublicSite() {
        for (const auto& [site, shared] : {std::pair{u"https://lingrove.example/pt"_s, true},
                                           std::pair{u"http://localhost:8080/lingrove"_s, false}}) {
            WindowFixture f(u"en"_s, u"http://127.0.0.1:18194"_s, site);
            QApplication::clipboard()->clear();
            Drawer* drawer = f.openDrawer();
            DrawerRow* share = nullptr;
            for (DrawerRow* row : drawer->rows())
                if (row->title() == u"Share Lingrove") share = row;
            QCOMPARE(share != nullptr, shared);
            if (!share) continue;
            emit share->activated();
            QCOMPARE(QApplication::clipboard()->text(),
                     u"Lingrove — free European Portuguese coach, dictionary and flashcards: https://lingrove.example/pt"_s);
        }
    }

    void shareCopiesTheText() {
        WindowFixture f;
        QApplication::clipboard()->clear();
        f.openDrawer();
        emit f.row(QStringLiteral("Share Lingrove"))->activated();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Lingrove — free European Portuguese coach, dictionary and flashcards: "
                                "https://lingrove.example/lingrove"));
        QCOMPARE(f.snackbarText(), QStringLiteral("Copied"));
        QVERIFY(f.opened.isEmpty());
    }

    void howItWorksBoxOpensAndCloses() {
        WindowFixture f;
        QPointer<Drawer> drawer = f.openDrawer();
        emit f.row(QStringLiteral("How it works"))->activated();
        QTRY_VERIFY(!drawer);
        QPointer<QDialog> box = f.app.findChild<QDialog*>(QStringLiteral("howItWorks"));
        QVERIFY(box && box->isVisible());
        QStringList texts;
        for (QLabel* label : box->findChildren<QLabel*>())
            texts << label->text();
        for (const char* heading : {"Spacing", "Two clients, one deck", "Offline", "Reminders"})
            QVERIFY2(texts.contains(QString::fromLatin1(heading)), heading);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("howItWorksDone")), Qt::LeftButton);
        QTRY_VERIFY(!box);
    }

    // The drawer closed by Escape gives the keyboard back to the page that had it (the card keys).
    void escapeGivesTheFocusBackToThePage() {
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.app));
        f.app.shell()->selectPage(1);
        QWidget* page = f.app.shell()->page(1);
        page->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), page);
        QPointer<Drawer> drawer = f.openDrawer();
        QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == drawer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!drawer);
        QCOMPARE(QApplication::focusWidget(), page);
    }

    // A page opened from the drawer has the keyboard, and Escape or Alt+Left leaves it as Back does.
    void backKeysLeaveAPageOverTheShell_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void backKeysLeaveAPageOverTheShell() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        WindowFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.app));
        f.app.shell()->selectPage(1);
        f.openDrawer();
        emit f.row(QStringLiteral("New card"))->activated();
        QPointer<RouteFrame> frame;
        QTRY_VERIFY((frame = f.app.findChild<RouteFrame*>()) != nullptr);
        QTRY_VERIFY(!f.app.drawer());
        QVERIFY(frame->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!frame);
        QWidget* page = f.app.shell()->page(1);
        QVERIFY(QApplication::focusWidget() == page || page->isAncestorOf(QApplication::focusWidget()));
    }

    void featuresPageAndBack_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("alt+left") << int(Qt::Key_Left);
        QTest::newRow("back button") << 0;
    }
    void featuresPageAndBack() {
        QFETCH(int, key);
        WindowFixture f(QStringLiteral("pt"));
        QVERIFY(QTest::qWaitForWindowActive(&f.app));
        f.app.shell()->selectPage(4);
        QTest::qWait(200); // the page's own focus on showing settles first
        QPointer<Drawer> drawer = f.openDrawer();
        emit f.row(QStringLiteral("What Lingrove does"))->activated();
        QPointer<FeaturesPage> page = f.app.findChild<FeaturesPage*>(QStringLiteral("featuresPage"));
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->geometry(), f.app.rect());
        QTRY_VERIFY(!drawer);
        auto* title = page->findChild<QLabel*>(QStringLiteral("featuresTitle"));
        QCOMPARE(title->text(), f.base.l10n().lookup(QStringLiteral("What Lingrove does"), QStringLiteral("pt")));
        // Follows the window while open.
        f.app.resize(600, 900);
        QCOMPARE(page->geometry(), f.app.rect());
        // The offscreen platform lets the window go inactive on a resize.
        f.app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.app));

        if (key) {
            QVERIFY(page->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == page);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            key == Qt::Key_Left ? Qt::AltModifier : Qt::NoModifier);
        } else {
            QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("featuresBack")), Qt::LeftButton);
        }
        QTRY_VERIFY(!page);
        QCOMPARE(f.app.shell()->currentIndex(), 4);
        QWidget* shown = f.app.shell()->page(4);
        QVERIFY(QApplication::focusWidget() == shown || shown->isAncestorOf(QApplication::focusWidget()));
    }

    void featuresPageButtonsOpenLinks() {
        WindowFixture f;
        FeaturesPage* page = f.app.openFeatures();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("featuresBot")), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("featuresWebsite")), Qt::LeftButton);
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(QStringLiteral("https://t.me/LingroveBot")),
                                        QUrl(QStringLiteral("https://lingrove.example/lingrove/features/"))}));
    }
};

QTEST_MAIN(DrawerTest)
#include "test_drawer.moc"
