// Linking the device: the pairing-code dialog and "Start here" on the prompt, against a scripted
// service, with the stores in a temporary directory.

#include "data/notifiers.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "ui/pair_prompt.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

// The only code the scripted service accepts. The tests pass it padded with blanks to check
// trimming, and the offline row uses it as well, so a failure in that row can only come from the
// connection.
constexpr auto kGoodCode = "3f9c2a7e-5b1d-4c8e-9a0f-1234567890ab";
// Nothing listens here: every request fails at once as "no connection".
constexpr auto kNowhere = "http://127.0.0.1:1";

// The services of one run over a temporary directory, talking to a scripted service that accepts
// exactly kGoodCode and creates devices with the token "tok-new".
struct Harness : AppFixture {
    // An empty url leaves the service address to AppFixture. The offline rows pass kNowhere
    // instead. The notify flag is saved into the settings before the page is shown.
    explicit Harness(bool notify = true, const QString& url = {}) : AppFixture(url) {
        // Device creation always returns tok-new. A progress check is accepted only when the
        // x-device-token header equals kGoodCode, and gets 401 otherwise. Every other path, the
        // deck fetch included, gets an empty 200 object.
        server.setHandler([](const RecordedRequest& request) {
            if (request.path == "/api/device")
                return ScriptedReply::json(200, "{\"token\":\"tok-new\"}");
            if (request.path == "/api/progress")
                return request.header("x-device-token") == kGoodCode ? ScriptedReply::json(200, "{\"answers\":3}")
                                                                      : ScriptedReply::json(401, "{}");
            return ScriptedReply::json(200, "{}");
        });
        // Loading first fills the notifiers' record, which copyWith starts from. The saved courses
        // pt and en are what the tests later expect as the deck query for course=pt and as the
        // "pt,en" in the create body.
        services->settings().loadSettings(QStringLiteral("en"));
        Settings::Changes changes;
        changes.notify = notify;
        changes.courses = QStringList{QStringLiteral("pt"), QStringLiteral("en")};
        services->settings().saveSettings(notifiers().settings().copyWith(changes));
        page.resize(480, 640);
        page.show();
        // A snapshot taken after setup. Tests compare against it: one more after a successful
        // link, unchanged after any failure.
        pairedBefore = notifiers().paired();
    }

    // Reads the fake secure store directly. It gives an empty string when no token was written,
    // which the failure tests check.
    [[nodiscard]] QString storedToken() const { return secure->values.value(QStringLiteral("device_token")); }
    // Takes the last snackbar findChildren lists. An empty string means no snackbar was shown,
    // which the cancelled-dialog test relies on.
    [[nodiscard]] QString snackbarText() const {
        const auto bars = page.findChildren<Snackbar*>();
        return bars.isEmpty() ? QString() : bars.last()->text();
    }
    // The match is exact, query string included, so the deck check counts only that one URL. Each
    // bool comparison adds 0 or 1.
    [[nodiscard]] int requestsTo(const QByteArray& path) const {
        int count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.path == path;
        return count;
    }

    QWidget page;
    int pairedBefore = 0;
};

// Acts on the page's pairing dialog once it is open, from the event loop the awaiting test runs.
void whenDialogOpen(QWidget* page, std::function<void(QDialog*, QLineEdit*)> act) {
    // showPairDialog only returns once the dialog closes, so the test cannot act after the call.
    // Instead, this timer fires every 20 ms from the event loop that runTask spins while waiting.
    // It is parented to the page, so it dies with the page if no dialog ever opens.
    auto* poll = new QTimer(page);
    QObject::connect(poll, &QTimer::timeout, page, [page, act, poll] {
        auto* dialog = page->findChild<QDialog*>(QStringLiteral("pairDialog"));
        // Ticks pass quietly until the dialog exists and is visible. The lookup is by object name,
        // searched recursively under the page.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping the poll before act runs keeps the action to a single run per dialog.
        poll->deleteLater();
        // The field can be null if the dialog lacks it. Each test guards that itself, as the first
        // one does with QVERIFY.
        act(dialog, dialog->findChild<QLineEdit*>(QStringLiteral("pairDialogCode")));
    });
    poll->start(20);
}

// QVERIFY2 returns only from this helper, not from the calling test. The failure message is the
// button's object name.
void clickButton(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class PairingTest : public QObject {
    Q_OBJECT

  private slots:
    // The same success is checked both ways of submitting: the Pair button and the Return key.
    void acceptedCodeIsTrimmedCheckedAndStored_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Pair") << false;
        QTest::newRow("Enter") << true;
    }
    void acceptedCodeIsTrimmedCheckedAndStored() {
        QFETCH(bool, byEnter);
        Harness h;
        whenDialogOpen(&h.page, [byEnter](QDialog* dialog, QLineEdit* field) {
            QVERIFY(field);
            // The field has the focus within the dialog (the offscreen window may not be active yet).
            QCOMPARE(dialog->focusWidget(), field);
            QVERIFY(field->placeholderText().endsWith(QStringLiteral("-…")));
            // Leading spaces and a trailing space and newline. The assertions below expect only
            // the bare code to be sent and stored.
            field->setText(QStringLiteral("  ") + QString::fromLatin1(kGoodCode) + QStringLiteral(" \n"));
            if (byEnter)
                QTest::keyClick(field, Qt::Key_Return);
            else
                clickButton(dialog, "pairDialogPair");
        });
        // runTask drives the dialog's task to its end. The lambda registered above does the typing
        // from inside that wait.
        const auto outcome = runTask(showPairDialog(&h.page, *h.services));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, true);
        // The first request is the check with the typed code, before any deck or other call.
        QCOMPARE(h.server.requests().first().header("x-device-token"), QByteArray(kGoodCode));
        QCOMPARE(h.storedToken(), QString::fromLatin1(kGoodCode));
        QCOMPARE(h.notifiers().paired(), h.pairedBefore + 1);
        QCOMPARE(h.snackbarText(), QStringLiteral("Paired"));
        // The account's decks are fetched with the new token.
        QVERIFY(h.requestsTo("/api/deck?course=pt&limit=2000") == 1);
    }

    // "refused" keeps the scripted server and sends a code it answers with 401. "no connection"
    // sends the good code to an address where nothing listens.
    void refusedOrUnreachableCodeStoresNothing_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::newRow("refused") << QString() << QStringLiteral("0000dead-beef");
        QTest::newRow("no connection") << QString::fromLatin1(kNowhere) << QString::fromLatin1(kGoodCode);
    }
    void refusedOrUnreachableCodeStoresNothing() {
        QFETCH(QString, url);
        QFETCH(QString, code);
        Harness h(true, url);
        whenDialogOpen(&h.page, [code](QDialog* dialog, QLineEdit* field) {
            field->setText(code);
            clickButton(dialog, "pairDialogPair");
        });
        // Neither failure counts as an error of the task itself: the task completes normally, with
        // the value false.
        const auto outcome = runTask(showPairDialog(&h.page, *h.services));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, false);
        QVERIFY(h.storedToken().isEmpty());
        QCOMPARE(h.notifiers().paired(), h.pairedBefore);
        // The scripted service is on this computer: the way to a new code is the service's own.
        QCOMPARE(h.snackbarText(),
                 QStringLiteral("That code was not accepted — make a new one with lingrove-service link-code"));
    }

    // Enter in a blank field submits nothing; Cancel, or Pair with only blanks, ends quietly.
    void cancelledOrBlankDialogDoesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        // The cancel row types a valid code and then presses Cancel. The blank row types only
        // whitespace and then presses Pair.
        QTest::newRow("cancel") << QString::fromLatin1(kGoodCode) << QStringLiteral("pairDialogCancel");
        QTest::newRow("blank") << QStringLiteral("  \n ") << QStringLiteral("pairDialogPair");
    }
    void cancelledOrBlankDialogDoesNothing() {
        QFETCH(QString, text);
        QFETCH(QString, button);
        Harness h;
        // Captured by reference. This is sound because runTask below returns before the flag
        // leaves scope.
        bool openAfterEnter = false;
        whenDialogOpen(&h.page, [&](QDialog* dialog, QLineEdit* field) {
            // The QPointer turns null if a key press destroys the dialog, so nothing afterwards
            // touches a freed widget.
            const QPointer<QDialog> alive(dialog);
            field->setText(text);
            // Only the blank row presses keys: first Return, then keypad Enter if the dialog still
            // exists. Both presses must leave the dialog open.
            if (text.trimmed().isEmpty()) {
                QTest::keyClick(field, Qt::Key_Return);
                if (alive)
                    QTest::keyClick(field, Qt::Key_Enter);
            }
            // Lets any close queued by the key presses take effect before visibility is read.
            QCoreApplication::processEvents();
            openAfterEnter = alive && alive->isVisible();
            // The button is clicked only if the dialog survived. Otherwise the dialog stays open,
            // and the check of openAfterEnter below fails.
            if (openAfterEnter)
                clickButton(dialog, button.toLatin1().constData());
        });
        const auto outcome = runTask(showPairDialog(&h.page, *h.services));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, false);
        QVERIFY(openAfterEnter);
        // Neither a cancel nor a blank Pair may reach the service at all.
        QCOMPARE(h.server.requestCount(), 0);
        QVERIFY(h.storedToken().isEmpty());
        QVERIFY(h.snackbarText().isEmpty());
    }

    // A page closed under the open dialog ends the wait instead of leaving it hanging.
    void closingThePageEndsTheDialog() {
        Harness h;
        // A child page is used so it can be deleted under the open dialog while the harness still
        // owns h.page.
        auto* page = new QWidget(&h.page);
        page->show();
        whenDialogOpen(page, [page](QDialog*, QLineEdit*) { page->deleteLater(); });
        // A 3000 ms limit. If timedOut stays false, the task ended because the page was destroyed,
        // not by waiting.
        const auto outcome = runTask(showPairDialog(page, *h.services), 3000);
        QVERIFY(!outcome.timedOut);
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, false);
    }

    void startHereTwiceQuicklyCreatesOneDevice() {
        Harness h;
        // Device creation is held back for 300 ms, so the second click lands while the first
        // request is still pending.
        h.server.setHandler([](const RecordedRequest& request) {
            ScriptedReply reply = ScriptedReply::json(200, request.path == "/api/device" ? "{\"token\":\"tok-new\"}" : "{}");
            if (request.path == "/api/device")
                reply.delayMs = 300;
            return reply;
        });
        auto* prompt = new PairPrompt(*h.services, &h.page);
        prompt->resize(h.page.size());
        prompt->show();
        auto* start = prompt->findChild<QPushButton*>(QStringLiteral("pairStart"));
        auto* code = prompt->findChild<QPushButton*>(QStringLiteral("pairCode"));
        QVERIFY(start && code);
        // The window must be active for QApplication::focusWidget to report the prompt below.
        h.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.page));
        start->setFocus();
        QTest::mouseClick(start, Qt::LeftButton);
        QTest::mouseClick(start, Qt::LeftButton);
        // Right after both clicks, before the delayed reply, the prompt must already be busy.
        QVERIFY(prompt->busy());
        // The disabled button leaves the keyboard on the prompt, not on whatever comes next.
        QCOMPARE(QApplication::focusWidget(), prompt);
        QVERIFY(!start->isEnabled() && !code->isEnabled());
        // While busy, the Start button's label is cleared and the spinner is shown in its place.
        QVERIFY(start->text().isEmpty());
        QVERIFY(prompt->findChild<Spinner*>(QStringLiteral("pairStartSpinner"))->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!prompt->busy(), 5000);
        // Exactly one device is created despite the two clicks.
        QCOMPARE(h.requestsTo("/api/device"), 1);
        // The create body is JSON. Its courses field joins the saved course list with commas, in
        // saved order.
        const RecordedRequest create = h.server.requests().first();
        QCOMPARE(QJsonDocument::fromJson(create.body).object().value(QStringLiteral("courses")).toString(),
                 QStringLiteral("pt,en"));
        QCOMPARE(h.storedToken(), QStringLiteral("tok-new"));
        QCOMPARE(h.notifiers().paired(), h.pairedBefore + 1);
        QCOMPARE(h.snackbarText(), QStringLiteral("Your deck is ready"));
        QVERIFY(start->isEnabled() && start->text() == QStringLiteral("Start here"));
    }

    // A failed "Start here" says why and leaves the prompt ready for another try.
    void startHereFailureShowsTheMessage_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no connection") << true << QStringLiteral("No connection");
        QTest::newRow("no token in the reply") << false << QStringLiteral("no token returned");
    }
    void startHereFailureShowsTheMessage() {
        QFETCH(bool, offline);
        QFETCH(QString, expected);
        // Offline rows point at kNowhere. The other row keeps the scripted server, answered by the
        // handler below.
        Harness h(true, offline ? QString::fromLatin1(kNowhere) : QString());
        // Every reply carries an empty token string, which the second row expects to fail with "no
        // token returned". In the offline row the handler is never reached.
        h.server.setHandler([](const RecordedRequest&) { return ScriptedReply::json(200, "{\"token\":\"\"}"); });
        auto* prompt = new PairPrompt(*h.services, &h.page);
        prompt->show();
        QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("pairStart")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->busy(), 5000);
        // startsWith leaves room for more text after the reason. qPrintable puts the actual text
        // into the failure message.
        QVERIFY2(h.snackbarText().startsWith(expected), qPrintable(h.snackbarText()));
        QVERIFY(h.storedToken().isEmpty());
        QCOMPARE(h.notifiers().paired(), h.pairedBefore);
        QVERIFY(prompt->findChild<QPushButton*>(QStringLiteral("pairStart"))->isEnabled());
        QVERIFY(prompt->findChild<QPushButton*>(QStringLiteral("pairCode"))->isEnabled());
    }

    // Reminders are set up after linking only when the user has them switched on.
    void remindersFollowTheNotifySetting_data() {
        QTest::addColumn<bool>("notify");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void remindersFollowTheNotifySetting() {
        QFETCH(bool, notify);
        // The notify flag is saved before the dialog opens, so pairing reads it as the user set
        // it.
        Harness h(notify);
        whenDialogOpen(&h.page, [](QDialog* dialog, QLineEdit* field) {
            field->setText(QString::fromLatin1(kGoodCode));
            clickButton(dialog, "pairDialogPair");
        });
        const auto outcome = runTask(showPairDialog(&h.page, *h.services));
        QVERIFY(outcome.ok() && *outcome.value);
        QCOMPARE(h.storedToken(), QString::fromLatin1(kGoodCode));
        // The notification center is asked only in the "on" row. shown stays empty in both rows:
        // pairing sets reminders up without showing one.
        QCOMPARE(h.center.asked > 0, notify);
        QVERIFY(h.center.shown.isEmpty());
    }

    // A keychain that does not answer is no sign of an unlinked device: no pairing is offered
    // (it would make a second account); the prompt says so and asks the keychain again.
    void slowKeychainOffersNoPairingAndRetries() {
        Harness h;
        // An existing token, plus a marker file saying it was kept in the keychain.
        h.secure->values.insert(QStringLiteral("device_token"), QStringLiteral("tok-old"));
        QFile marker(h.path(QStringLiteral("lg_token.json")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("{\"keychain\":true}");
        marker.close();
        // With slowReads on, reads from the secure store give no answer in time, and readToken
        // reports the token as unknown.
        h.secure->slowReads = true;
        QVERIFY(runTask(h.services->tokens().readToken()).value->unknown); // as the page found it

        auto* prompt = new PairPrompt(*h.services, &h.page);
        prompt->resize(h.page.size());
        prompt->show();
        QVERIFY(prompt->waitingForKeychain());
        for (const char* offer : {"pairStart", "pairCode", "pairBot"})
            QVERIFY2(!prompt->findChild<QPushButton*>(QString::fromLatin1(offer))->isVisible(), offer);
        // Even when called directly while waiting, Start here creates no device.
        QVERIFY(runTask(prompt->_startHere()).ok());
        QCOMPARE(h.requestsTo("/api/device"), 0);

        // Still slow: it keeps waiting. Then the keychain answers and the pages load again.
        QVERIFY(runTask(prompt->_retryToken()).ok());
        QVERIFY(prompt->waitingForKeychain());
        QCOMPARE(h.notifiers().paired(), h.pairedBefore);
        h.secure->slowReads = false;
        // No call is made after slowReads is cleared. The paired count still rises within 8 s, so
        // the prompt asks the keychain again on its own.
        QTRY_COMPARE_WITH_TIMEOUT(h.notifiers().paired(), h.pairedBefore + 1, 8000);
        // The old token is kept, and zero requests mean no second device was created.
        QCOMPARE(runTask(h.services->tokens().deviceToken()).value, std::optional<QString>(QStringLiteral("tok-old")));
        QCOMPARE(h.server.requestCount(), 0);
    }

    // A keychain that answers "nothing here" after all: pairing is offered.
    void keychainThatFindsNothingOffersPairing() {
        Harness h;
        h.secure->slowReads = true;
        // No token is stored here, yet a slow read still reports unknown, exactly as in the test
        // above.
        QVERIFY(runTask(h.services->tokens().readToken()).value->unknown);
        auto* prompt = new PairPrompt(*h.services, &h.page);
        prompt->show();
        QVERIFY(prompt->waitingForKeychain());
        h.secure->slowReads = false;
        // Once reads answer and find nothing, a retry ends the wait and shows the pairing offers.
        // The paired count stays unchanged.
        QVERIFY(runTask(prompt->_retryToken()).ok());
        QVERIFY(!prompt->waitingForKeychain());
        QVERIFY(prompt->findChild<QPushButton*>(QStringLiteral("pairStart"))->isVisible());
        QCOMPARE(h.notifiers().paired(), h.pairedBefore);
    }

    void openBotOpensTheBotChat() {
        Harness h;
        auto* prompt = new PairPrompt(*h.services, &h.page);
        prompt->show();
        // The fixture records opened URLs instead of launching them, so exactly one entry and its
        // host can be checked.
        QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("pairBot")), Qt::LeftButton);
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.opened.first().host(), QStringLiteral("t.me"));
    }
};

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(PairingTest)
#include "test_pairing.moc"
