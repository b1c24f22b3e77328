// Start-up synchronisation: the order of its steps, what a missing token leaves out, how much audio
// is fetched ahead, the first card drawn from the local decks before the network round, the run
// again on returning to the foreground; and the update feed.

#include "app/lingrove_app.h"
#include "app/page_set.h"
#include "app/shell.h"
#include "app/sync.h"
#include "pages/cards/cards_page.h"
#include "data/notifiers.h"
#include "data/update_check.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the compact JSON object {"cards":[...]} that the deck endpoint returns. Each card's id is
// "<course>-<i>", and a card gets an audio file name only when i is a multiple of withAudioEvery.
// With 150 cards and withAudioEvery 2, indexes 0, 2, ..., 148 carry audio, 75 in all; the default
// of 1 gives every card audio.
QByteArray deckJson(const QString& course, int cards, int withAudioEvery = 1) {
    QJsonArray list;
    for (int i = 0; i < cards; ++i) {
        QJsonObject card{{u"id"_s, course + u"-"_s + QString::number(i)},
                         {u"term"_s, u"termo %1"_s.arg(i)},
                         {u"trans"_s, u"term %1"_s.arg(i)},
                         {u"course"_s, course}};
        // For course "pt" and i 4 the file name is "pt_4.mp3".
        if (i % withAudioEvery == 0) card.insert(u"audio"_s, course + u"_%1.mp3"_s.arg(i));
        list.append(card);
    }
    return QJsonDocument(QJsonObject{{u"cards"_s, list}}).toJson(QJsonDocument::Compact);
}

// Answers decks per course, answers and recordings; records nothing itself (the server does).
void serveDecks(ScriptedServer& server, int cardsPerCourse) {
    // Routes on the request path alone. Decks are built per course with audio on every second
    // card, answers are accepted, and recordings return fixed bytes.
    server.setHandler([cardsPerCourse](const RecordedRequest& request) {
        const QString path = QString::fromUtf8(request.path);
        if (path.startsWith(u"/api/deck?course="_s)) {
            // section('=', 1) keeps everything after the first '=', and section('&', 0, 0) cuts
            // that at the first '&'. So "/api/deck?course=pt&x=1" gives "pt".
            const QString course = path.section(u'=', 1).section(u'&', 0, 0);
            return ScriptedReply::json(200, deckJson(course, cardsPerCourse, 2));
        }
        if (path == u"/api/answer"_s) return ScriptedReply::json(200, "{\"next_due\":\"2026-01-01T00:00:00\"}");
        if (path.startsWith(u"/lingrove/audio/"_s)) return ScriptedReply{200, {}, "ID3-audio"};
        // Any other path gets a JSON 404.
        return ScriptedReply::json(404, "{\"error\":\"not here\"}");
    });
}

// Returns the position of the first recorded request whose path starts with prefix, or -1. Tests
// compare these positions to check order and use -1 for "never asked".
int indexOf(const QList<RecordedRequest>& requests, const QByteArray& prefix) {
    for (int i = 0; i < requests.size(); ++i)
        if (requests[i].path.startsWith(prefix)) return i;
    return -1;
}

} // namespace

class SyncTest : public QObject {
    Q_OBJECT

  private slots:
    // The 503 fallback answers the submit below, so the answer cannot be delivered and stays
    // queued (value false); serveDecks then installs the handler that the sync itself meets.
    void linkedDeviceUploadsAnswersBeforeRefreshingDecks() {
        AppFixture f;
        f.server.setFallback(ScriptedReply::json(503, "{\"error\":\"busy\"}"));
        QVERIFY(runTask(f.services->tokens().setDeviceToken(u"tok-1"_s)).ok());
        const auto queued = runTask(f.services->queue().submitAnswer(u"pt-1"_s, 3, u"app_term_trans"_s));
        QCOMPARE(queued.value, std::optional<bool>(false));
        serveDecks(f.server, 4);
        // Requests made so far, including the failed post, are skipped so that only the sync's own
        // requests are ordered below.
        const int before = f.server.requests().size();

        QSignalSpy decks(&f.notifiers(), &Notifiers::deckChanged);
        // The callback passed here returns true. aShellThatIsGoneGetsNoRecordingsFetched shows
        // that a false return stops recordings from being fetched while the decks still refresh.
        Synchroniser sync(*f.services, [] { return true; });
        QVERIFY(runTask(sync._sync()).ok());

        const QList<RecordedRequest> requests = f.server.requests().mid(before);
        const int answer = indexOf(requests, "/api/answer");
        const int deck = indexOf(requests, "/api/deck?course=pt");
        QVERIFY(answer >= 0);
        // If the deck request never came, deck is -1 and this comparison fails, so the check also
        // catches a missing refresh.
        QVERIFY2(answer < deck, "the queue is flushed before the decks are refreshed");
        QVERIFY(f.services->queue().pendingAnswers().isEmpty());
        // At least one signal is expected, not exactly one, since more than one deck change may be
        // reported.
        QVERIFY(decks.count() >= 1); // the pages hear of the fresh decks
    }

    void withoutTokenDecksRefreshButNothingIsFlushedOrPlanned() {
        AppFixture f;
        serveDecks(f.server, 4);
        // An answer waits from an earlier linked run; without a token it must stay put.
        f.services->storage()._writeJsonText(
            AnswerQueue::kFile,
            "[{\"card_id\":\"pt-1\",\"grade\":3,\"exercise\":\"app_term_trans\",\"at\":\"2026-03-05T10:00:00.000000\"}]");
        Synchroniser sync(*f.services, [] { return true; });
        QVERIFY(runTask(sync._sync()).ok());

        // All requests are examined, since nothing was sent before the sync in this test.
        const QList<RecordedRequest> requests = f.server.requests();
        QCOMPARE(indexOf(requests, "/api/answer"), -1);
        QVERIFY(indexOf(requests, "/api/deck?course=pt") >= 0);
        QCOMPARE(f.services->decks().loadCachedDeck(u"pt"_s).size(), 4);
        // The answer written to the queue file is still pending, and the reminder count below
        // shows nothing was planned either.
        QCOMPARE(f.services->queue().pendingAnswers().size(), 1);
        QCOMPARE(runTask(f.services->reminders().pendingCount()).value, std::optional<int>(0));
    }

    void prefetchTakesTheFirstSixtyWithAudioOfEachCourse() {
        AppFixture f;
        // 150 cards with audio on every second one gives 75 recordings per course, more than the
        // 60 taken from each.
        serveDecks(f.server, 150); // every other card has audio: 75 per course
        Settings two;
        two.courses = QStringList{u"pt"_s, u"en"_s};
        f.notifiers().setSettings(two);
        // The decks are synced first so prefetchList has local cards to pick recordings from.
        QVERIFY(runTask(f.services->decks().syncDecks()).ok());

        Synchroniser sync(*f.services, [] { return true; });
        const QStringList urls = sync.prefetchList();
        // Courses come in settings order, pt then en. The 60th card with audio is index 118 (0, 2,
        // ..., 118), so the list ends at 2 × 60 = 120.
        QCOMPARE(urls.size(), 120);
        // Each URL is the service base, the audio path and the card's file name.
        const QString base = f.server.baseUrl() + u"/lingrove/audio/"_s;
        QCOMPARE(urls.first(), base + u"pt_0.mp3"_s);
        QCOMPARE(urls.at(59), base + u"pt_118.mp3"_s);
        QCOMPARE(urls.at(60), base + u"en_0.mp3"_s);
        QCOMPARE(urls.last(), base + u"en_118.mp3"_s);
    }

    void aShellThatIsGoneGetsNoRecordingsFetched() {
        AppFixture f;
        serveDecks(f.server, 2);
        Synchroniser sync(*f.services, [] { return false; });
        QVERIFY(runTask(sync._sync()).ok());
        // The pause gives any recording fetch started by the sync time to reach the server before
        // the check that none did.
        QTest::qWait(50);
        QCOMPARE(indexOf(f.server.requests(), "/lingrove/audio/"), -1);
        QCOMPARE(f.services->decks().loadCachedDeck(u"pt"_s).size(), 2); // the decks are fresh all the same
    }

    // The Cards page asks for its first card only once the window boots, after the cached decks are
    // in memory, so the card comes with its options; the deck refresh over the network is not
    // waited for.
    void theFirstCardComesWithOptionsFromTheLocalDecks() {
        AppFixture f;
        QVERIFY(runTask(f.services->tokens().setDeviceToken(u"tok"_s)).ok());
        // A later start: six cards on disk, none in memory yet.
        QStringList cards;
        // The file written here holds a bare array of cards, unlike the {"cards": ...} object the
        // service sends.
        for (int i = 1; i <= 6; ++i)
            cards << u"{\"id\":\"pt-%1\",\"term\":\"termo %1\",\"trans\":\"meaning %1\"}"_s.arg(i);
        f.services->storage()._writeJsonText(DeckStore::fileName(u"pt"_s), (u"["_s + cards.join(u',') + u"]"_s).toUtf8());
        // Deck replies are delayed by 3000 ms so the network refresh is still running when the
        // first card arrives; /api/next answers at once.
        f.server.setHandler([](const RecordedRequest& request) {
            if (request.path.startsWith("/api/next"))
                return ScriptedReply::json(200, "{\"card\":{\"id\":\"pt-1\",\"term\":\"termo 1\",\"trans\":\"meaning 1\"}}");
            if (request.path.startsWith("/api/deck")) {
                ScriptedReply slow = ScriptedReply::json(200, deckJson(u"pt"_s, 6));
                slow.delayMs = 3000;
                return slow;
            }
            if (request.path.startsWith("/api/progress")) return ScriptedReply::json(200, "{\"answers\":4}");
            return ScriptedReply::json(200, "{}");
        });

        LingroveApp window(*f.services);
        auto* page = qobject_cast<CardsPage*>(window.shell()->page(kCardsPage));
        QVERIFY(page);
        QTest::qWait(50);
        // Building the window and waiting 50 ms sends no request for a card.
        QCOMPARE(indexOf(f.server.requests(), "/api/next"), -1); // nothing asked before the boot

        window.show();
        window.boot();
        // QTRY_VERIFY polls until the card is set, well before the delayed deck reply.
        QTRY_VERIFY(page->controller().state().card.has_value());
        QVERIFY(window.synchroniser()->syncing()); // the deck refresh is still on its way
        // Four options are already there although only the six cached cards are in memory.
        QCOMPARE(page->controller().state().options.size(), 4);
        QVERIFY(page->controller().usesQuiz());
    }

    void returningToTheForegroundSyncsAgain() {
        AppFixture f;
        serveDecks(f.server, 2);
        LingroveApp window(*f.services);
        QSignalSpy synced(window.synchroniser(), &Synchroniser::synced);
        window.boot();
        QVERIFY(synced.wait(5000));
        // The request count after the boot sync is the baseline for the second run.
        const int decksAfterBoot = f.server.requests().size();

        // Start-up activation is not a return; leaving and coming back is.
        window.onApplicationState(Qt::ApplicationActive);
        // The first Active report after boot starts no sync.
        QVERIFY(!window.synchroniser()->syncing());
        window.onApplicationState(Qt::ApplicationInactive);
        window.onApplicationState(Qt::ApplicationActive);
        // Going Inactive and then Active starts another run, whose requests raise the count.
        QVERIFY(synced.wait(5000));
        QVERIFY(f.server.requests().size() > decksAfterBoot);
    }

    // Since build 22 gives no notice and 23 gives one, the running build compares as 22. A notice
    // also needs a URL, a numeric build and an entry under the edition's own key; a non-JSON body
    // gives none.
    void updateFeed_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("build"); // 0: no notice
        QTest::newRow("same build") << QByteArray("{\"lingrove-windows\":{\"build\":22,\"version\":\"1.0\",\"url\":\"https://x/dl\"}}") << 0;
        QTest::newRow("newer build") << QByteArray("{\"lingrove-windows\":{\"build\":23,\"version\":\"1.1\",\"url\":\"https://x/dl\"}}") << 23;
        QTest::newRow("no url") << QByteArray("{\"lingrove-windows\":{\"build\":30,\"version\":\"2.0\"}}") << 0;
        QTest::newRow("build as text") << QByteArray("{\"lingrove-windows\":{\"build\":\"30\",\"version\":\"2.0\",\"url\":\"u\"}}") << 0;
        QTest::newRow("other edition only") << QByteArray("{\"lingrove-mac\":{\"build\":30,\"version\":\"2.0\",\"url\":\"u\"}}") << 0;
        QTest::newRow("not json") << QByteArray("<html>") << 0;
    }

    // Every row, even the text build that readUpdateFeed rejects, must finish ok(). So a bad feed
    // only leaves updateAvailable empty.
    void updateFeed() {
        QFETCH(QByteArray, feed);
        QFETCH(int, build);
        ScriptedServer server;
        server.listen();
        // One reply is queued for the single request the check makes.
        server.enqueue(ScriptedReply::json(200, feed));
        Notifiers local;
        QNetworkAccessManager nam;
        QVERIFY(runTask(checkForUpdate(nam, server.baseUrl(), local)).ok());
        // The feed is fetched from /dl/latest.json under the given base URL.
        QCOMPARE(server.requests().first().path, QByteArray("/dl/latest.json"));
        QCOMPARE(local.updateAvailable().has_value(), build != 0);
        if (build) QCOMPARE(local.updateAvailable()->build, build);
    }

    // The server never replies. The 300 ms timeout passed below must end the check well inside 3
    // s, still ok() and without a notice.
    void updateCheckGivesUpQuietlyOnASilentService() {
        ScriptedServer server;
        server.listen();
        server.enqueue(ScriptedReply{.never = true});
        Notifiers local;
        QNetworkAccessManager nam;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runTask(checkForUpdate(nam, server.baseUrl(), local, std::chrono::milliseconds(300))).ok());
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(!local.updateAvailable());
    }

    // A build given as text throws std::runtime_error from readUpdateFeed, the error that
    // checkForUpdate absorbs in the "build as text" row.
    void textBuildIsAShapeError() {
        const auto feed = QJsonDocument::fromJson("{\"lingrove-windows\":{\"build\":\"30\",\"version\":\"2\",\"url\":\"u\"}}").object();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readUpdateFeed(feed));
    }
};

QTEST_MAIN(SyncTest)
#include "test_sync.moc"
