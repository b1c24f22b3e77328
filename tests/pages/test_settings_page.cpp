// The Settings page on an offscreen screen: what the Device row, the waiting line, the update
// notice and the pack rows show for each state, and controls that save through pointer and keys.

#include "data/notifiers.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_widgets.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "ui/pill_chip.h"
#include "ui/tone_label.h"

#include <QAbstractButton>
#include <QDialog>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the services through AppFixture and stores the settings and, when `linked`, the device
// token. The server is set to answer unscripted requests with a 200 and an empty JSON object. The
// page is built and shown last, so it is constructed with the stored settings and token already in
// place.
struct Fixture : AppFixture {
    // `changes` is applied to a default `Settings` through `copyWith`. For example, `{.ui = "pt"}`
    // gives the defaults with a Portuguese interface. `baseUrl` goes to AppFixture; the
    // waiting-answers test passes `deadAddress()` here.
    explicit Fixture(bool linked, Settings::Changes changes = {}, QString baseUrl = {}) : AppFixture(baseUrl) {
        services->settings().saveSettings(Settings{}.copyWith(changes));
        // This sixteen-character token is what the Device row test expects to see cut to its first
        // eight characters, as "Paired · 01234567…".
        if (linked) runTask(services->tokens().setDeviceToken(u"0123456789abcdef"_s));
        // The fallback is what answers the DELETE that the deletion test checks, and any other
        // request no test scripts.
        server.setFallback(ScriptedReply::json(200, "{}"));
        page = std::make_unique<SettingsPage>(*services);
        // The size is fixed so the deletion test can compare the dimming backdrop's size with the
        // page's size.
        page->resize(420, 800);
        page->show();
    }
    // Looks the widget up by object name among all of the page's descendants. On a miss it warns
    // and returns null. `shown` checks for null; `text` and the direct `find<...>()->` calls do
    // not.
    template <typename T = QWidget> T* find(const QString& name) const {
        T* widget = page->findChild<T*>(name);
        if (!widget) qWarning() << "no widget" << name;
        return widget;
    }
    // `isVisibleTo(page)` asks whether the widget would be visible whenever the page is. Widgets
    // hidden inside a visible parent therefore count as not shown.
    [[nodiscard]] bool shown(const QString& name) const {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(page.get());
    }
    // Reads a `ToneLabel` by name, with no null check on the lookup.
    QString text(const QString& name) const { return find<ToneLabel>(name)->text(); }
    // Runs the controller's `_refresh` task to completion. A failing `QVERIFY` here returns only
    // from this helper, not from the calling test.
    void refresh() { QVERIFY(runTask(page->controller()._refresh()).ok()); }
    std::unique_ptr<SettingsPage> page;
};

} // namespace

class SettingsPageTest : public QObject {
    Q_OBJECT

  private slots:
    // The first comparison retries with `QTRY_COMPARE` because the row may update only after the
    // page has read the token.
    void theDeviceRowFollowsTheLink() {
        Fixture f(true);
        QTRY_COMPARE(f.text(u"deviceText"_s), u"Paired · 01234567…"_s);
        QVERIFY(f.shown(u"unpairButton"_s));
        QVERIFY(!f.shown(u"pairButton"_s));
        QVERIFY(f.shown(u"deleteAccount"_s));

        // Unpairing asks first, naming where a new code comes from.
        QTest::mouseClick(f.find<QAbstractButton>(u"unpairButton"_s), Qt::LeftButton);
        QDialog* dialog = nullptr;
        // The dialog is polled by name until it exists and is visible, since it appears only after
        // the click has been handled.
        QTRY_VERIFY((dialog = f.page->findChild<QDialog*>(u"unpairDialog"_s)) && dialog->isVisible());
        QStringList texts;
        // Every `TextBlock` in the dialog is collected, so the command name can be found whichever
        // block holds it.
        for (auto* block : dialog->findChildren<TextBlock*>()) texts << block->text();
        // On failure, the message lists the blocks' texts joined by '|' to show what the dialog
        // actually said.
        QVERIFY2(texts.join(u' ').contains(u"lingrove-service link-code"_s), qPrintable(texts.join(u'|')));
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(u"unpairConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(f.text(u"deviceText"_s), u"Not paired"_s);
        QVERIFY(f.shown(u"pairButton"_s));
        QVERIFY(!f.shown(u"unpairButton"_s));
        QVERIFY(!f.shown(u"deleteAccount"_s));
        // Nothing is planned for an unpaired computer, and the reminders row says why.
        QCOMPARE(f.text(u"remindersQueued"_s), u"Reminders begin once this computer is paired."_s);
    }

    // With the service unreachable, each answer stays in the queue, so the count grows by one per
    // loop.
    void answersWaitingInSingularAndPlural() {
        // Answers given without a connection wait in the queue.
        Fixture f(true, {}, deadAddress());
        QTRY_VERIFY(f.page->controller().paired());
        QVERIFY(!f.shown(u"answersWaiting"_s));
        // Entry `i` is the expected text after `i + 1` answers: one gives the singular, two give
        // the plural.
        const QStringList expected{u"1 answer waiting to sync"_s, u"2 answers waiting to sync"_s};
        for (int i = 0; i < 2; ++i) {
            // Each answer gets a 30-second limit, because the send against the dead address has to
            // fail first.
            QVERIFY(runTask(f.services->queue().answer(u"c"_s + QString::number(i), 3, u"recognise"_s), 30000).ok());
            // The page is refreshed so the waiting line re-reads the queue after each answer.
            f.refresh();
            QVERIFY(f.shown(u"answersWaiting"_s));
            QCOMPARE(f.text(u"answersWaiting"_s), expected.at(i));
        }
    }

    void theUpdateNoticeOpensItsAddress() {
        Fixture f(false);
        QVERIFY(!f.shown(u"updatePanel"_s));
        // The label is expected to show the version and the number in brackets, "2.0 (99)". The
        // URL is what the download button must open.
        f.notifiers().setUpdateAvailable(UpdateInfo{u"2.0"_s, 99, u"https://example.org/get"_s});
        QVERIFY(f.shown(u"updatePanel"_s));
        bool found = false;
        for (ToneLabel* label : f.find(u"updatePanel"_s)->findChildren<ToneLabel*>())
            found = found || label->text() == u"A newer version is available: 2.0 (99)"_s;
        QVERIFY(found);
        QTest::mouseClick(f.find<QAbstractButton>(u"updateDownload"_s), Qt::LeftButton);
        // `f.opened` collects the addresses opened; exactly one is expected, the update's.
        QCOMPARE(f.opened, QList<QUrl>{QUrl(u"https://example.org/get"_s)});
    }

    void switchesSaveByPointerAndByKeys() {
        Fixture f(true);
        QVERIFY(f.shown(u"everyPicker"_s));
        // Turning notifications off must both save `notify` as false and hide the reminder
        // pickers.
        QTest::mouseClick(f.find<QAbstractButton>(u"notifySwitch"_s), Qt::LeftButton);
        QTRY_VERIFY(!f.services->settings().settings().notify);
        QVERIFY(!f.shown(u"everyPicker"_s)); // the pickers go with the reminders

        auto* quiz = f.find<QAbstractButton>(u"quizSwitch"_s);
        quiz->setFocus();
        // Return flips `quizMode` off from its stored default, and Space flips it back on. Both
        // keys go to the focused switch.
        QTest::keyClick(quiz, Qt::Key_Return);
        QTRY_VERIFY(!f.services->settings().settings().quizMode);
        QTest::keyClick(quiz, Qt::Key_Space);
        QTRY_VERIFY(f.services->settings().settings().quizMode);
        QVERIFY(quiz->isChecked());

        // Only the course table's second course can be added; the first, alone, stays.
        QTest::mouseClick(f.find<QAbstractButton>(u"course_pt"_s), Qt::LeftButton);
        // Selecting pt and then en leaves both, in that order, in the saved courses.
        QTest::mouseClick(f.find<QAbstractButton>(u"course_en"_s), Qt::LeftButton);
        QTRY_COMPARE(f.services->settings().settings().courses, (QStringList{u"pt"_s, u"en"_s}));
    }

    void pickersShowTheStoredValues() {
        // `textScale` 1.2 is the value that the text-size pill shows as "Large".
        Fixture f(true, {.startHour = 7, .endHour = 21, .intervalMin = 60, .textScale = 1.2});
        QCOMPARE(f.find<RowPicker>(u"everyPicker"_s)->pill()->text(), u"60 min"_s);
        QCOMPARE(f.find<RowPicker>(u"fromPicker"_s)->pill()->text(), u"7:00"_s);
        QCOMPARE(f.find<RowPicker>(u"untilPicker"_s)->pill()->text(), u"21:00"_s);
        QCOMPARE(f.find<RowPicker>(u"textSizePicker"_s)->pill()->text(), u"Large"_s);
        QCOMPARE(f.find<RowPicker>(u"languagePicker"_s)->pill()->text(), u"English"_s);
        // The from-picker offers seven hours, and the until-picker's first choice is 15:00, with
        // the stored values above.
        QCOMPARE(f.find<RowPicker>(u"fromPicker"_s)->options().size(), 7);
        QCOMPARE(f.find<RowPicker>(u"untilPicker"_s)->options().first().label, u"15:00"_s);
        // A choice saves, and the pill follows the stored value.
        emit f.find<RowPicker>(u"everyPicker"_s)->chosen(u"120 min"_s);
        QTRY_COMPARE(f.services->settings().settings().intervalMin, 120);
        QCOMPARE(f.find<RowPicker>(u"everyPicker"_s)->pill()->text(), u"120 min"_s);
    }

    void deletionAsksFirst() {
        Fixture f(true);
        QTRY_VERIFY(f.shown(u"deleteAccount"_s));
        // The dialog is looked up again on each call, because it is destroyed once closed; a held
        // pointer would dangle.
        const auto dialog = [&f] { return f.page->findChild<QDialog*>(u"deleteDialog"_s); };

        QTest::mouseClick(f.find<QAbstractButton>(u"deleteAccount"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog() && dialog()->isVisible());
        // The window behind is dimmed while the question is open, and only then.
        const auto backdrop = [&f] { return f.page->findChild<QWidget*>(u"dialogBackdrop"_s); };
        QVERIFY(backdrop() && backdrop()->isVisible() && backdrop()->size() == f.page->size());
        QTest::mouseClick(dialog()->findChild<QAbstractButton*>(u"deleteCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QTRY_VERIFY(!backdrop());
        // Cancelling must send nothing at all to the service.
        QCOMPARE(f.server.requestCount(), 0);

        QTest::mouseClick(f.find<QAbstractButton>(u"deleteAccount"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog() && dialog()->isVisible());
        QTest::mouseClick(dialog()->findChild<QAbstractButton*>(u"deleteConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(f.text(u"deviceText"_s), u"Not paired"_s);
        // Confirming sends a DELETE as the first request, after which the Device row shows the
        // page as unpaired.
        QCOMPARE(f.server.requests().first().method, QByteArray("DELETE"));
    }

    void russianOffersTheWordFormsOncePerRun() {
        Fixture f(false);
        // Several `packOffer` widgets may exist; only the first visible one counts as the offer.
        const auto offer = [&f]() -> QWidget* {
            for (QWidget* w : f.page->findChildren<QWidget*>(u"packOffer"_s))
                if (w->isVisible()) return w;
            return nullptr;
        };
        auto* picker = f.find<RowPicker>(u"languagePicker"_s);
        emit picker->chosen(u"ru"_s);
        QTRY_VERIFY(offer());
        QTRY_COMPARE(f.services->settings().settings().ui, u"ru"_s);
        QTest::mouseClick(offer()->findChild<QAbstractButton*>(u"packOfferNotNow"_s), Qt::LeftButton);
        QTRY_VERIFY(!offer());

        emit picker->chosen(u"en"_s);
        QTRY_COMPARE(f.services->settings().settings().ui, u"en"_s);
        emit picker->chosen(u"ru"_s);
        QTRY_COMPARE(f.services->settings().settings().ui, u"ru"_s);
        // The wait gives a second offer time to appear before its absence is checked.
        QTest::qWait(300);
        QVERIFY(!offer());
    }

    void packRowsShowSizeOrInstalled() {
        Fixture f(false);
        QStringList statuses;
        // Only status labels visible relative to the page are counted, so hidden pack rows drop
        // out.
        for (ToneLabel* status : f.page->findChildren<ToneLabel*>(u"packStatus"_s))
            if (status->isVisibleTo(f.page.get())) statuses.append(status->text());
        // The Russian word forms are left out with the English interface.
        QCOMPARE(statuses.size(), 3);
        // English groups thousands with a comma and writes a decimal point.
        QCOMPARE(statuses.first(), u"110,133 · 6.1 MB"_s);
        // The Portuguese interface groups with a space and writes a decimal comma.
        Fixture pt(false, Settings::Changes{.ui = u"pt"_s});
        // The labels are taken once; `QTRY_COMPARE` re-reads the same label's text on each retry.
        const auto shown = pt.page->findChildren<ToneLabel*>(u"packStatus"_s);
        // The group separator is a no-break space (U+00A0), not a plain space.
        QTRY_COMPARE(shown.first()->text(), u"110\u00a0133 · 6,1 MB"_s);
    }
};

QTEST_MAIN(SettingsPageTest)
#include "test_settings_page.moc"
