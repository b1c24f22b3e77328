// The Settings page in the window: the shell's last slot, the page Translate's "More languages"
// opens over the shell, and its "What Lingrove does" opening the features page.

#include "app/features_page.h"
#include "app/lingrove_app.h"
#include "app/page_set.h"
#include "app/shell.h"
#include "data/detach.h"
#include "pages/settings/settings_page.h"
#include "support/app_fixture.h"
#include "ui/route_frame.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

class SettingsRouteTest : public QObject {
    Q_OBJECT

  private slots:
    void shellSlotRouteAndFeatures() {
        AppFixture base;
        base.services->settings().loadSettings(u"en"_s);
        LingroveApp app(*base.services);
        app.resize(1000, 700);
        app.show();

        QVERIFY(qobject_cast<SettingsPage*>(app.shell()->page(kSettingsPage)));

        QVERIFY(app.hasRoute(QString::fromLatin1(routes::kSettings)));
        detach(app.openRoute(QString::fromLatin1(routes::kSettings)), "settings route");
        QPointer<RouteFrame> frame;
        QTRY_VERIFY((frame = app.findChild<RouteFrame*>()));
        QTRY_VERIFY(frame->isVisible());
        auto* page = qobject_cast<SettingsPage*>(frame->content());
        QVERIFY(page);
        // Opened for "More languages": scrolled down to the Language row, which has the keyboard.
        auto* language = page->findChild<QWidget*>(u"languagePicker"_s);
        QTRY_VERIFY(language->hasFocus());
        auto* list = page->findChild<QScrollArea*>(u"settingsList"_s);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        const QRect shown(language->mapTo(list->viewport(), QPoint(0, 0)), language->size());
        QVERIFY(list->viewport()->rect().contains(shown));

        // "What Lingrove does" from the page over the shell.
        QTest::mouseClick(page->findChild<QAbstractButton*>(u"featuresButton"_s), Qt::LeftButton);
        QTRY_VERIFY(app.findChild<FeaturesPage*>(u"featuresPage"_s));

        // Its Back closes it; the shell's own Settings page has none.
        QVERIFY(!app.shell()->page(kSettingsPage)->findChild<QAbstractButton*>(u"routeBack"_s));
        auto* back = page->findChild<QAbstractButton*>(u"routeBack"_s);
        QVERIFY(back);
        // At the left of the title, as on every page over the shell.
        QVERIFY(back->mapTo(page, QPoint(0, 0)).x() < page->width() / 4);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!frame);
    }
};

QTEST_MAIN(SettingsRouteTest)
#include "test_settings_route.moc"
