// The scripted server and runTask are what every transport test stands on:
// if they misreport a request or bend a reply, those tests prove nothing.

#include "support/await.h"
#include "support/scripted_server.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using lg::test::RecordedRequest;
using lg::test::ScriptedReply;
using lg::test::ScriptedServer;

namespace {

bool waitFinished(QNetworkReply* reply, int timeoutMs = 10000) {
    if (reply->isFinished()) return true;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->isFinished();
}

int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Bytes that differ by position, so a dropped or repeated piece shows up.
QByteArray patterned(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 4099) & 0xff);
    return data;
}

struct CodedError : std::runtime_error {
    CodedError(int c) : std::runtime_error("coded"), code(c) {}
    int code;
};

QCoro::Task<QByteArray> fetchBody(QNetworkAccessManager* nam, QUrl url) {
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        nam->get(QNetworkRequest(url)), [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError) throw CodedError(statusOf(reply.get()));
    co_return reply->readAll();
}

QCoro::Task<int> immediately(int v) {
    co_return v;
}

QCoro::Task<void> throwAfterTick(int code) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    throw CodedError(code);
}

class Gate : public QObject {
    Q_OBJECT
  signals:
    void opened();
};

QCoro::Task<int> untilOpened(Gate* gate, std::shared_ptr<bool> resumed) {
    co_await qCoro(gate, &Gate::opened);
    *resumed = true;
    co_return 1;
}

} // namespace

class TestScriptedServer : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QNetworkAccessManager> nam;

    QUrl url(const QString& path) const { return QUrl(server->baseUrl() + path); }

    QNetworkReply* get(const QString& path) { return nam->get(QNetworkRequest(url(path))); }

  private slots:
    void init() {
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        nam = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup() {
        nam.reset();
        server.reset();
    }

    void recordsEachRequest_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("get with query") << QByteArray("GET") << "/api/next?course=pt&limit=5" << QByteArray();
        QTest::newRow("post json") << QByteArray("POST") << "/api/answer"
                                   << QByteArray(R"({"card":"c1","grade":3})");
        // A body holding the head terminator and NULs must not be cut at either.
        static const char binary[] = "--b\r\n\r\nx\0y\r\n\r\n--b--";
        QTest::newRow("post binary") << QByteArray("POST") << "/api/photo"
                                     << QByteArray(binary, sizeof binary - 1);
        QTest::newRow("delete") << QByteArray("DELETE") << "/api/deck/42" << QByteArray();
    }

    void recordsEachRequest() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        server->enqueue(ScriptedReply::json(201, R"({"ok":true})"));

        QNetworkRequest request(url(path));
        request.setRawHeader("Authorization", "Bearer tok-1");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(nam->sendCustomRequest(request, method, body));
        QVERIFY(waitFinished(reply.get()));

        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(statusOf(reply.get()), 201);
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("application/json"));
        QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));

        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest got = server->requests().first();
        QCOMPARE(got.method, method);
        QCOMPARE(got.path, path.toUtf8());
        QCOMPARE(got.body, body);
        QCOMPARE(got.header("AUTHORIZATION"), QByteArray("Bearer tok-1"));
        QVERIFY(got.headers.contains("authorization"));
        QCOMPARE(got.header("X-Absent"), QByteArray());
    }

    void answersQueueInOrderThenFallbackAndHandler() {
        server->enqueue(ScriptedReply::json(200, "\"a\""));
        server->enqueue(ScriptedReply::json(500, "\"b\""));
        ScriptedReply custom{429, {{"Retry-After", "7"}}, "slow down"};
        server->enqueue(custom);

        const QList<QPair<int, QByteArray>> expected{
            {200, "\"a\""}, {500, "\"b\""}, {429, "slow down"}, {404, R"({"error":"no script"})"}};
        for (const auto& [status, body] : expected) {
            std::unique_ptr<QNetworkReply> reply(get("/x"));
            QVERIFY(waitFinished(reply.get()));
            QCOMPARE(statusOf(reply.get()), status);
            QCOMPARE(reply->readAll(), body);
            if (status == 429) QCOMPARE(reply->rawHeader("retry-after"), QByteArray("7"));
        }

        // A handler takes precedence over anything still queued.
        server->enqueue(ScriptedReply::json(200, "\"queued\""));
        server->setHandler([](const RecordedRequest& r) { return ScriptedReply::json(200, r.path); });
        std::unique_ptr<QNetworkReply> reply(get("/echo?q=1"));
        QVERIFY(waitFinished(reply.get()));
        QCOMPARE(reply->readAll(), QByteArray("/echo?q=1"));
        QCOMPARE(server->requestCount(), 5);
    }

    // Bodies split across segments and pipelined requests on one keep-alive
    // connection, answered in order even when the first answer is delayed.
    void rawSocketSplitBodyAndPipelining() {
        ScriptedReply slow = ScriptedReply::json(200, "first");
        slow.delayMs = 300;
        server->enqueue(slow);
        server->enqueue(ScriptedReply::json(200, "second"));

        QTcpSocket socket;
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(2000));

        socket.write("POST /one HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n01234");
        QVERIFY(!server->waitForRequests(1, 100)); // half a body is not a request yet
        socket.write("56789GET /two HTTP/1.1\r\nho");
        QVERIFY(server->waitForRequests(1, 2000));
        // The second request lands while the first answer is still held back.
        socket.write("st: x\r\n\r\n");
        QVERIFY(server->waitForRequests(2, 2000));
        QCOMPARE(server->requests()[0].body, QByteArray("0123456789"));
        QCOMPARE(server->requests()[1].path, QByteArray("/two"));

        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("second"), 3000);
        QCOMPARE(received.count("HTTP/1.1 200"), 2);
        QVERIFY(received.indexOf("first") < received.indexOf("second"));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }

    void delaysWithoutBlocking() {
        ScriptedReply slow = ScriptedReply::json(200, "late");
        slow.delayMs = 500;
        server->enqueue(slow);
        server->enqueue(ScriptedReply::json(200, "early"));

        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QNetworkReply> late(get("/late"));
        QVERIFY(server->waitForRequests(1, 2000));
        std::unique_ptr<QNetworkReply> early(get("/early")); // a second connection
        QVERIFY(waitFinished(early.get()));
        QVERIFY(!late->isFinished());
        QVERIFY(waitFinished(late.get()));
        QVERIFY(clock.elapsed() >= 490);
        QCOMPARE(late->readAll(), QByteArray("late"));
    }

    // `never` and client aborts: the client gives up, the server carries on.
    void survivesClientsGivingUp() {
        ScriptedReply silent;
        silent.never = true;
        server->enqueue(silent);
        ScriptedReply slow = ScriptedReply::json(200, "unwanted");
        slow.delayMs = 100;
        server->enqueue(slow);

        QNetworkRequest request(url("/silent"));
        request.setTransferTimeout(200);
        std::unique_ptr<QNetworkReply> timedOut(nam->get(request));
        QVERIFY(waitFinished(timedOut.get(), 3000));
        QVERIFY(timedOut->error() != QNetworkReply::NoError);

        std::unique_ptr<QNetworkReply> aborted(get("/aborted"));
        QVERIFY(server->waitForRequests(2, 2000));
        aborted->abort();
        QTest::qWait(200); // the delayed answer falls due with its client gone

        server->enqueue(ScriptedReply::json(200, "still here"));
        std::unique_ptr<QNetworkReply> after(get("/after"));
        QVERIFY(waitFinished(after.get()));
        QCOMPARE(after->readAll(), QByteArray("still here"));
    }

    void brokenFraming_data() {
        QTest::addColumn<bool>("closeMidBody");
        QTest::addColumn<bool>("expectError");
        QTest::newRow("close mid body") << true << true;
        QTest::newRow("no content-length") << false << false;
    }

    void brokenFraming() {
        QFETCH(bool, closeMidBody);
        QFETCH(bool, expectError);
        const QByteArray body = patterned(64 * 1024);
        ScriptedReply reply = ScriptedReply::json(200, body);
        reply.closeMidBody = closeMidBody;
        reply.noContentLength = !closeMidBody;
        server->enqueue(reply);

        std::unique_ptr<QNetworkReply> r(get("/framed"));
        QVERIFY(waitFinished(r.get()));
        QCOMPARE(r->error() != QNetworkReply::NoError, expectError);
        if (!expectError) {
            QVERIFY(!r->hasRawHeader("Content-Length"));
            QCOMPARE(r->readAll(), body);
        }
    }

    void streamsLargeBodiesBothWays() {
        const QByteArray big = patterned(40 * 1024 * 1024);
        server->enqueue(ScriptedReply{200, {}, big});
        std::unique_ptr<QNetworkReply> down(get("/pack"));
        QVERIFY(waitFinished(down.get(), 60000));
        QCOMPARE(down->error(), QNetworkReply::NoError);
        const QByteArray got = down->readAll();
        QCOMPARE(got.size(), big.size());
        QVERIFY(got == big);

        const QByteArray upload = patterned(8 * 1024 * 1024 + 3);
        QNetworkRequest post(url("/photo"));
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        std::unique_ptr<QNetworkReply> up(nam->post(post, upload));
        QVERIFY(waitFinished(up.get(), 60000));
        QCOMPARE(server->requestCount(), 2);
        QVERIFY(server->requests()[1].body == upload);
    }

    void runTaskReturnsValues() {
        server->enqueue(ScriptedReply::json(200, "body"));
        const auto fetched = lg::test::runTask(fetchBody(nam.get(), url("/a")));
        QVERIFY(fetched.ok());
        QCOMPARE(*fetched.value, QByteArray("body"));

        const auto ready = lg::test::runTask(immediately(7));
        QVERIFY(ready.ok());
        QCOMPARE(*ready.value, 7);
    }

    void runTaskCapturesExceptions() {
        const auto failed = lg::test::runTask(fetchBody(nam.get(), url("/unscripted")));
        QVERIFY(!failed.ok());
        QVERIFY(!failed.timedOut);
        QVERIFY(!failed.value);
        QCOMPARE(failed.errorAs<CodedError>()->code, 404);
        QVERIFY(failed.errorAs<std::exception>()); // caught through its base
        QVERIFY(!failed.errorAs<std::logic_error>());

        const auto voidFailed = lg::test::runTask(throwAfterTick(3));
        QVERIFY(!voidFailed.ok());
        QCOMPARE(voidFailed.errorAs<CodedError>()->code, 3);
    }

    void runTaskTimesOutAndOutlivesTheTask() {
        Gate gate;
        auto resumed = std::make_shared<bool>(false);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = lg::test::runTask(untilOpened(&gate, resumed), 150);
        QVERIFY(outcome.timedOut);
        QVERIFY(!outcome.ok());
        QVERIFY(!outcome.error);
        QVERIFY(clock.elapsed() < 5000);

        // The abandoned task finishing later must not reach back into runTask.
        emit gate.opened();
        QTRY_VERIFY_WITH_TIMEOUT(*resumed, 2000);
    }
};

QTEST_MAIN(TestScriptedServer)
#include "test_scripted_server.moc"
