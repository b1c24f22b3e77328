// Answers: written to the queue file before they are posted, delivered in order, replayed after a
// failure, set aside when refused for good or given under another device link.

#include "data/api/api.h"
#include "data/notifiers.h"
#include "data/store/answer_queue.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "support/await.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// The fixed clock time has 123 ms. kNowText is its local form with six fractional digits, and kOld
// is the earlier time carried by answers already in the queue file.
const QDateTime kNow(QDate(2026, 1, 15), QTime(14, 7, 9, 123));
const QString kNowText = u"2026-01-15T14:07:09.123000"_s;
const QString kOld = u"2026-01-11T08:00:00.000000"_s;

// Everything the queue needs, on a temporary directory, a scripted service and a fixed clock.
struct Fixture {
    // base replaces the scripted server's URL; deadAddress() is passed for tests that must stay
    // offline. The token "tok" is stored before reopen builds the services, so the first queue
    // already sees it.
    explicit Fixture(std::optional<QString> baseUrl = std::nullopt) : base(baseUrl) {
        server.listen();
        runTask(store.tokens->setDeviceToken(u"tok"_s));
        reopen();
    }
    // A fresh process on the same files (and the same keychain).
    void reopen() {
        queue.reset();
        due.reset();
        decks.reset();
        api.reset();
        store.tokens = std::make_unique<TokenStore>(store.storage, store.secure);
        // Without an explicit base the scripted server is the service.
        api = std::make_unique<Api>(ApiConfig{.baseUrl = base.value_or(server.baseUrl())}, *store.tokens);
        decks = std::make_unique<DeckStore>(store.storage, *api, notifiers);
        due = std::make_unique<DueSchedule>(store.storage, *decks, clock);
        queue = std::make_unique<AnswerQueue>(store.storage, *api, *store.tokens, *due, clock);
    }
    void writeQueue(const QList<PendingAnswer>& answers) const;
    // The answers the service received, as "card_id@at" in arrival order.
    QStringList posted() const {
        QStringList out;
        for (const RecordedRequest& r : server.requests()) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            out.append(body.value("card_id").toString() + u'@' + body.value("at").toString());
        }
        return out;
    }
    QStringList pendingCards() const {
        QStringList out;
        for (const PendingAnswer& a : queue->pendingAnswers())
            out.append(a.cardId);
        return out;
    }

    std::optional<QString> base;
    QDateTime now = kNow;
    // The clock reads now on every call, so a test can move time by assigning f.now.
    Clock clock = [this] { return now; };
    ScriptedServer server;
    TempStore store;
    Notifiers notifiers;
    // Declared after server, store and notifiers, these are destroyed before the objects they
    // reference.
    std::unique_ptr<Api> api;
    std::unique_ptr<DeckStore> decks;
    std::unique_ptr<DueSchedule> due;
    std::unique_ptr<AnswerQueue> queue;
};

// Queued answers carry this account tag, derived from the token, instead of the token itself.
const QString kTok = AnswerQueue::accountOf(u"tok"_s);

QByteArray queueText(const QList<PendingAnswer>& answers);

// Writes the queue file directly, as an earlier run would have left it.
void Fixture::writeQueue(const QList<PendingAnswer>& answers) const {
    store.writeFile("lg_queue.json", queueText(answers));
}

// An answer from an older queue file, without its device link.
PendingAnswer answer(const QString& id, const QString& account = {}) {
    return {id, 3, u"quiz"_s, kOld, account};
}

// Serialises each answer with toJsonText into one array text, the exact bytes the queue writes, so
// files compare byte for byte.
QByteArray queueText(const QList<PendingAnswer>& answers) {
    QList<QByteArray> texts;
    for (const PendingAnswer& a : answers)
        texts.append(a.toJsonText());
    return jsonArrayText(texts);
}

QString cardOf(const RecordedRequest& r) {
    return QJsonDocument::fromJson(r.body).object().value("card_id").toString();
}

// Returns the sum of both flushes' delivered counts. twoFlushesAtOnce expects 2 for two queued
// answers, so an answer delivered twice would show.
QCoro::Task<int> flushTwice(AnswerQueue& queue) {
    // Both start before either finishes.
    QCoro::Task<int> first = queue.flushQueue();
    QCoro::Task<int> second = queue.flushQueue();
    const int a = co_await first;
    const int b = co_await second;
    co_return a + b;
}

// Three answers given one after another without waiting for the first to be delivered.
QCoro::Task<QList<bool>> answerThree(AnswerQueue& queue) {
    // The three submits start before any is awaited, so their results come back in the order they
    // were given.
    QCoro::Task<bool> x = queue.submitAnswer(u"x"_s, 3, u"app"_s);
    QCoro::Task<bool> y = queue.submitAnswer(u"y"_s, 3, u"app"_s);
    QCoro::Task<bool> z = queue.submitAnswer(u"z"_s, 3, u"app"_s);
    QList<bool> out;
    out.append(co_await x);
    out.append(co_await y);
    out.append(co_await z);
    co_return out;
}

} // namespace

class AnswerQueueTest : public QObject {
    Q_OBJECT

private slots:
    void goodAnswerOfflineIsScheduledADayAheadAndQueued() {
        // With no service reachable, a grade 3 answer is due one day after kNow at the same time
        // of day and waits in the queue.
        Fixture f(deadAddress());
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 3, u"app"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, false);
        QCOMPARE(f.due->localDue().value(u"c1"_s), u"2026-01-16T14:07:09.123000"_s);
        const PendingAnswer queued{u"c1"_s, 3, u"app"_s, kNowText, kTok};
        QCOMPARE(f.queue->pendingAnswers(), QList<PendingAnswer>{queued});
        QCOMPARE(f.store.fileText("lg_queue.json"), queueText({queued}));
        // The file holds the account tag kTok, never the raw token.
        QVERIFY2(!f.store.fileText("lg_queue.json").contains("\"tok\""), "the token itself is never in the queue");

        // Both survive a restart.
        f.reopen();
        QCOMPARE(f.queue->pendingAnswers(), QList<PendingAnswer>{queued});
        QCOMPARE(f.due->localDue().value(u"c1"_s), u"2026-01-16T14:07:09.123000"_s);
    }

    void answerIsOnDiskBeforeItIsPosted() {
        Fixture f;
        QByteArray queueWhilePosting;
        // The handler copies the queue file at the moment the post arrives, proving the answer was
        // written before it was sent.
        f.server.setHandler([&f, &queueWhilePosting](const RecordedRequest&) {
            queueWhilePosting = f.store.fileText("lg_queue.json");
            return ScriptedReply::json(200, R"({"due":"2026-01-16T10:00:00"})");
        });
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 4, u"quiz"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, true);
        QCOMPARE(queueWhilePosting, queueText({{u"c1"_s, 4, u"quiz"_s, kNowText, kTok}}));
        const QJsonObject body = QJsonDocument::fromJson(f.server.requests()[0].body).object();
        // The posted body has exactly these four fields; the account tag is not sent.
        QCOMPARE(body, (QJsonObject{{"card_id", "c1"}, {"grade", 4}, {"exercise", "quiz"}, {"at", kNowText}}));
        // Taken out once the service has it.
        QCOMPARE(f.store.fileText("lg_queue.json"), "[]");
    }

    // Once the service has an answer, its due time is the card's local one too: a first correct
    // answer comes back after the service's ten-minute learning step, not the offline guess of a day.
    void theServicesDueTimeReplacesTheLocalGuess_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("due");
        // The UTC and +01:00 forms of the same instant must both turn into this local text, ten
        // minutes after kNow.
        const QString tenMinutes = isoLocalTime(kNow.addSecs(600));
        QTest::newRow("learning step, UTC")
            << ("{\"due\":\"" + kNow.addSecs(600).toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\"}")
            << tenMinutes;
        QTest::newRow("with an offset")
            << ("{\"due\":\"" + kNow.addSecs(600).toOffsetFromUtc(3600).toString(Qt::ISODateWithMs).toUtf8() + "\"}")
            << tenMinutes;
        // Without a due time in the reply the local guess stands (a day for "good").
        QTest::newRow("no due") << QByteArray("{}") << u"2026-01-16T14:07:09.123000"_s;
        // A due time that does not parse leaves the local one-day guess in place, as a missing one
        // does.
        QTest::newRow("unreadable due") << QByteArray("{\"due\":\"soon\"}") << u"2026-01-16T14:07:09.123000"_s;
    }
    void theServicesDueTimeReplacesTheLocalGuess() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, due);
        Fixture f;
        f.server.setFallback(ScriptedReply::json(200, reply));
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 3, u"app"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, true);
        QCOMPARE(f.due->localDue().value(u"c1"_s), due);
        // Reopening shows the service's due time was saved, not just held in memory.
        f.reopen();
        QCOMPARE(f.due->localDue().value(u"c1"_s), due);
    }

    void passingFailuresKeepTheAnswerQueued_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"error":"database down"})");
        QTest::newRow("quota") << 429 << QByteArray(R"({"error":"quota"})");
        QTest::newRow("request time-out") << 408 << QByteArray(R"({"error":"too slow"})");
        // A 404 with an HTML body counts as passing, unlike the service's own JSON 404, which
        // refusedAnswerIsSetAside treats as final.
        QTest::newRow("a proxy's page, not the service") << 404 << QByteArray("<html>not here</html>");
    }
    void passingFailuresKeepTheAnswerQueued() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.writeQueue({answer("a")});
        f.server.setFallback(ScriptedReply::json(status, body));
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 1, u"quiz"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, false);
        QCOMPARE(f.pendingCards(), (QStringList{"a", "c1"}));
        // "a" is posted first and fails, so "c1" is never tried and both stay queued in order.
        QCOMPARE(f.server.requestCount(), 1); // nothing is tried behind a failure that may pass
        QVERIFY(f.queue->setAsideAnswers().isEmpty());
    }

    void redirectedPostIsNotDelivered_data() {
        QTest::addColumn<int>("status");
        for (int status : {301, 302, 303, 307, 308})
            QTest::addRow("%d", status) << status;
    }
    void redirectedPostIsNotDelivered() {
        // Qt would re-send the POST as a GET and take the GET's 200 for the answer's.
        QFETCH(int, status);
        Fixture f;
        f.server.setHandler([status](const RecordedRequest& r) {
            // Only the answer post is redirected; any other path gets 200.
            if (r.path == "/api/answer") return ScriptedReply{status, {{"Location", "/elsewhere"}}, {}};
            return ScriptedReply::json(200, "{}");
        });
        const auto out = runTask(f.queue->submitAnswer(u"c1"_s, 3, u"app"_s));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, false);
        QCOMPARE(f.pendingCards(), QStringList{"c1"});
        QCOMPARE(f.server.requestCount(), 1);
        // The single request is the POST itself; no GET followed the redirect.
        QCOMPARE(f.server.requests()[0].method, QByteArray("POST"));
    }

    void queuedAnswersGoFirstWithTheirOwnTimes() {
        Fixture f;
        f.writeQueue({answer("a"), answer("b")});
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        const auto out = runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s));
        QVERIFY(out.ok() && *out.value);
        // Queued answers go out first in file order with their own times, then the new one with
        // kNowText.
        QCOMPARE(f.posted(), (QStringList{u"a@"_s + kOld, u"b@"_s + kOld, u"c@"_s + kNowText}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());
        QCOMPARE(f.store.fileText("lg_queue.json"), "[]");
    }

    void refusedAnswerIsSetAsideAndTheRestGoOn_data() {
        QTest::addColumn<int>("status");
        for (int status : {400, 404, 409, 422})
            QTest::addRow("%d", status) << status;
    }
    void refusedAnswerIsSetAsideAndTheRestGoOn() {
        QFETCH(int, status);
        Fixture f;
        f.writeQueue({answer("a"), answer("b"), answer("c")});
        f.server.setHandler([status](const RecordedRequest& r) {
            // Only "b" is refused, so the flush reports 2 delivered while all three were posted.
            return cardOf(r) == u"b" ? ScriptedReply::json(status, R"({"error":"unknown card: b"})")
                                     : ScriptedReply::json(200, "{}");
        });
        const auto out = runTask(f.queue->flushQueue());
        QVERIFY(out.ok());
        QCOMPARE(*out.value, 2);
        QCOMPARE(f.posted(), (QStringList{u"a@"_s + kOld, u"b@"_s + kOld, u"c@"_s + kOld}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());

        // Kept, with why, across a restart; a later flush leaves it alone.
        f.reopen();
        const QList<SetAsideAnswer> aside = f.queue->setAsideAnswers();
        QCOMPARE(aside.size(), 1);
        // The answer from the old file had no account; once set aside it carries the current
        // link's tag kTok. The reason is the service's message with a capital first letter, and
        // when is the clock time.
        QCOMPARE(aside[0].answer, answer("b", kTok));
        QCOMPARE(aside[0].status, status);
        QCOMPARE(aside[0].reason, u"Unknown card: b"_s);
        QCOMPARE(aside[0].when, kNowText);
        // A set-aside answer is not retried: the flush posts nothing and the count stays at 3.
        QCOMPARE(runTask(f.queue->flushQueue()).value, 0);
        QCOMPARE(f.server.requestCount(), 3);

        // An answer refused as it is given says so, and does not stay in the queue.
        const auto refused = runTask(f.queue->answer(u"b"_s, 3, u"app"_s));
        QVERIFY(refused.ok());
        QCOMPARE(refused.value->outcome, AnswerQueue::Outcome::setAside);
        QCOMPARE(refused.value->reason, u"Unknown card: b"_s);
        QCOMPARE(f.queue->setAsideAnswers().size(), 2);
        QVERIFY(f.queue->pendingAnswers().isEmpty());
    }

    // Answers tagged with an earlier link's account are set aside without being posted, with
    // status 0 and a reason. The untagged "legacy" answer and "ours" are delivered.
    void answersOfAnotherDeviceLinkAreSetAsideNotCredited() {
        Fixture f;
        const QString old = AnswerQueue::accountOf(u"earlier-token"_s);
        // Answers of an earlier link, one from before answers carried their link, and one of ours.
        f.writeQueue({answer("x", old), answer("legacy"), answer("y", old), answer("ours", kTok)});
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        const auto report = runTask(f.queue->flush());
        QVERIFY(report.ok());
        QCOMPARE(report.value->delivered, 2);
        QCOMPARE(report.value->setAside, 2);
        QCOMPARE(report.value->waiting, 0);
        QCOMPARE(f.posted(), (QStringList{u"legacy@"_s + kOld, u"ours@"_s + kOld}));
        QStringList aside;
        for (const SetAsideAnswer& a : f.queue->setAsideAnswers()) {
            aside.append(a.answer.cardId);
            QCOMPARE(a.answer.account, old);
            QCOMPARE(a.status, 0);
            QVERIFY(!a.reason.isEmpty());
        }
        QCOMPARE(aside, (QStringList{"x", "y"}));
    }

    void twoFlushesAtOnceDeliverEachAnswerOnce() {
        Fixture f;
        f.writeQueue({answer("a"), answer("b")});
        // Each reply takes 100 ms, so the second flush starts while the first is still posting
        // "a".
        ScriptedReply slow = ScriptedReply::json(200, "{}");
        slow.delayMs = 100;
        f.server.setFallback(slow);
        const auto out = runTask(flushTwice(*f.queue));
        QVERIFY(out.ok());
        QCOMPARE(*out.value, 2);
        QCOMPARE(f.posted(), (QStringList{u"a@"_s + kOld, u"b@"_s + kOld}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());
    }

    void answersGivenDuringASlowFlushGoOutInOrder() {
        Fixture f;
        f.writeQueue({answer("a")});
        // Each post takes 150 ms, so the three answers below are given while "a" is still in
        // flight.
        ScriptedReply slow = ScriptedReply::json(200, "{}");
        slow.delayMs = 150;
        f.server.setFallback(slow);
        QCoro::Task<int> running = f.queue->flushQueue();
        // Each answer is on disk at once, behind "a", and each learns that it was delivered.
        const auto given = runTask(answerThree(*f.queue));
        QVERIFY(given.ok());
        QCOMPARE(*given.value, (QList<bool>{true, true, true}));
        // The flush started first also finishes ok.
        QVERIFY(runTask(std::move(running)).ok());
        QCOMPARE(f.posted(), (QStringList{u"a@"_s + kOld, u"x@"_s + kNowText, u"y@"_s + kNowText,
                                          u"z@"_s + kNowText}));
        QVERIFY(f.queue->pendingAnswers().isEmpty());
    }

    void sameCardTwiceInOneMomentKeepsBothAnswers() {
        // The service recognises a replay by card and "at": two real answers must never share one.
        Fixture f(deadAddress());
        QCOMPARE(runTask(f.queue->submitAnswer(u"c"_s, 1, u"app"_s)).value, false);
        QCOMPARE(runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s)).value, false);
        f.reopen(); // and across processes, from what is queued
        QCOMPARE(runTask(f.queue->submitAnswer(u"c"_s, 4, u"app"_s)).value, false);
        QStringList ats;
        for (const PendingAnswer& a : f.queue->pendingAnswers())
            ats.append(a.at);
        // Each later answer for the same card in the same clock moment moves "at" on by one
        // microsecond. After reopen, the count continues from what is queued, giving .123002.
        QCOMPARE(ats, (QStringList{kNowText, u"2026-01-15T14:07:09.123001"_s, u"2026-01-15T14:07:09.123002"_s}));
    }

    void twoProcessesOnOneDirectoryKeepEachOthersAnswers() {
        // The window and lingrove-cli: each queue changes what is on disk, never its own old copy.
        Fixture f(deadAddress());
        // A second queue over the same storage, tokens and clock stands in for another process.
        DeckStore decks(f.store.storage, *f.api, f.notifiers);
        DueSchedule due(f.store.storage, decks, f.clock);
        AnswerQueue other(f.store.storage, *f.api, *f.store.tokens, due, f.clock);
        QCOMPARE(runTask(f.queue->submitAnswer(u"a"_s, 3, u"app"_s)).value, false);
        QCOMPARE(runTask(other.submitAnswer(u"b"_s, 3, u"app"_s)).value, false);
        QCOMPARE(runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s)).value, false);
        // Each submit works from the file on disk, so none overwrites an answer the other queue
        // added.
        QCOMPARE(f.pendingCards(), (QStringList{"a", "b", "c"}));
        QCOMPARE(other.pendingAnswers(), f.queue->pendingAnswers());
    }

    void unlinkedDevice_data() {
        QTest::addColumn<bool>("linked");
        // "linked" keeps the token and has the service answer 401; the other row clears the token
        // first.
        QTest::newRow("service answers 401") << true;
        QTest::newRow("no token at all") << false;
    }
    void unlinkedDevice() {
        QFETCH(bool, linked);
        Fixture f;
        if (!linked)
            QVERIFY(runTask(f.store.tokens->clearDeviceToken()).ok());
        f.writeQueue({answer("a")});
        f.server.setFallback(ScriptedReply::json(401, R"({"error":"unknown device"})"));
        const auto out = runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s));
        // Both rows fail with an ApiException whose status is 401, including the one that never
        // reached the service.
        const auto error = out.errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 401);
        // With a token the answer has an account to wait for; without one there is none to give it.
        QCOMPARE(f.pendingCards(), (linked ? QStringList{"a", "c"} : QStringList{"a"}));
        QVERIFY(f.queue->setAsideAnswers().isEmpty());
        QCOMPARE(f.server.requestCount(), linked ? 1 : 0);
        // The local schedule moved on regardless.
        QCOMPARE(f.due->localDue().value(u"c"_s), u"2026-01-16T14:07:09.123000"_s);
    }

    void slowKeychainQueuesTheAnswerUntilTheTokenIsRead() {
        Fixture f;
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        // With slow keychain reads the token is not known yet, so the answer is queued with an
        // empty account and nothing is posted.
        f.store.secure.slowReads = true;
        f.reopen();
        const auto out = runTask(f.queue->answer(u"c"_s, 3, u"app"_s));
        QVERIFY(out.ok());
        QCOMPARE(out.value->outcome, AnswerQueue::Outcome::queued);
        QCOMPARE(f.server.requestCount(), 0);
        QCOMPARE(f.queue->pendingAnswers(), (QList<PendingAnswer>{{u"c"_s, 3, u"app"_s, kNowText, QString()}}));

        f.store.secure.slowReads = false;
        // Once the token can be read, the untagged answer is delivered under the current link
        // instead of being set aside.
        QCOMPARE(runTask(f.queue->flushQueue()).value, 1);
        QCOMPARE(f.posted(), QStringList{u"c@"_s + kNowText});
        QVERIFY(f.queue->setAsideAnswers().isEmpty());
    }

    void unwritableQueueKeepsTheAnswerAndSavesItOnQuit() {
        Fixture f(deadAddress());
        // A directory where the file should be: every write of the queue fails.
        QVERIFY(QDir(f.store.dir.path()).mkpath("lg_queue.json/blocked"));
        const auto out = runTask(f.queue->answer(u"c"_s, 3, u"app"_s));
        QVERIFY(out.ok());
        QCOMPARE(out.value->outcome, AnswerQueue::Outcome::queued);
        // saved reports the failed write; the answer is still held in memory.
        QCOMPARE(out.value->saved, false);
        QCOMPARE(f.pendingCards(), QStringList{"c"});

        QVERIFY(QDir(f.store.path("lg_queue.json")).removeRecursively());
        // Emitting aboutToQuit directly makes the queue write what it holds now that the path is
        // free again.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(f.store.fileText("lg_queue.json"), queueText({{u"c"_s, 3, u"app"_s, kNowText, kTok}}));
    }

    void emptyQueueFlushesNothingAndWritesNothing() {
        Fixture f;
        // An empty queue posts nothing and does not create the queue file.
        const auto out = runTask(f.queue->flushQueue());
        QVERIFY(out.ok());
        QCOMPARE(*out.value, 0);
        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(!QFile::exists(f.store.path("lg_queue.json")));
    }

    void damagedQueueFileReadsAsEmptyAndIsKept_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("[{\"card_id\":");
        QTest::newRow("an object") << QByteArray(R"({"card_id":"a"})");
        QTest::newRow("empty file") << QByteArray();
    }
    void damagedQueueFileReadsAsEmptyAndIsKept() {
        QFETCH(QByteArray, content);
        Fixture f(deadAddress());
        f.store.writeFile("lg_queue.json", content);
        QVERIFY(f.queue->pendingAnswers().isEmpty());
        QCOMPARE(runTask(f.queue->submitAnswer(u"c"_s, 3, u"app"_s)).value, false);
        QCOMPARE(f.pendingCards(), QStringList{"c"});
        // Non-empty damaged content is kept byte for byte in a lg_queue.damaged-*.json file; an
        // empty file leaves nothing to keep.
        const QStringList kept = QDir(f.store.dir.path()).entryList({"lg_queue.damaged-*.json"});
        QCOMPARE(kept.size(), content.isEmpty() ? 0 : 1);
        if (!kept.isEmpty())
            QCOMPARE(f.store.fileText(kept[0]), content);
    }

    void oldQueueEntriesTakeDefaultsAndGoOutWithoutATime() {
        Fixture f;
        // Entries that are not objects, or that lack card_id, are dropped. Missing fields default
        // to grade 3 and exercise "app", and an unreadable "at" such as "x" is kept as it stands.
        f.store.writeFile("lg_queue.json", R"([{"card_id":"a"},7,{"grade":2},{"card_id":"b","grade":1,"at":"x"}])");
        QCOMPARE(f.queue->pendingAnswers(),
                 (QList<PendingAnswer>{{u"a"_s, 3, u"app"_s, QString()}, {u"b"_s, 1, u"app"_s, u"x"_s}}));
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        QCOMPARE(runTask(f.queue->flushQueue()).value, 2);
        const QJsonObject first = QJsonDocument::fromJson(f.server.requests()[0].body).object();
        // An answer without a time is posted without an "at" field.
        QCOMPARE(first, (QJsonObject{{"card_id", "a"}, {"grade", 3}, {"exercise", "app"}}));
    }
};

// A QCoreApplication without a GUI is enough; unwritableQueueKeepsTheAnswer emits aboutToQuit on
// this instance.
QTEST_GUILESS_MAIN(AnswerQueueTest)
#include "test_answer_queue.moc"
