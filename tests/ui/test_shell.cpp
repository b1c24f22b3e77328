// The window frame: layout switch, theme choice, page requests, shortcuts, language chips and
// the shared overlays, driven offscreen.

#include "app/lingrove_app.h"
#include "app/shell.h"
#include "core/l10n/l10n.h"
#include "data/notifiers.h"
#include "data/store/settings_store.h"
#include "pages/verbs/verb_detail_page.h"
#include "support/app_fixture.h"
#include "support/temp_store.h"
#include "ui/bottom_sheet.h"
#include "ui/language_chips.h"
#include "ui/page_title.h"
#include "ui/palette.h"
#include "ui/snackbar.h"
#include "ui/text_scale.h"
#include "ui/look.h"
#include "ui/theme.h"
#include "ui/tone_label.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include "data/inbox.h"

#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

// A shell over fresh services, in English, shown offscreen.
struct ShellFixture {
    // The default width of 1000 is above the 820 layout threshold, so the shell starts in the wide
    // layout. The UI language is English.
    explicit ShellFixture(int width = 1000) {
        app.services->settings().loadSettings(QStringLiteral("en"));
        shell.resize(width, 700);
        shell.show();
    }
    Notifiers& notifiers() { return app.services->notifiers(); }
    Inbox& inbox() { return app.services->inbox(); }

    // Declared before shell. Members are built in declaration order, so the services exist when
    // Shell takes them, and they are destroyed after it.
    lg::test::AppFixture app;
    Shell shell{*app.services};
};

// Completes only when the awaited task does. done must outlive the coroutine, since it is written
// after the co_await.
QCoro::Task<> markWhenDone(QCoro::Task<> task, bool* done) {
    co_await task;
    *done = true;
}

// Null when the page at that index has no child named pageTitle.
PageTitle* titleOf(Shell& shell, int index) {
    return shell.page(index)->findChild<PageTitle*>(QStringLiteral("pageTitle"));
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT

  private slots:
    // The threshold is strict: 820 still counts as narrow, and 821 is the first wide width.
    void layoutFollowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone") << 400 << false;
        QTest::newRow("exactly the threshold") << 820 << false;
        QTest::newRow("one pixel more") << 821 << true;
        QTest::newRow("desktop") << 1400 << true;
    }
    void layoutFollowsWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        ShellFixture f(width);
        auto* sidebar = f.shell.findChild<QWidget*>(QStringLiteral("sidebar"));
        auto* bottomBar = f.shell.findChild<QWidget*>(QStringLiteral("bottomBar"));
        QVERIFY(sidebar && bottomBar);
        QCOMPARE(sidebar->isVisible(), wide);
        QCOMPARE(bottomBar->isVisible(), !wide);
        // Wide pages are centred and capped; narrow ones take the whole width.
        auto* pages = f.shell.findChild<QStackedWidget*>(QStringLiteral("pages"));
        if (wide) {
            QVERIFY(pages->width() <= Shell::kMaxPageWidth);
            const int areaLeft = sidebar->width() + 1; // the rule beside the sidebar
            // For a width of 1000 and a sidebar of width w, the area starts at w + 1, and its
            // centre is w + 1 + (999 - w) / 2. One pixel of tolerance absorbs integer rounding.
            const int areaCentre = areaLeft + (width - areaLeft) / 2;
            QVERIFY(qAbs(pages->geometry().center().x() - areaCentre) <= 1);
        } else
            QCOMPARE(pages->width(), width);
    }

    // The switch happens inside resize itself, with no wait, in both directions around the
    // threshold.
    void layoutSwitchesOnResize() {
        ShellFixture f(1000);
        auto* sidebar = f.shell.findChild<QWidget*>(QStringLiteral("sidebar"));
        f.shell.resize(820, 700);
        QVERIFY(!sidebar->isVisible());
        f.shell.resize(821, 700);
        QVERIFY(sidebar->isVisible());
    }

    // The start index 2 is Translate. The list gives the expected titles of indexes 0 to 6 in
    // shell order.
    void opensOnTranslateWithEveryPageBuilt() {
        ShellFixture f;
        QCOMPARE(f.shell.currentIndex(), 2);
        const QStringList titles = {"AI Coach", "Cards",    "Translate", "Dictionary",
                                    "Verbs",    "Progress", "Settings"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(titleOf(f.shell, i)->shownTitle(), titles[i]);
    }

    void longTitleStaysOnOneLine() {
        lg::test::AppFixture app;
        const QString title = QStringLiteral("A title far too long to fit beside the chips on a phone");
        PageTitle row(title, *app.services);
        row.resize(360, 60);
        row.show();
        auto* text = row.findChild<QWidget*>(QStringLiteral("pageTitleText"));
        // The text is exactly one line high. Its width being less than the title's full advance
        // shows that it is elided instead of wrapped.
        QCOMPARE(text->height(), QFontMetrics(text->font()).height());
        QVERIFY(text->width() < QFontMetrics(text->font()).horizontalAdvance(title));
        QCOMPARE(row.shownTitle(), title); // elided when drawn, whole for readers
    }

    // A fresh store loads as dark. Each toggle writes the JSON string "light" or "dark", and a new
    // Notifiers reads it back.
    void themeToggleIsRemembered() {
        TempStore store;
        Notifiers notifiers;
        loadTheme(store.storage, notifiers);
        QVERIFY(!notifiers.light()); // fresh install: dark
        toggleTheme(store.storage, notifiers);
        QVERIFY(notifiers.light());
        QCOMPARE(store.fileText(kThemeFile), QByteArray("\"light\""));

        Notifiers restarted;
        loadTheme(store.storage, restarted);
        QVERIFY(restarted.light());

        toggleTheme(store.storage, restarted);
        QCOMPARE(store.fileText(kThemeFile), QByteArray("\"dark\""));
        Notifiers again;
        again.setLight(true);
        // The file overrides a value set in advance: "dark" on disk turns a preset light back to
        // dark.
        loadTheme(store.storage, again);
        QVERIFY(!again.light());
    }

    // Only the exact JSON string "light" gives light. Another case, another JSON type, a bare word
    // or an empty file all give dark.
    void themeFileIsLightOnlyForTheStringLight_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << QByteArray("\"light\"") << true;
        QTest::newRow("dark") << QByteArray("\"dark\"") << false;
        QTest::newRow("other case") << QByteArray("\"Light\"") << false;
        QTest::newRow("boolean") << QByteArray("true") << false;
        QTest::newRow("number") << QByteArray("1") << false;
        QTest::newRow("array") << QByteArray("[\"light\"]") << false;
        QTest::newRow("object") << QByteArray("{\"theme\":\"light\"}") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("not JSON") << QByteArray("light") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void themeFileIsLightOnlyForTheStringLight() {
        QFETCH(QByteArray, content);
        QFETCH(bool, light);
        TempStore store;
        store.writeFile(kThemeFile, content);
        Notifiers notifiers;
        // Presetting the opposite value proves that loadTheme set the result, and that it is not a
        // leftover default.
        notifiers.setLight(!light);
        loadTheme(store.storage, notifiers);
        QCOMPARE(notifiers.light(), light);
    }

    // A fresh Notifiers is already not light, so setting false emits nothing. The one emission
    // carries the new value.
    void themeSignalsOnlyOnChange() {
        Notifiers notifiers;
        QSignalSpy spy(&notifiers, &Notifiers::themeChanged);
        notifiers.setLight(false);
        QCOMPARE(spy.count(), 0);
        notifiers.setLight(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
    }

    void paletteHasBothSchemes_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        QTest::newRow("kBg") << QStringLiteral("kBg") << 0xFFF4F8F4u << 0xFF0E1A14u;
        QTest::newRow("kPanel") << QStringLiteral("kPanel") << 0xFFFFFFFFu << 0xFF1A2B21u;
        QTest::newRow("kPanel2") << QStringLiteral("kPanel2") << 0xFFE9F1EAu << 0xFF22372Au;
        QTest::newRow("kBorder") << QStringLiteral("kBorder") << 0xFFBACCBFu << 0xFF31503Du;
        QTest::newRow("kText") << QStringLiteral("kText") << 0xFF14261Au << 0xFFE8F2EAu;
        QTest::newRow("kMuted") << QStringLiteral("kMuted") << 0xFF5B7263u << 0xFF8FA898u;
        QTest::newRow("kAccent") << QStringLiteral("kAccent") << 0xFF1F9D58u << 0xFF34D17Bu;
        QTest::newRow("kAccent2") << QStringLiteral("kAccent2") << 0xFFB8860Bu << 0xFFFFC857u;
        QTest::newRow("kRed") << QStringLiteral("kRed") << 0xFFC8202Au << 0xFFEF4B45u;
        QTest::newRow("kWarn") << QStringLiteral("kWarn") << 0xFFC05621u << 0xFFFF9D5Cu;
    }
    void paletteHasBothSchemes() {
        QFETCH(QString, entry);
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        using Getter = QColor (*)();
        const QHash<QString, Getter> getters = {
            {"kBg", &kBg},     {"kPanel", &kPanel}, {"kPanel2", &kPanel2}, {"kBorder", &kBorder},
            {"kText", &kText}, {"kMuted", &kMuted}, {"kAccent", &kAccent}, {"kAccent2", &kAccent2},
            {"kRed", &kRed},   {"kWarn", &kWarn},
        };
        // The name column selects which palette function to call under each scheme.
        const Getter getter = getters.value(entry);
        // The getters read the scheme installed on the application.
        applyTheme(*qApp, true, 1.0);
        QVERIFY(isLight());
        QCOMPARE(getter().rgba(), light);
        applyTheme(*qApp, false, 1.0);
        QVERIFY(!isLight());
        QCOMPARE(getter().rgba(), dark);
    }

    // The palette roles come straight from the scheme. Every @ placeholder in the sheet is filled
    // in, and scale 1.5 turns one of the pixel sizes into 21px.
    void themeFollowsTheScheme() {
        const Theme light = buildTheme(true, 1.0);
        QCOMPARE(light.palette.color(QPalette::Window), scheme(true).bg);
        QCOMPARE(light.palette.color(QPalette::Text), scheme(true).text);
        QVERIFY(light.styleSheet.contains(scheme(true).accent.name()));
        const Theme dark = buildTheme(false, 1.0);
        QCOMPARE(dark.palette.color(QPalette::Window), QColor(0x0E, 0x1A, 0x14));
        QVERIFY(!dark.styleSheet.contains(u'@')); // every placeholder was filled
        QVERIFY(buildTheme(false, 1.5).styleSheet.contains(u"font-size: 21px"));
    }

    // A widget built once follows a new look by itself: the style sheet is announced to it.
    void builtOnceWidgetsFollowTheLook() {
        applyTheme(*qApp, false, 1.0);
        QWidget host;
        auto* label = new ToneLabel(QStringLiteral("casa"), 20, Tone::muted, QFont::Normal, &host);
        int applied = 0;
        followLook(label, [&applied] { ++applied; });
        host.show();
        const int before = applied;
        QCOMPARE(label->font().pixelSize(), 20);
        // Re-applying the look calls the followLook callback and rescales the label: 20 × 1.5 =
        // 30. Its text colour switches to that scheme's muted colour.
        applyTheme(*qApp, true, 1.5);
        QVERIFY(applied > before);
        QCOMPARE(label->font().pixelSize(), 30);
        QCOMPARE(label->palette().color(QPalette::WindowText), scheme(true).muted);
        applyTheme(*qApp, false, 1.0);
        QCOMPARE(label->font().pixelSize(), 20);
        QCOMPARE(label->palette().color(QPalette::WindowText), scheme(false).muted);
    }

    // Building the window applies the stored theme, dark on a fresh store. Toggling reapplies the
    // palette and the style sheet at once.
    void windowReappliesTheThemeOnToggle() {
        lg::test::AppFixture base;
        LingroveApp window(*base.services);
        QCOMPARE(window.windowTitle(), QStringLiteral("Lingrove"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x0E, 0x1A, 0x14));
        toggleTheme(base.services->storage(), base.services->notifiers());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF4, 0xF8, 0xF4));
        QVERIFY(qApp->styleSheet().contains(QColor(0x1F, 0x9D, 0x58).name()));
    }

    // The application font follows a saved scale directly. For example, before = 14 gives
    // qRound(19.6) = 20.
    void textScaleSettingResizesText() {
        lg::test::AppFixture base;
        SettingsStore& settings = base.services->settings();
        LingroveApp window(*base.services);
        const int before = QApplication::font().pixelSize();
        settings.saveSettings(settings.settings().copyWith({.textScale = 1.4}));
        QCOMPARE(QApplication::font().pixelSize(), qRound(before * 1.4));
    }

    // Starts on page 4 so the switch to Translate is visible. The text parameter is
    // percent-decoded and trimmed, and other parameters are ignored.
    void launchLinkPutsTrimmedTextIntoTheTranslator() {
        ShellFixture f;
        f.shell.selectPage(4);
        f.shell._hookLinks(QStringLiteral("lingrove:?text=%20%20bom%20dia%20&x=1"), nullptr);
        QCOMPARE(f.shell.currentIndex(), 2);
        // takeSharedText also clears the inbox. The nullopt check after the blank link therefore
        // shows that the blank link stored nothing.
        QCOMPARE(f.inbox().takeSharedText(), std::optional<QString>(QStringLiteral("bom dia")));
        f.shell.selectPage(4);
        f.shell._hookLinks(QStringLiteral("lingrove:?text=%20"), nullptr);
        QCOMPARE(f.shell.currentIndex(), 4); // blank text does nothing
        QCOMPARE(f.inbox().sharedText(), std::nullopt);
    }

    // Setting the request switches pages synchronously and consumes the request, leaving it empty.
    void tabRequestSelectsThePageAndIsConsumed() {
        ShellFixture f;
        f.inbox().setTabRequest(3);
        QCOMPARE(f.shell.currentIndex(), 3);
        QCOMPARE(f.inbox().tabRequest(), std::nullopt);
        QCOMPARE(f.shell.findChild<QStackedWidget*>(QStringLiteral("pages"))->currentWidget(),
                 f.shell.page(3));
    }

    void shortcutsSelectPagesAndBumpSearch_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifier>("modifier");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("searchTicks");
        // Ctrl or Meta plus a digit selects index digit − 1. 8 has no page, so the shell stays on
        // 2. F keeps the page and raises focusSearchTick by exactly one.
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << Qt::ControlModifier << 0 << 0;
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << Qt::ControlModifier << 3 << 0;
        QTest::newRow("Meta+7") << int(Qt::Key_7) << Qt::MetaModifier << 6 << 0;
        QTest::newRow("Meta+5") << int(Qt::Key_5) << Qt::MetaModifier << 4 << 0;
        QTest::newRow("Ctrl+8 is nothing") << int(Qt::Key_8) << Qt::ControlModifier << 2 << 0;
        QTest::newRow("Ctrl+F keeps the page") << int(Qt::Key_F) << Qt::ControlModifier << 2 << 1;
        QTest::newRow("Meta+F keeps the page") << int(Qt::Key_F) << Qt::MetaModifier << 2 << 1;
    }
    void shortcutsSelectPagesAndBumpSearch() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifier, modifier);
        QFETCH(int, page);
        QFETCH(int, searchTicks);
        ShellFixture f;
        // The window must be active, with the shell focused, for the key click to reach its
        // shortcuts.
        f.shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.shell));
        QVERIFY(f.shell.hasFocus()); // the shell takes focus when shown
        const int ticks = f.notifiers().focusSearchTick();
        QTest::keyClick(&f.shell, Qt::Key(key), modifier);
        QCOMPARE(f.shell.currentIndex(), page);
        QCOMPARE(f.notifiers().focusSearchTick() - ticks, searchTicks);
    }

    // Wide shells are navigated by sidebar entries, narrow ones by bottom-bar items. Both are
    // numbered by page index.
    void navigationEntriesSelectPages() {
        ShellFixture wide(1000);
        QTest::mouseClick(wide.shell.findChild<QWidget*>(QStringLiteral("sidebarEntry_5")), Qt::LeftButton);
        QCOMPARE(wide.shell.currentIndex(), 5);
        ShellFixture narrow(600);
        QTest::mouseClick(narrow.shell.findChild<QWidget*>(QStringLiteral("bottomBarItem_0")),
                          Qt::LeftButton);
        QCOMPARE(narrow.shell.currentIndex(), 0);
    }

    void languageChipChangesTheLabels() {
        ShellFixture f;
        QCOMPARE(titleOf(f.shell, 1)->shownTitle(), QStringLiteral("Cards"));
        auto* chips = f.shell.page(2)->findChild<LanguageChips*>();
        auto* pt = chips->findChild<LanguageChip*>(QStringLiteral("langChip_pt"));
        auto* en = chips->findChild<LanguageChip*>(QStringLiteral("langChip_en"));
        QVERIFY(en->isCurrent() && !pt->isCurrent());

        // The current language's chip does nothing, so nothing is written.
        QTest::mouseClick(en, Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(f.app.fileText(QString::fromLatin1(SettingsStore::kFile)).isEmpty());

        QTest::mouseClick(pt, Qt::LeftButton);
        QTRY_COMPARE(f.notifiers().settings().ui, QStringLiteral("pt"));
        QVERIFY(f.app.fileText(QString::fromLatin1(SettingsStore::kFile)).contains("\"ui\":\"pt\""));
        const QString cards = f.app.l10n().lookup(QStringLiteral("Cards"), QStringLiteral("pt"));
        // Guards against a missing translation, which would make the label comparisons below pass
        // without proving anything.
        QVERIFY(cards != u"Cards");
        QCOMPARE(titleOf(f.shell, 1)->shownTitle(), cards);
        QCOMPARE(f.shell.findChild<QWidget*>(QStringLiteral("sidebarEntry_1"))->accessibleName(), cards);
        QCOMPARE(f.shell.findChild<QWidget*>(QStringLiteral("bottomBarItem_6"))->accessibleName(),
                 f.app.l10n().lookup(QStringLiteral("Settings"), QStringLiteral("pt")));
        // Every page's chips follow, not only the one clicked.
        auto* otherPt = f.shell.page(5)->findChild<LanguageChip*>(QStringLiteral("langChip_pt"));
        QVERIFY(otherPt && otherPt->isCurrent());
    }

    void languageChipsOfferRussianOnlyWhenEnabled_data() {
        QTest::addColumn<bool>("ruEnabled");
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("current");
        // A ru chip appears only when ruEnabled is set. A leftover ru UI with it disabled shows no
        // ru chip, so no chip is highlighted.
        QTest::newRow("english") << false << "en" << QStringList{"en", "pt"} << "en";
        QTest::newRow("russian enabled") << true << "ru" << QStringList{"en", "pt", "ru"} << "ru";
        QTest::newRow("russian left over") << false << "ru" << QStringList{"en", "pt"} << "";
    }
    void languageChipsOfferRussianOnlyWhenEnabled() {
        QFETCH(bool, ruEnabled);
        QFETCH(QString, ui);
        QFETCH(QStringList, codes);
        QFETCH(QString, current);
        lg::test::AppFixture app;
        Settings record;
        record.ruEnabled = ruEnabled;
        record.ui = ui;
        app.services->notifiers().setSettings(record);
        LanguageChips chips(app.services->settings());
        QStringList shown;
        QString highlighted;
        for (auto* chip : chips.findChildren<LanguageChip*>()) {
            // The chips widget is never shown itself, so visibility is judged relative to it
            // rather than with isVisible.
            if (!chip->isVisibleTo(&chips)) continue;
            shown << chip->code();
            if (chip->isCurrent()) highlighted = chip->code();
        }
        QCOMPARE(shown, codes);
        QCOMPARE(highlighted, current);
    }

    void textScaleIsClamped_data() {
        QTest::addColumn<double>("system");
        QTest::addColumn<double>("setting");
        QTest::addColumn<double>("expected");
        // The rows fit taking the larger of the system and the setting, with the setting held to
        // at most 1.4 and the result to at most 1.6. So a setting of 3.0 gives 1.4, and a system
        // of 2.5 gives 1.6.
        QTest::newRow("defaults") << 1.0 << 1.0 << 1.0;
        QTest::newRow("setting is the floor") << 1.0 << 1.3 << 1.3;
        QTest::newRow("system enlarges") << 1.2 << 1.0 << 1.2;
        QTest::newRow("at most 60% above") << 2.5 << 1.0 << 1.6;
        QTest::newRow("small setting, normal system") << 1.0 << 0.9 << 1.0;
        QTest::newRow("small system") << 0.8 << 0.9 << 0.9;
        QTest::newRow("setting out of range") << 1.0 << 3.0 << 1.4;
    }
    void textScaleIsClamped() {
        QFETCH(double, system);
        QFETCH(double, setting);
        QFETCH(double, expected);
        QCOMPARE(clampTextScale(system, setting), expected);
    }

    void sheetDismisses_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("click outside") << "outside" << true;
        QTest::newRow("click inside") << "inside" << false;
        QTest::newRow("long drag") << "drag" << true;
    }
    void sheetDismisses() {
        QFETCH(QString, how);
        QFETCH(bool, dismissed);
        QWidget host;
        host.resize(600, 800);
        host.show();
        auto* content = new QLabel(QStringLiteral("Sheet body"));
        content->setMinimumHeight(200);
        auto* sheet = new BottomSheet(&host, content);
        QSignalSpy spy(sheet, &BottomSheet::dismissed);
        sheet->open();
        // 300 ms gives the sheet time to slide up. After that, the panel must reach the host's
        // bottom edge and be at least 200 pixels tall.
        QTest::qWait(300); // slid up
        QWidget* panel = sheet->panel();
        QVERIFY(panel->geometry().bottom() >= host.height() - 1);
        QVERIFY(panel->geometry().top() < host.height() - 200);

        if (how == u"escape") {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                            Qt::Key_Escape);
        } else if (how == u"outside") {
            // The point (10, 10) lies on the overlay above the panel, outside the sheet's content.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        } else if (how == u"inside") {
            QTest::mouseClick(content, Qt::LeftButton);
        } else {
            auto* handle = sheet->findChild<QWidget*>(QStringLiteral("sheetHandle"));
            // Presses the handle and moves it 200 pixels down with the left button held. That long
            // drag counts as a dismissal.
            QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 5));
            // The move event is built by hand so it carries the held left button.
            QMouseEvent move(QEvent::MouseMove, QPointF(20, 205), handle->mapToGlobal(QPointF(20, 205)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, 205));
        }
        if (dismissed) {
            QTRY_COMPARE(spy.count(), 1);
        } else {
            // Waits as long as the slide takes, so a close that happened would have shown up in
            // the spy.
            QTest::qWait(300);
            QCOMPARE(spy.count(), 0);
            QVERIFY(sheet->isVisible());
        }
    }

    // A verb's page covers the shell until Back, and the opener learns when it closed.
    void verbPageOpensOverTheShellUntilBack() {
        lg::test::AppFixture base;
        LingroveApp window(*base.services);
        window.resize(900, 700);
        window.show();
        Conjugation conjugation;
        conjugation.verb = QStringLiteral("pôr");
        conjugation.tenses = {{QStringLiteral("presente"), {QStringLiteral("ponho")}}};
        bool closed = false;
        // openVerbDetail returns a task that finishes only when the page closes. markWhenDone
        // turns that into the closed flag.
        QCoro::Task<> watch = markWhenDone(window.openVerbDetail(conjugation), &closed);
        auto* page = window.findChild<VerbDetailPage*>();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        // The verb page covers the window's full height while it is open.
        QCOMPARE(page->geometry().height(), window.height());
        QVERIFY(!closed);
        QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("routeBack")), Qt::LeftButton);
        QTRY_VERIFY(closed);
        QTRY_COMPARE(window.findChild<VerbDetailPage*>(), nullptr);
    }

    void snackbarReplacesTheMessageOnScreen() {
        QWidget host;
        host.resize(600, 400);
        host.show();
        Snackbar::show(&host, QStringLiteral("First"));
        // The second message replaces the first instead of stacking. Its 100 ms duration lets the
        // final check see it go.
        auto* second = Snackbar::show(&host, QStringLiteral("Copied"), 100);
        QTRY_COMPARE(host.findChildren<Snackbar*>().size(), 1);
        QCOMPARE(host.findChild<Snackbar*>(), second);
        QVERIFY(second->geometry().bottom() < host.height());
        QTRY_COMPARE(host.findChildren<Snackbar*>().size(), 0); // gone after its time
    }
};

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(ShellTest)
#include "test_shell.moc"
