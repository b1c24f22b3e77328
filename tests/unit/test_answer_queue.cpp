// Answers: delivered when the service takes them, queued and replayed in order when it cannot.

#include "data/api/api.h"
#include "data/notifiers.h"
#include "data/store/answer_queue.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "support/await.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <QJsonDocument>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 1, 15), QTime(14, 7, 9, 123));
const QString kNowText = u"2026-01-15T14:07:09.123000"_s;

// Everything the queue needs, on a temporary directory, a scripted service and a fixed clock.
struct Fixture {
    explicit Fixture(std::optional<QString> baseUrl = std::nullopt) {
        server.listen();
        api = std::make_unique<Api>(ApiConfig{.baseUrl = baseUrl.value_or(server.baseUrl())}, *store.tokens);
        runTask(store.tokens->setDeviceToken(u"tok"_s));
        reopen();
    }
    // A fresh process on the same files.
    void reopen() {
        queue.reset();
        due.reset();
        decks = std::make_unique<DeckStore>(store.storage, *api, notifiers);
        due = std::make_unique<DueSchedule>(store.storage, *decks, clock);
        queue = std::make_unique<AnswerQueue>(store.storage, *api, *due, clock);
    }
    void writeQueue(const QList<PendingAnswer>& answers) {
        QByteArray text = "[";
        for (const PendingAnswer& a : answers)
            text += (text.size() > 1 ? "," : "") + a.toJsonText();
        store.writeFile("lg_queue.json", text + "]");
    }
    // The answers the service received, as "card_id@at" in arrival order.
    QStringList posted() const {
        QStringList out;
        for (const RecordedRequest& r : server.requests()) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            out.append(body.value("card_id").toString() + u'@' + body.value("at").toString());
        }
        return out;
    }

    QDateTime now = kNow;
    Clock clock = [this] { return now; };
    ScriptedServer server;
    TempStore store;
    Notifiers notifiers;
    std::unique_ptr<Api> api;
    std::unique_ptr<DeckStore> decks;
    std::unique_ptr<DueSchedule> due;
    std::unique_ptr<AnswerQueue> queue;
};

PendingAnswer answer(const QString& id, int grade = 3) {
    return {id, grade, u"quiz"_s, u"2026-01-11T08:00:00.000000"_s};
}

QString cardOf(const RecordedRequest& r) {
    return QJsonDocument::fromJson(r.body).object().value("card_id").toString();
}

QCoro::Task<int> flushTwice(AnswerQueue& queue) {
    // Both start before either finishes.
    QCoro::Task<int> first = queue.flushQueue();
    QCoro::Task<int> second = queue.flushQueue();
    const int a = co_await first;
    const int b = co_await second;
    co_return a + b;
}

} // namespace

class AnswerQueueTest : public QObject {
    Q_OBJECT

private slots:
    void goodAnswerOfflineIsScheduledADayAheadAndQueued() {
        Fixture f(deadAddress());
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 3, u"app"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, false);
        QCOMPARE(f.due->localDue().value(u"c1"_s), u"2026-01-16T14:07:09.123000"_s);
        const PendingAnswer queued{u"c1"_s, 3, u"app"_s, kNowText};
        QCOMPARE(f.queue->pendingAnswers(), QList<PendingAnswer>{queued});
        QCOMPARE(f.store.fileText("lg_queue.json"),
                 R"([{"card_id":"c1","grade":3,"exercise":"app","at":"2026-01-15T14:07:09.123000"}])");

        // Both survive a restart.
        f.reopen();
        QCOMPARE(f.queue->pendingAnswers(), QList<PendingAnswer>{queued});
        QCOMPARE(f.due->localDue().value(u"c1"_s), u"2026-01-16T14:07:09.123000"_s);
    }

    void serverErrorsAndQuotaQueueTheAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("quota") << 429;
        QTest::newRow("refused by the service") << 400;
    }
    void serverErrorsAndQuotaQueueTheAnswer() {
        QFETCH(int, status);
        Fixture f;
        f.server.setFallback(ScriptedReply::json(status, R"({"error":"quota"})"));
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 1, u"quiz"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, false);
        QCOMPARE(f.queue->pendingAnswers().size(), 1);
    }

    void acceptedAnswerCarriesItsTimeAndQueuesNothing() {
        Fixture f;
        f.server.setFallback(ScriptedReply::json(200, R"({"due":"2026-01-16T10:00:00"})"));
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 4, u"quiz"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, true);
        QCOMPARE(f.server.requestCount(), 1);
        const QJsonObject body = QJsonDocument::fromJson(f.server.requests()[0].body).object();
        QCOMPARE(body, (QJsonObject{{"card_id", "c1"}, {"grade", 4}, {"exercise", "quiz"}, {"at", kNowText}}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());
        QVERIFY2(!QFile::exists(f.store.path("lg_queue.json")), "an empty queue is never written");
        // The local schedule moves on even online (four days for "easy").
        QCOMPARE(f.due->localDue().value(u"c1"_s), u"2026-01-19T14:07:09.123000"_s);
    }

    void queuedAnswersGoFirstWithTheirOwnTimes() {
        Fixture f;
        f.writeQueue({answer("a"), answer("b")});
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        const auto out = runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s));
        QVERIFY(out.ok() && *out.value);
        QCOMPARE(f.posted(), (QStringList{u"a@2026-01-11T08:00:00.000000"_s, u"b@2026-01-11T08:00:00.000000"_s,
                                          u"c@"_s + kNowText}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());
        QCOMPARE(f.store.fileText("lg_queue.json"), "[]");
    }

    void rejectedSecondAnswerStopsTheFlushAndKeepsTheRestInOrder() {
        Fixture f;
        f.writeQueue({answer("a"), answer("b"), answer("c")});
        f.server.setHandler([](const RecordedRequest& r) {
            return cardOf(r) == u"b" ? ScriptedReply::json(400, R"({"error":"unknown card"})")
                                     : ScriptedReply::json(200, "{}");
        });
        const auto out = runTask(f.queue->flushQueue());
        QVERIFY(out.ok());
        QCOMPARE(*out.value, 1);
        QCOMPARE(f.queue->pendingAnswers(), (QList<PendingAnswer>{answer("b"), answer("c")}));
        QCOMPARE(f.server.requestCount(), 2); // "c" is not tried behind the refused "b"
        f.reopen();
        QCOMPARE(f.queue->pendingAnswers(), (QList<PendingAnswer>{answer("b"), answer("c")}));

        // The refused answer blocks the queue, but a new answer still goes straight through.
        const auto submitted = runTask(f.queue->submitAnswer(u"d"_s, 3, u"app"_s));
        QVERIFY(submitted.ok());
        QCOMPARE(*submitted.value, true);
        QCOMPARE(f.queue->pendingAnswers(), (QList<PendingAnswer>{answer("b"), answer("c")}));
    }

    void twoFlushesAtOnceDeliverEachAnswerOnce() {
        Fixture f;
        f.writeQueue({answer("a"), answer("b")});
        ScriptedReply slow = ScriptedReply::json(200, "{}");
        slow.delayMs = 100;
        f.server.setFallback(slow);
        const auto out = runTask(flushTwice(*f.queue));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, 2);
        QCOMPARE(f.posted(),
                 (QStringList{u"a@2026-01-11T08:00:00.000000"_s, u"b@2026-01-11T08:00:00.000000"_s}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());
    }

    void flushWaitsForTheRunningOneBeforePosting() {
        Fixture f;
        f.writeQueue({answer("a")});
        ScriptedReply slow = ScriptedReply::json(200, "{}");
        slow.delayMs = 200;
        f.server.setFallback(slow);
        QCoro::Task<int> running = f.queue->flushQueue();
        // An answer given meanwhile waits for the flush, so "a" still reaches the service first.
        const auto out = runTask(f.queue->submitAnswer(u"x"_s, 3, u"app"_s));
        QVERIFY(out.ok() && *out.value);
        QCOMPARE(runTask(std::move(running)).value, 1);
        QCOMPARE(f.posted(), (QStringList{u"a@2026-01-11T08:00:00.000000"_s, u"x@"_s + kNowText}));
    }

    void answerQueuedDuringAFlushIsDeliveredByIt() {
        Fixture f;
        QHash<QString, int> tries;
        f.server.setHandler([&tries](const RecordedRequest& r) {
            const QString card = cardOf(r);
            const int attempt = ++tries[card];
            ScriptedReply reply = ScriptedReply::json(attempt == 1 ? 503 : 200, "{}");
            if (card == u"x" && attempt == 1) reply.delayMs = 300; // fails while the flush runs
            if (card == u"y" && attempt == 1) reply.delayMs = 20;
            if (card == u"y" && attempt == 2) reply.delayMs = 600; // keeps the flush busy
            return reply;
        });
        QCoro::Task<bool> submittingX = f.queue->submitAnswer(u"x"_s, 3, u"app"_s);
        QCOMPARE(runTask(f.queue->submitAnswer(u"y"_s, 3, u"app"_s)).value, false);
        QCoro::Task<int> flushing = f.queue->flushQueue(); // takes "y" while "x" is still in flight
        QCOMPARE(runTask(std::move(submittingX)).value, false);
        const auto flushed = runTask(std::move(flushing));
        QVERIFY(flushed.ok());
        QCOMPARE(*flushed.value, 2);
        QVERIFY(f.queue->pendingAnswers().isEmpty());
        const QString x = u"x@"_s + kNowText, y = u"y@"_s + kNowText;
        QCOMPARE(f.posted(), (QStringList{x, y, y, x}));
    }

    void unlinkedDeviceRaisesAndLeavesTheQueueAlone_data() {
        QTest::addColumn<bool>("linked");
        QTest::newRow("service answers 401") << true;
        QTest::newRow("no token at all") << false;
    }
    void unlinkedDeviceRaisesAndLeavesTheQueueAlone() {
        QFETCH(bool, linked);
        Fixture f;
        if (!linked)
            QVERIFY(runTask(f.store.tokens->clearDeviceToken()).ok());
        f.writeQueue({answer("a")});
        const QByteArray before = f.store.fileText("lg_queue.json");
        f.server.setFallback(ScriptedReply::json(401, R"({"error":"unknown device"})"));
        const auto out = runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s));
        const auto error = out.errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 401);
        QCOMPARE(f.queue->pendingAnswers(), QList<PendingAnswer>{answer("a")});
        QCOMPARE(f.store.fileText("lg_queue.json"), before);
        // The local schedule moved on regardless.
        QCOMPARE(f.due->localDue().value(u"c"_s), u"2026-01-16T14:07:09.123000"_s);
    }

    void emptyQueueFlushesNothingAndWritesNothing() {
        Fixture f;
        const auto out = runTask(f.queue->flushQueue());
        QVERIFY(out.ok());
        QCOMPARE(*out.value, 0);
        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(!QFile::exists(f.store.path("lg_queue.json")));
    }

    void damagedQueueFileReadsAsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("[{\"card_id\":");
        QTest::newRow("an object") << QByteArray(R"({"card_id":"a"})");
        QTest::newRow("empty file") << QByteArray();
    }
    void damagedQueueFileReadsAsEmpty() {
        QFETCH(QByteArray, content);
        Fixture f;
        f.store.writeFile("lg_queue.json", content);
        QVERIFY(f.queue->pendingAnswers().isEmpty());
    }

    void oldQueueEntriesTakeDefaultsAndGoOutWithoutATime() {
        Fixture f;
        f.store.writeFile("lg_queue.json", R"([{"card_id":"a"},7,{"grade":2},{"card_id":"b","grade":1,"at":"x"}])");
        QCOMPARE(f.queue->pendingAnswers(),
                 (QList<PendingAnswer>{{u"a"_s, 3, u"app"_s, QString()}, {u"b"_s, 1, u"app"_s, u"x"_s}}));
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        QCOMPARE(runTask(f.queue->flushQueue()).value, 2);
        const QJsonObject first = QJsonDocument::fromJson(f.server.requests()[0].body).object();
        QCOMPARE(first, (QJsonObject{{"card_id", "a"}, {"grade", 3}, {"exercise", "app"}}));
    }
};

QTEST_GUILESS_MAIN(AnswerQueueTest)
#include "test_answer_queue.moc"
