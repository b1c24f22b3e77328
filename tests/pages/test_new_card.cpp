// The New card page: what is sent (trimmed, never a blank term or meaning, once per press),
// the deck refresh after it, and how the page ends: closed with a change, or open after a failure.

#include "pages/new_card/new_card_controller.h"
#include "pages/new_card/new_card_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

struct Linked : AppFixture {
    Linked() {
        // Stores a device token and waits for it before any request, so every call the controller
        // makes in these tests already has a token to send.
        runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.startsWith("/api/mine")) {
                // Status 200 answers with id m9. Any other status sends an error body, which the
                // refusal test expects back as "Quota of cards" in the failed signal.
                ScriptedReply reply = ScriptedReply::json(addStatus, addStatus == 200 ? "{\"id\":\"m9\"}"
                                                                                      : "{\"error\":\"quota of cards\"}");
                // The delay is read on each request, so a test can set addDelayMs after
                // construction. For example, 200 ms keeps the first save pending while a second
                // press arrives.
                reply.delayMs = addDelayMs;
                return reply;
            }
            // Every deck request gets the same one-card list, whatever course it asks for.
            if (r.path.startsWith("/api/deck"))
                return ScriptedReply::json(200, "{\"cards\":[{\"id\":\"m9\",\"term\":\"casa\",\"trans\":\"house\"}]}");
            return ScriptedReply::json(404, "{\"error\":\"no script\"}");
        });
    }
    // Keeps only requests whose path starts with the prefix, in the order the server recorded
    // them. For example, seen("/api/deck") counts the deck refreshes.
    QList<RecordedRequest> seen(const QByteArray& prefix) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix)) out.append(r);
        return out;
    }
    int addStatus = 200;
    int addDelayMs = 0;
};

} // namespace

class NewCardTest : public QObject {
    Q_OBJECT

  private slots:
    void sendsTrimmedTextsThenRefreshesTheDeck() {
        Linked f;
        // With the courses en then pt, the body below is expected to name "en", the first one.
        f.services->settings().saveSettings(Settings{}.copyWith({.courses = QStringList{u"en"_s, u"pt"_s}}));
        NewCardController controller(*f.services);
        QSignalSpy saved(&controller, &NewCardController::saved);
        QSignalSpy failed(&controller, &NewCardController::failed);
        // Spaces, a newline and a tab around the texts, all expected gone in the JSON body.
        controller.setTerm(u"  the builder \n"_s);
        controller.setMeaning(u" o empreiteiro "_s);
        // An example of only spaces trims to the empty string, which is still sent as a string
        // field.
        controller.setExample(u"   "_s);
        controller.setNote(u"\tfrom work "_s);

        QVERIFY(runTask(controller._save()).ok());

        const QList<RecordedRequest> adds = f.seen("/api/mine");
        QCOMPARE(adds.size(), 1);
        QCOMPARE(adds[0].method, QByteArray("POST"));
        const QJsonObject body = QJsonDocument::fromJson(adds[0].body).object();
        QCOMPARE(body.value(u"term"_s).toString(), u"the builder"_s);
        QCOMPARE(body.value(u"trans"_s).toString(), u"o empreiteiro"_s);
        QCOMPARE(body.value(u"course"_s).toString(), u"en"_s);
        // The example and the note go out even when empty.
        QVERIFY(body.value(u"ex_t"_s).isString());
        QCOMPARE(body.value(u"ex_t"_s).toString(), QString());
        QCOMPARE(body.value(u"note"_s).toString(), u"from work"_s);
        // The cached decks are refreshed after the card is in, so it is studied offline too.
        QCOMPARE(f.seen("/api/deck").size(), 2);
        // The earliest recorded request is the add, so the refresh never runs ahead of it.
        QVERIFY(f.server.requests().first().path.startsWith("/api/mine"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(failed.size(), 0);
    }

    // Each row trims to an empty term or meaning: nothing at all, spaces only, or blank lines and
    // a tab.
    void blankTermOrMeaningSendsNothing_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("meaning");
        QTest::newRow("empty term") << QString() << u"house"_s;
        QTest::newRow("spaces for a term") << u"   "_s << u"house"_s;
        QTest::newRow("blank lines for a meaning") << u"casa"_s << u" \n\t "_s;
    }
    void blankTermOrMeaningSendsNothing() {
        QFETCH(QString, term);
        QFETCH(QString, meaning);
        Linked f;
        NewCardController controller(*f.services);
        QSignalSpy saved(&controller, &NewCardController::saved);
        QSignalSpy failed(&controller, &NewCardController::failed);
        controller.setTerm(term);
        controller.setMeaning(meaning);
        QVERIFY(runTask(controller._save()).ok());
        // Gives any stray request time to reach the scripted server before it is counted as zero.
        QTest::qWait(50);
        QCOMPARE(f.server.requestCount(), 0);
        // A blank form ends quietly: no saving flag left on and neither saved nor failed emitted.
        QVERIFY(!controller.state().saving);
        QCOMPARE(saved.size() + failed.size(), 0);
    }

    void twoSavesInARowSendOneCard() {
        Linked f;
        f.addDelayMs = 200;
        NewCardController controller(*f.services);
        controller.setTerm(u"casa"_s);
        controller.setMeaning(u"house"_s);
        // Both saves start before the delayed reply comes back, so the second one finds the first
        // still pending.
        QVERIFY(runTask(twice(controller._save(), controller._save())).ok());
        QCOMPARE(f.seen("/api/mine").size(), 1);
    }

    void aRefusalKeepsThePageOpenWithItsTexts() {
        Linked f;
        f.addStatus = 429;
        NewCardController controller(*f.services);
        QSignalSpy saved(&controller, &NewCardController::saved);
        QSignalSpy failed(&controller, &NewCardController::failed);
        controller.setTerm(u"casa"_s);
        controller.setMeaning(u"house"_s);
        QVERIFY(runTask(controller._save()).ok());
        QCOMPARE(failed.size(), 1);
        // The failure text is the signal's first argument.
        QCOMPARE(failed[0][0].toString(), u"Quota of cards"_s);
        QCOMPARE(saved.size(), 0);
        QVERIFY(!controller.state().saving);
        // The typed term stays in the state, so a retry needs no retyping.
        QCOMPARE(controller.state().term, u"casa"_s);
        // A refused add triggers no deck refresh.
        QCOMPARE(f.seen("/api/deck").size(), 0);

        // Another try goes out.
        f.addStatus = 200;
        QVERIFY(runTask(controller._save()).ok());
        QCOMPARE(saved.size(), 1);
        // Counts the refused POST plus the retry.
        QCOMPARE(f.seen("/api/mine").size(), 2);
    }

    // Through the widgets: a double press sends once, and the page closes with a change.
    void thePageClosesWithAChangeAfterOneSend() {
        Linked f;
        // 300 ms keeps the save pending while the second click and the Return key arrive.
        f.addDelayMs = 300;
        FakePageHost host;
        QWidget window;
        window.resize(760, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* page = new NewCardPage(*f.services, host);
        // The route task finishes when the page closes, giving true here after a successful add.
        QCoro::Task<bool> route = openRouteFrame(&window, page);

        // The route gives the page the focus; it lands in the Portuguese field.
        auto* term = page->findChild<QWidget*>(u"fieldTerm"_s)->findChild<QLineEdit*>();
        // Focus comes from the route frame after the page is shown, so this polls rather than
        // checking once.
        QTRY_VERIFY(term->hasFocus());
        // Typed with spaces around it; the body below expects plain "casa".
        QTest::keyClicks(term, u" casa "_s);
        QTest::keyClicks(page->findChild<QWidget*>(u"fieldMeaning"_s)->findChild<QLineEdit*>(), u"house"_s);
        // Typed keys are ASCII only in the test driver.
        page->findChild<QWidget*>(u"fieldExample"_s)->findChild<QPlainTextEdit*>()->setPlainText(u"A casa é grande."_s);

        auto* add = page->findChild<QPushButton*>(u"newCardAdd"_s);
        QTest::mouseClick(add, Qt::LeftButton);
        // Right after the first click, before any reply, the button is disabled and relabelled.
        QVERIFY(!add->isEnabled());
        QCOMPARE(add->text(), u"Saving…"_s);
        // A click on the disabled button and Return in the term field must not add a second POST.
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::keyClick(term, Qt::Key_Return);

        // Blocks until the page has closed and the route reports its result.
        const Outcome<bool> result = runTask(std::move(route));
        QVERIFY(result.ok());
        QCOMPARE(*result.value, true);
        const QList<RecordedRequest> adds = f.seen("/api/mine");
        QCOMPARE(adds.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(adds[0].body).object();
        QCOMPARE(body.value(u"term"_s).toString(), u"casa"_s);
        QCOMPARE(body.value(u"ex_t"_s).toString(), u"A casa é grande."_s);
        // The snackbar is looked up on the window, which is still open after the page has closed.
        auto* snack = window.findChild<Snackbar*>();
        QVERIFY(snack);
        QCOMPARE(snack->text(), u"Added — it comes back for review"_s);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(NewCardTest)
#include "test_new_card.moc"
