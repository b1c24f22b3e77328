// The My words page: the due texts and status lines, loading the list from the service with its
// empty and error states, what a row does when pressed, the learner's text shown as typed, and a
// refresh that keeps the scroll position and the focus.

#include "data/l10n.h"
#include "data/notifiers.h"
#include "pages/my_words/my_words_controller.h"
#include "pages/my_words/my_words_page.h"
#include "pages/new_card/new_card_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/tone_label.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Mid-January, away from any daylight-saving change.
const QDateTime kNow(QDate(2027, 1, 14), QTime(12, 0), Qt::UTC);

// Wraps the cards under a "cards" key as compact JSON, the reply shape the list load reads.
QByteArray mineReply(const QJsonArray& cards) {
    return QJsonDocument(QJsonObject{{u"cards"_s, cards}}).toJson(QJsonDocument::Compact);
}

// The meaning is derived from the term, so "a obra" gets "meaning of a obra". The course defaults
// to "pt".
QJsonObject mineJson(const QString& id, const QString& term, int reps, const QString& course = u"pt"_s) {
    return QJsonObject{{u"id"_s, id}, {u"term"_s, term}, {u"trans"_s, u"meaning of "_s + term},
                       {u"course"_s, course}, {u"reps"_s, reps}};
}

struct Linked : AppFixture {
    // Stores a device token before any request is made. runTask waits for that, so every later
    // request goes out as a paired device.
    explicit Linked(QString url = {}) : AppFixture(std::move(url)) {
        runTask(services->tokens().setDeviceToken(u"tok"_s));
    }
};

// The shown widget of that name (the page keeps hidden ones for later states).
template <typename T = QWidget> T* shown(QWidget& page, const QString& name) {
    // isVisibleTo(&page) judges visibility within the page's own tree, so widgets hidden for other
    // states are skipped. With no match it returns nullptr, which lets tests check that something
    // is absent.
    for (T* w : page.findChildren<T*>(name))
        if (w->isVisibleTo(&page)) return w;
    return nullptr;
}

} // namespace

class MyWordsTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives an offset from kNow in seconds, with the English and Portuguese text expected
    // for it.
    void dueTexts_data() {
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("portuguese");
        const qint64 h = 3600;
        const qint64 d = 24 * h;
        // Any due time in the past reads the same as one due right now.
        QTest::newRow("overdue") << -3 * d << u"due now"_s << u"para rever agora"_s;
        QTest::newRow("just now") << qint64(0) << u"due now"_s << u"para rever agora"_s;
        // A correct first answer: the service's next learning step is ten minutes on.
        QTest::newRow("learning step") << qint64(10 * 60 - 5) << u"in 10 min"_s << u"daqui a 10 min"_s;
        QTest::newRow("an hour") << h << u"in 1 h"_s << u"daqui a 1 h"_s;
        // 23 h 59 min still shows as "23 h", and the next unit starts later.
        QTest::newRow("later today") << 23 * h + 59 * 60 << u"in 23 h"_s << u"daqui a 23 h"_s;
        // 36 hours already reads as "tomorrow".
        QTest::newRow("36 hours") << 36 * h << u"tomorrow"_s << u"amanhã"_s;
        QTest::newRow("2 days") << 2 * d << u"in 2 days"_s << u"daqui a 2 dias"_s;
        QTest::newRow("13 days") << 13 * d + 5 * h << u"in 13 days"_s << u"daqui a 13 dias"_s;
        // From 14 days the text switches to weeks.
        QTest::newRow("14 days") << 14 * d << u"in 2 weeks"_s << u"daqui a 2 semanas"_s;
        QTest::newRow("17 days") << 17 * d << u"in 2 weeks"_s << u"daqui a 2 semanas"_s;
        // 17 days gives 2 weeks and 25 days gives 4, so the number of weeks comes from rounding
        // days / 7 to the nearest whole.
        QTest::newRow("25 days") << 25 * d << u"in 4 weeks"_s << u"daqui a 4 semanas"_s;
    }
    void dueTexts() {
        QFETCH(qint64, secondsAhead);
        QFETCH(QString, english);
        QFETCH(QString, portuguese);
        const QDateTime due = kNow.addSecs(secondsAhead);
        // A default Notifiers carries default settings, under which the English rows are expected.
        Notifiers notifiers;
        const L10n l10n(notifiers);
        QCOMPARE(MyWordsController::_when(l10n, due, kNow), english);
        // The same L10n object switches to Portuguese after the setting changes. It reads the
        // language at each call, not only when constructed.
        notifiers.setSettings(Settings{}.copyWith({.ui = u"pt"_s}));
        QCOMPARE(MyWordsController::_when(l10n, due, kNow), portuguese);
        // A card with no due time gets an empty text.
        QCOMPARE(MyWordsController::_when(l10n, std::nullopt, kNow), QString());
    }

    void statusLines_data() {
        QTest::addColumn<int>("reps");
        QTest::addColumn<qint64>("daysAhead"); // negative: no due date
        QTest::addColumn<QString>("line");
        QTest::newRow("new, no due") << 0 << qint64(-1) << u"not answered yet"_s;
        // When a due time exists it is joined to the answer count with " · ".
        QTest::newRow("new, due") << 0 << qint64(0) << u"not answered yet · due now"_s;
        QTest::newRow("three answers, no due") << 3 << qint64(-1) << u"answered 3×"_s;
        // 17 days ahead gives the same "in 2 weeks" as in dueTexts.
        QTest::newRow("two answers, later") << 2 << qint64(17) << u"answered 2× · in 2 weeks"_s;
    }
    void statusLines() {
        QFETCH(int, reps);
        QFETCH(qint64, daysAhead);
        QFETCH(QString, line);
        MineCard card;
        card.reps = reps;
        // Only rows with zero or more days get a due time; the others leave it empty.
        if (daysAhead >= 0) card.due = kNow.addDays(daysAhead);
        Notifiers notifiers;
        QCOMPARE(MyWordsController::statusLine(L10n(notifiers), card, kNow), line);
    }

    void loadsThePrimaryCoursesCards() {
        Linked f;
        // With courses "en" and "pt" the request below asks for "en", the first in the list.
        f.services->settings().saveSettings(Settings{}.copyWith({.courses = QStringList{u"en"_s, u"pt"_s}}));
        QJsonObject due = mineJson(u"m1"_s, u"o empreiteiro"_s, 3);
        // A due time sent as an ISO string in UTC must come through as a set value.
        due.insert(u"due"_s, u"2027-01-20T10:00:00Z"_s);
        // enqueue answers the next request only, here the initial load.
        f.server.enqueue(ScriptedReply::json(200, mineReply(QJsonArray{due, mineJson(u"m2"_s, u"a obra"_s, 0)})));

        MyWordsController controller(*f.services);
        // The spy counts changed() emissions across the whole load.
        QSignalSpy changes(&controller, &MyWordsController::changed);
        // initState is awaited to the end, so the state below is final.
        QVERIFY(runTask(controller.initState()).ok());

        const auto& s = controller.state();
        QVERIFY(!s.loading);
        QVERIFY(!s.error);
        QCOMPARE(s.cards.size(), 2);
        // Cards keep the order the service sent them in.
        QCOMPARE(s.cards[0].card.term, u"o empreiteiro"_s);
        QCOMPARE(s.cards[0].reps, 3);
        QVERIFY(s.cards[0].due.has_value());
        QVERIFY(changes.size() >= 2); // the spinner, then the list
        const RecordedRequest request = f.server.requests().value(0);
        // The list is fetched for the primary course only.
        QCOMPARE(request.path, QByteArray("/api/mine?course=en"));
        // The token stored by Linked goes out in the device header.
        QCOMPARE(request.header("x-device-token"), QByteArray("tok"));
    }

    void failuresShowAReadableMessage_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // Without a token the pairing hint is expected, whatever the status.
        QTest::newRow("not linked") << false << true << 200 << u"Not paired — choose Start here on the Cards page"_s;
        // In this row and the next the service's own error text comes back to the learner word for
        // word.
        QTest::newRow("refused") << true << true << 403 << u"Device unknown"_s;
        QTest::newRow("server error") << true << true << 500 << u"Database down"_s;
        // The service's catch-all for a fault of its own stays in the log.
        QTest::newRow("internal error") << true << true << 500
                                        << u"The Lingrove service is not answering right now. Try again in a moment."_s;
        QTest::newRow("no connection") << true << false << 200
                                       << u"No connection to the Lingrove service. Your words are still studied on the "
                                          u"Cards page from this computer."_s;
    }
    void failuresShowAReadableMessage() {
        QFETCH(bool, linked);
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // Reachable rows use the fixture's default address; the others get deadAddress().
        AppFixture f(reachable ? QString() : deadAddress());
        if (linked) runTask(f.services->tokens().setDeviceToken(u"tok"_s));
        // Only the internal-error row sends "internal error". The other rows send the expected
        // message itself, so the test checks it is passed through unchanged.
        const QByteArray said = expected.startsWith(u"The Lingrove service"_s) ? QByteArray("internal error")
                                                                                : expected.toUtf8();
        // The fallback answers every request with the same reply, whatever its path.
        f.server.setFallback(ScriptedReply::json(status, "{\"error\":\"" + said + "\"}"));

        MyWordsController controller(*f.services);
        // The load's own task ends ok even when the request fails; the failure is kept in
        // state().error.
        QVERIFY(runTask(controller._load()).ok());
        QVERIFY(!controller.state().loading);
        QVERIFY(controller.state().error.has_value());
        QCOMPARE(*controller.state().error, expected);
        // A failed load leaves the list empty.
        QVERIFY(controller.state().cards.isEmpty());
    }

    // The page draws each state; a row opens the article, its speaker says the word in the card's course.
    void thePageShowsEachState() {
        Linked f;
        FakePageHost host;
        // The first load gets an empty list, so the empty-state text should show.
        f.server.enqueue(ScriptedReply::json(200, mineReply(QJsonArray{})));
        MyWordsPage page(*f.services, host);
        page.resize(760, 600);
        page.show();
        // QTRY_VERIFY keeps processing events until the asynchronous load has drawn the page.
        QTRY_VERIFY(shown<TextBlock>(page, u"myWordsEmpty"_s));
        QCOMPARE(page.findChild<QLabel*>(u"myWordsCount"_s)->text(), u"0"_s);

        // Refresh (F5) after the service has an error to give.
        f.server.enqueue(ScriptedReply::json(500, "{\"error\":\"internal error\"}"));
        // The page must hold focus for the F5 key press to reach it.
        page.setFocus();
        QTest::keyClick(&page, Qt::Key_F5);
        QTRY_VERIFY(shown<QLabel>(page, u"myWordsError"_s));
        QCOMPARE(shown<QLabel>(page, u"myWordsError"_s)->text(),
                 u"The Lingrove service is not answering right now. Try again in a moment."_s);
        // The empty-state text is hidden while the error shows.
        QVERIFY(!shown(page, u"myWordsEmpty"_s));

        // Two cards, the second in course "en", which the speech request below must carry.
        f.server.enqueue(
            ScriptedReply::json(200, mineReply(QJsonArray{mineJson(u"m1"_s, u"o empreiteiro"_s, 1),
                                                          mineJson(u"m2"_s, u"the builder"_s, 0, u"en"_s)})));
        // The fallback answers any later request, such as the speech request, with a body the test
        // does not inspect.
        f.server.setFallback(ScriptedReply::json(200, "ID3-not-really-mp3"));
        QTest::mouseClick(page.findChild<QToolButton*>(u"myWordsRefresh"_s), Qt::LeftButton);
        QTRY_VERIFY(shown<QAbstractButton>(page, u"mineRow_m2"_s));
        QVERIFY(!shown(page, u"myWordsError"_s));
        QCOMPARE(page.findChild<QLabel*>(u"myWordsCount"_s)->text(), u"2"_s);

        auto* row = page.findChild<QAbstractButton*>(u"mineRow_m2"_s);
        QCOMPARE(row->findChild<QLabel*>(u"mineStatus"_s)->text(), u"not answered yet"_s);
        // The press at x = 20, halfway down the row, must open the card. The host records the id
        // "m2".
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        QCOMPARE(host.entries, QStringList{u"m2"_s});

        // Records the count first, so the wait is for exactly one new request.
        const int before = f.server.requestCount();
        QTest::mouseClick(row->findChild<QToolButton*>(u"mineSpeak"_s), Qt::LeftButton);
        QVERIFY(f.server.waitForRequests(before + 1, 5000));
        const RecordedRequest speech = f.server.requests().last();
        QCOMPARE(speech.path, QByteArray("/api/tts"));
        const QJsonObject body = QJsonDocument::fromJson(speech.body).object();
        // The speech request carries the card's term and its own course "en", not the primary
        // course.
        QCOMPARE(body.value(u"text"_s).toString(), u"the builder"_s);
        QCOMPARE(body.value(u"course"_s).toString(), u"en"_s);
        QCOMPARE(host.entries.size(), 1); // the speaker is not a press on the row
    }

    // The bin asks first; Delete removes the card at the service and from the list, Cancel does
    // nothing. A failed delete keeps the row and says why.
    void deleteAsksThenRemovesTheCard() {
        Linked f;
        FakePageHost host;
        // deletes collects the path of each DELETE. The handler captures deleteStatus by
        // reference, so the changes to it below take effect.
        QList<QByteArray> deletes;
        int deleteStatus = 200;
        f.server.setHandler([&](const RecordedRequest& r) {
            if (r.method == "DELETE") {
                deletes.append(r.path);
                return ScriptedReply::json(deleteStatus, deleteStatus == 200 ? "{\"deleted\":true}"
                                                                           : "{\"error\":\"no such card of yours\"}");
            }
            // Every list request returns both cards. The m1 row can therefore only vanish if the
            // page drops it after the delete.
            if (r.path.startsWith("/api/mine"))
                return ScriptedReply::json(200, mineReply(QJsonArray{mineJson(u"m1"_s, u"a obra"_s, 2),
                                                                     mineJson(u"m2"_s, u"o estaleiro"_s, 0)}));
            return ScriptedReply::json(200, "{\"cards\":[]}");
        });
        MyWordsPage page(*f.services, host);
        page.resize(600, 700);
        page.show();
        QTRY_VERIFY(shown<QAbstractButton>(page, u"mineRow_m2"_s));

        // The row is looked up on each call, as the page may have rebuilt it since the last press.
        const auto pressBin = [&page](const QString& id) {
            auto* row = shown<QAbstractButton>(page, u"mineRow_"_s + id);
            QTest::mouseClick(row->findChild<QToolButton*>(u"mineDelete"_s), Qt::LeftButton);
        };
        pressBin(u"m1"_s);
        QTRY_VERIFY(shown<QPushButton>(page, u"mineDeleteCancel"_s));
        QTest::mouseClick(shown<QPushButton>(page, u"mineDeleteCancel"_s), Qt::LeftButton);
        // A short wait gives a stray delete time to arrive before checking that none came.
        QTest::qWait(50);
        QVERIFY(deletes.isEmpty());
        QCOMPARE(host.entries.size(), 0); // the bin is not a press on the row

        // From here deletes fail with 404 and the service's message "no such card of yours".
        deleteStatus = 404;
        pressBin(u"m1"_s);
        QTRY_VERIFY(shown<QPushButton>(page, u"mineDeleteConfirm"_s));
        QTest::mouseClick(shown<QPushButton>(page, u"mineDeleteConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(deletes.size(), 1);
        QTRY_VERIFY(page.findChild<Snackbar*>());
        // The snackbar shows the service's message with its first letter capitalised.
        QTRY_COMPARE(page.findChild<Snackbar*>()->text(), u"No such card of yours"_s);
        // A failed delete keeps the row in the list.
        QVERIFY(shown<QAbstractButton>(page, u"mineRow_m1"_s));

        deleteStatus = 200;
        pressBin(u"m1"_s);
        QTRY_VERIFY(shown<QPushButton>(page, u"mineDeleteConfirm"_s));
        QTest::mouseClick(shown<QPushButton>(page, u"mineDeleteConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(deletes.size(), 2);
        // The card's id goes in the query string of the delete.
        QCOMPARE(deletes.last(), QByteArray("/api/mine?id=m1"));
        QTRY_VERIFY(!shown<QAbstractButton>(page, u"mineRow_m1"_s));
        QVERIFY(shown<QAbstractButton>(page, u"mineRow_m2"_s));
        // The count label drops from 2 to 1.
        QCOMPARE(page.findChild<QLabel*>(u"myWordsCount"_s)->text(), u"1"_s);
    }

    // The pencil opens the card's texts in the New card form; saving sends them as an edit of the
    // same card, closes the form and reloads the list.
    void editSendsTheChangedTextsForTheSameCard() {
        Linked f;
        FakePageHost host;
        QList<RecordedRequest> edits;
        // meaning links the two routes. An edit stores its new meaning, and the next list reply
        // returns it, so the reload shows the change.
        QString meaning = u"the works"_s;
        f.server.setHandler([&](const RecordedRequest& r) {
            if (r.path == "/api/mine/edit") {
                edits.append(r);
                meaning = QJsonDocument::fromJson(r.body).object().value(u"trans"_s).toString();
                return ScriptedReply::json(200, "{\"id\":\"m1\",\"changed\":true}");
            }
            if (r.path.startsWith("/api/mine")) {
                QJsonObject card = mineJson(u"m1"_s, u"a obra"_s, 2);
                card.insert(u"trans"_s, meaning);
                // A note is added so the form can be checked to carry it over.
                card.insert(u"note"_s, u"from the site"_s);
                return ScriptedReply::json(200, mineReply(QJsonArray{card}));
            }
            return ScriptedReply::json(200, "{\"cards\":[]}");
        });
        MyWordsPage page(*f.services, host);
        page.resize(600, 700);
        page.show();
        QTRY_VERIFY(shown<QAbstractButton>(page, u"mineRow_m1"_s));
        auto* row = shown<QAbstractButton>(page, u"mineRow_m1"_s);
        QTest::mouseClick(row->findChild<QToolButton*>(u"mineEdit"_s), Qt::LeftButton);

        QTRY_VERIFY(page.findChild<NewCardPage*>());
        auto* form = page.findChild<NewCardPage*>();
        // Each field's text is read from the line edit inside its FormField.
        auto* term = form->findChild<FormField*>(u"fieldTerm"_s)->findChild<QLineEdit*>();
        auto* trans = form->findChild<FormField*>(u"fieldMeaning"_s)->findChild<QLineEdit*>();
        auto* note = form->findChild<FormField*>(u"fieldNote"_s)->findChild<QLineEdit*>();
        QCOMPARE(term->text(), u"a obra"_s);
        QCOMPARE(trans->text(), u"the works"_s);
        QCOMPARE(note->text(), u"from the site"_s);
        // In edit mode the add button reads "Save changes".
        QCOMPARE(form->findChild<QPushButton*>(u"newCardAdd"_s)->text(), u"Save changes"_s);

        trans->setText(u"the building works"_s);
        QTest::mouseClick(form->findChild<QPushButton*>(u"newCardAdd"_s), Qt::LeftButton);
        QTRY_COMPARE(edits.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(edits[0].body).object();
        // The edit names the same card, m1.
        QCOMPARE(body.value(u"id"_s).toString(), u"m1"_s);
        QCOMPARE(body.value(u"term"_s).toString(), u"a obra"_s);
        QCOMPARE(body.value(u"trans"_s).toString(), u"the building works"_s);
        // The unchanged note is sent along with the changed meaning.
        QCOMPARE(body.value(u"note"_s).toString(), u"from the site"_s);
        // Saving closes the form's route frame.
        QTRY_VERIFY(!page.findChild<RouteFrame*>());
        // The reloaded row shows the new meaning.
        QTRY_COMPARE(shown<QAbstractButton>(page, u"mineRow_m1"_s)->findChild<QLabel*>(u"mineMeaning"_s)->text(),
                     u"the building works"_s);
        const QList<RecordedRequest> all = f.server.requests();
        // No POST to the list path was made, so saving did not create a new card.
        QVERIFY(std::none_of(all.begin(), all.end(),
                             [](const RecordedRequest& r) { return r.method == "POST" && r.path == "/api/mine"; }));
    }

    // A term or meaning the learner typed shows as typed, markup and all.
    void theLearnersTextShowsAsTyped() {
        Linked f;
        FakePageHost host;
        // The term holds markup and the meaning holds an entity. Both must appear as literal
        // characters.
        QJsonObject card = mineJson(u"m1"_s, u"<b>x</b>"_s, 0);
        card.insert(u"trans"_s, u"<i>y</i> &amp;"_s);
        f.server.enqueue(ScriptedReply::json(200, mineReply(QJsonArray{card})));
        MyWordsPage page(*f.services, host);
        page.resize(600, 500);
        page.show();
        QTRY_VERIFY(shown<QAbstractButton>(page, u"mineRow_m1"_s));
        auto* row = shown<QAbstractButton>(page, u"mineRow_m1"_s);
        auto* term = row->findChild<QLabel*>(u"mineTerm"_s);
        auto* meaning = row->findChild<QLabel*>(u"mineMeaning"_s);
        QCOMPARE(term->text(), u"<b>x</b>"_s);
        // Plain text format stops the label from reading the term as markup.
        QCOMPARE(term->textFormat(), Qt::PlainText);
        QCOMPARE(meaning->text(), u"<i>y</i> &amp;"_s);
        QCOMPARE(meaning->textFormat(), Qt::PlainText);
        // Drawn as the seven characters, not as a bold "x".
        QVERIFY(term->sizeHint().width() >= QFontMetrics(term->font()).horizontalAdvance(u"<b>x</b>"_s));
    }

    // A refresh fills the same rows: the list keeps its scroll position, the focused row its focus.
    void aRefreshKeepsTheScrollPositionAndTheFocus() {
        Linked f;
        FakePageHost host;
        QJsonArray cards;
        // Forty cards, m0 to m39, each with reps equal to its index, enough to make the list
        // scroll.
        for (int i = 0; i < 40; ++i) cards.append(mineJson(u"m%1"_s.arg(i), u"palavra %1"_s.arg(i), i));
        // The fallback answers every reload with the same 40 cards.
        f.server.setFallback(ScriptedReply::json(200, mineReply(cards)));
        MyWordsPage page(*f.services, host);
        page.resize(600, 500);
        page.show();
        // The window must be active before a row can take focus.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_VERIFY(shown<QAbstractButton>(page, u"mineRow_m39"_s));
        auto* list = shown<QScrollArea>(page, u"myWordsList"_s);
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0); // laid out
        // Scrolls to half the range, so both a reset to the top and a jump to the end would fail
        // the check.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        const int scrolled = list->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        auto* row = shown<QAbstractButton>(page, u"mineRow_m20"_s);
        row->setFocus();

        const int before = f.server.requestCount();
        // F5 pressed on the focused row must reach the page's refresh.
        QTest::keyClick(row, Qt::Key_F5);
        QTRY_VERIFY(f.server.requestCount() > before);
        // Waits until the reload has finished before comparing.
        QTRY_VERIFY(!page.controller().state().loading);
        // The scroll area is the same object, not a rebuilt one.
        QCOMPARE(shown<QScrollArea>(page, u"myWordsList"_s), list);
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        // The same row widget is reused for m20, which is how it keeps its focus.
        QCOMPARE(shown<QAbstractButton>(page, u"mineRow_m20"_s), row);
        QVERIFY(row->hasFocus());
    }
};

// The page tests show real widgets, so this one runs with a full GUI application.
QTEST_MAIN(MyWordsTest)
#include "test_my_words.moc"
