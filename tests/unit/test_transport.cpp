// The request transport against a real HTTP peer on loopback.

#include "data/api/api.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "support/await.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The interface language is English unless a test sets another through `notifiers`.
struct Fixture {
    // The server listens first so its base URL exists when it is copied into the config, and the
    // chosen interface language is set before the Api is built.
    Fixture(ApiConfig config = {}, const QString& ui = QStringLiteral("en")) {
        notifiers.setSettings(Settings{}.copyWith({.ui = ui}));
        server.listen();
        config.baseUrl = server.baseUrl();
        config.l10n = &l10n;
        api = std::make_unique<Api>(config, *store.tokens);
    }
    // Stores the token in the same TokenStore that the Api reads, so later requests go out as a
    // paired device; the task's result is not checked.
    void link(const QString& token = QStringLiteral("tok-1")) { runTask(store.tokens->setDeviceToken(token)); }

    // Members are built in declaration order: l10n needs notifiers, and api needs the store's
    // tokens and l10n. Because members are destroyed in reverse order, api goes first.
    Notifiers notifiers;
    L10n l10n{notifiers};
    ScriptedServer server;
    TempStore store;
    std::unique_ptr<Api> api;
};

// With 300ms limits the time-out cases end quickly; the never-answering case checks elapsed time
// against them.
ApiConfig shortLimits() {
    ApiConfig c;
    c.sendLimit = 300ms;
    c.checkLimit = 300ms;
    c.transcribeHeadLimit = 300ms;
    return c;
}

QString quotaText() {
    return QStringLiteral("The free server allowance is used up for today — back after midnight UTC. The "
                          "dictionary and downloaded packs keep working.");
}

// Any interface language other than "pt" gets the English sentence.
QString unavailableText(const QString& ui) {
    return ui == u"pt" ? u"O serviço Lingrove não está a responder neste momento. Tente de novo daqui a pouco."_s
                       : u"The Lingrove service is not answering right now. Try again in a moment."_s;
}

QString noConnectionText(const QString& ui) {
    return ui == u"pt" ? u"Sem ligação ao serviço Lingrove."_s : u"No connection to the Lingrove service."_s;
}

QString timeOutText(const QString& ui) {
    return ui == u"pt" ? u"O serviço Lingrove demorou demasiado a responder. Verifique a ligação e tente de novo."_s
                       : u"The Lingrove service took too long to answer. Check the connection and try again."_s;
}

} // namespace

class TransportTest : public QObject {
    Q_OBJECT

private slots:
    // An expectStatus of -1 means success, and expectObject then holds the expected object;
    // otherwise expectMessage is the exception text.
    void repliesBecomeObjectsOrExceptions_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ui");
        QTest::addColumn<int>("expectStatus"); // -1: success
        QTest::addColumn<QString>("expectMessage");
        QTest::addColumn<QByteArray>("expectObject");
        QTest::newRow("object") << 200 << QByteArray(R"({"a":1})") << "en" << -1 << "" << QByteArray(R"({"a":1})");
        // A 200 whose body is not a usable JSON object reads as an empty object rather than an
        // error. That covers an array, an empty body, cut-off JSON, invalid UTF-8 and 5000 levels
        // of nesting.
        QTest::newRow("array reads as empty") << 200 << QByteArray("[]") << "en" << -1 << "" << QByteArray("{}");
        QTest::newRow("empty body") << 200 << QByteArray() << "en" << -1 << "" << QByteArray("{}");
        QTest::newRow("truncated json") << 200 << QByteArray(R"({"a":)") << "en" << -1 << "" << QByteArray("{}");
        QTest::newRow("not utf-8") << 200 << QByteArray("{\"a\":\"\xff\xfe\"}") << "en" << -1 << ""
                                   << QByteArray("{}");
        QTest::newRow("deep nesting") << 200 << QByteArray(5000, '[') << "en" << -1 << "" << QByteArray("{}");
        // A quota refusal is replaced by the allowance sentence in the interface language.
        QTest::newRow("quota in portuguese")
            << 429 << QByteArray(R"({"error":"quota"})") << "pt" << 429
            << QStringLiteral("A quota gratuita do servidor esgotou-se por hoje — volta depois da meia-noite UTC. "
                              "O dicionário e os pacotes descarregados continuam a funcionar.")
            << QByteArray();
        QTest::newRow("quota in english") << 429 << QByteArray(R"({"error":"quota"})") << "en" << 429 << quotaText()
                                          << QByteArray();
        // The service's own words are shown as a sentence, translated where the tables know them.
        QTest::newRow("service message") << 400 << QByteArray(R"({"error":"term too long"})") << "pt" << 400
                                         << "Term too long" << QByteArray();
        // A failure without the service's words, or with its catch-all for an unforeseen fault, reads
        // as a sentence in the interface language; the details stay in the log.
        QTest::newRow("html error page") << 500 << QByteArray("<html>oops</html>") << "en" << 500
                                         << unavailableText(u"en"_s) << QByteArray();
        QTest::newRow("proxy 502 in portuguese") << 502 << QByteArray() << "pt" << 502 << unavailableText(u"pt"_s)
                                                 << QByteArray();
        QTest::newRow("catch-all 500 in portuguese") << 500 << QByteArray(R"({"error":"internal error"})") << "pt"
                                                     << 500 << unavailableText(u"pt"_s) << QByteArray();
        QTest::newRow("service 503 explains") << 503 << QByteArray(R"({"error":"speech is busy, try again in a moment"})")
                                              << "en" << 503 << "Speech is busy, try again in a moment" << QByteArray();
        // This message is in the tables, so the Portuguese interface gets the translated sentence.
        QTest::newRow("service 503 in portuguese")
            << 503 << QByteArray(R"({"error":"speech is busy, try again in a moment"})") << "pt" << 503
            << "A voz está ocupada, tente daqui a pouco" << QByteArray();
        // A non-string error cannot be shown, so the generic sentence names the HTTP status
        // instead.
        QTest::newRow("error not text") << 404 << QByteArray(R"({"error":7})") << "en" << 404
                                        << "The Lingrove service could not handle this request (HTTP 404)."
                                        << QByteArray();
        // Only 200 counts as success; a 201 with a valid object still fails, with the generic
        // sentence in Portuguese.
        QTest::newRow("201 is no success") << 201 << QByteArray(R"({"a":1})") << "pt" << 201
                                           << "O serviço Lingrove não conseguiu tratar este pedido (HTTP 201)."
                                           << QByteArray();
        QTest::newRow("service 401") << 401 << QByteArray(R"({"error":"unknown device"})") << "en" << 401
                                     << "Unknown device" << QByteArray();
    }
    void repliesBecomeObjectsOrExceptions() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, ui);
        QFETCH(int, expectStatus);
        QFETCH(QString, expectMessage);
        QFETCH(QByteArray, expectObject);
        Fixture f({}, ui);
        f.server.enqueue(ScriptedReply::json(status, body));
        // With the defaults no token is attached and no body is given.
        auto out = runTask(f.api->_send("GET", "/api/x"));
        QVERIFY(!out.timedOut);
        if (expectStatus < 0) {
            QVERIFY(out.ok());
            QCOMPARE(*out.value, QJsonDocument::fromJson(expectObject).object());
            return;
        }
        const auto error = out.errorAs<ApiException>();
        // Fails with this text whenever errorAs yields nothing, for example when the task failed
        // some other way or timed out.
        QVERIFY2(error, "only ApiException leaves the transport");
        QCOMPARE(error->status, expectStatus);
        QCOMPARE(error->message, expectMessage);
    }

    void requestsCarryExactlyTheirHeadersAndBodies() {
        Fixture f;
        f.link("tok-1");
        f.server.setFallback(ScriptedReply::json(200, "{}"));
        // The third argument decides whether the device token is attached: the first and third
        // requests pass true and carry it, the second omits it and goes without.
        QVERIFY(runTask(f.api->_send("POST", "/api/a", true, QJsonObject{{"k", "v"}})).ok());
        QVERIFY(runTask(f.api->_send("POST", "/api/b")).ok());
        auto deleted = runTask(f.api->_send("DELETE", "/api/c", true));
        // On failure, the message shows the exception text, or "timed out" when the task never
        // ended.
        QVERIFY2(deleted.ok(), deleted.error ? deleted.errorAs<ApiException>()->what() : "timed out");
        // For a GET the body argument is dropped and the query is sent exactly as written.
        QVERIFY(runTask(f.api->_send("GET", "/api/d?q=a%20b", false, QJsonObject{{"ignored", 1}})).ok());
        const auto r = f.server.requests();
        QCOMPARE(r.size(), 4);

        QCOMPARE(r[0].method, "POST");
        QCOMPARE(r[0].header("content-type"), "application/json");
        QCOMPARE(r[0].header("x-device-token"), "tok-1");
        QCOMPARE(QJsonDocument::fromJson(r[0].body).object(), (QJsonObject{{"k", "v"}}));

        // A POST with no body still sends "{}" as JSON.
        QCOMPARE(r[1].body, "{}");
        QCOMPARE(r[1].header("content-type"), "application/json");
        QVERIFY(r[1].header("x-device-token").isEmpty());

        QCOMPARE(r[2].method, "DELETE");
        // A DELETE carries the token but no body.
        QVERIFY(r[2].body.isEmpty());
        QCOMPARE(r[2].header("x-device-token"), "tok-1");

        QCOMPARE(r[3].method, "GET");
        QCOMPARE(r[3].path, "/api/d?q=a%20b");
        QVERIFY(r[3].body.isEmpty());
        // No cookie is stored or sent between requests.
        QVERIFY(!r[3].headers.contains("cookie"));
    }

    // Qt would send a redirected POST again as a GET; the GET's 200 must not pass for the POST's.
    // A GET still follows its redirect.
    void onlyAGetFollowsARedirect_data() {
        // POST and DELETE end with an ApiException carrying the redirect status after a single
        // request; only a GET follows the redirect and ends with the new location's 200.
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected"); // the status _send ends with; 200: success
        for (int status : {301, 302, 303, 307}) {
            QTest::addRow("POST %d", status) << "POST" << status << status;
            QTest::addRow("DELETE %d", status) << "DELETE" << status << status;
        }
        QTest::newRow("GET 302") << "GET" << 302 << 200;
    }
    void onlyAGetFollowsARedirect() {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(int, expected);
        Fixture f;
        f.link();
        // Only /api/moved redirects; every other path answers 200 with here:true.
        f.server.setHandler([status](const RecordedRequest& r) {
            if (r.path == "/api/moved") return ScriptedReply{status, {{"Location", "/api/here"}}, {}};
            return ScriptedReply::json(200, "{\"here\":true}");
        });
        const auto out = runTask(f.api->_send(method, "/api/moved", true));
        if (expected == 200) {
            QVERIFY(out.ok());
            QCOMPARE(out.value->value("here"), QJsonValue(true));
            // (Qt may send a GET twice when a kept-alive connection closes under it.)
            QCOMPARE(f.server.requests().first().path, QByteArray("/api/moved"));
            QCOMPARE(f.server.requests().last().path, QByteArray("/api/here"));
        } else {
            const auto error = out.errorAs<ApiException>();
            QVERIFY(error);
            QCOMPARE(error->status, expected);
            // A single recorded request proves the redirect was not followed.
            QCOMPARE(f.server.requestCount(), 1);
        }
    }

    void unlinkedDeviceGets401WithoutAnyRequest() {
        Fixture f;
        // With no stored token, a request that needs one ends in 401 before any connection is
        // made.
        auto out = runTask(f.api->_send("GET", "/api/next?course=pt", true));
        const auto error = out.errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 401);
        // The scripted service is on this computer, where no bot answers.
        QCOMPARE(error->message, QStringLiteral("Not paired — choose Start here on the Cards page"));
        // Zero recorded requests confirms the refusal happened inside the client.
        QCOMPARE(f.server.requestCount(), 0);
    }

    void failuresBeforeACompleteReplyAreStatusZero_data() {
        QTest::addColumn<int>("mode"); // 0 never, 1 cut mid-body, 2 too large announced, 3 too large unannounced
        QTest::newRow("server never answers") << 0;
        QTest::newRow("closed mid-body") << 1;
        QTest::newRow("announced body over the cap") << 2;
        QTest::newRow("unannounced body over the cap") << 3;
    }
    void failuresBeforeACompleteReplyAreStatusZero() {
        QFETCH(int, mode);
        ApiConfig config = shortLimits();
        // The cap is 1 MiB and the padded body is over 2 MiB, so modes 2 and 3 exceed it. Mode 3
        // sends no Content-Length, so the cap has to be enforced while the body is being read.
        config.maxReplyBytes = 1024 * 1024;
        Fixture f(config);
        ScriptedReply reply = ScriptedReply::json(200, "{\"pad\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}");
        reply.never = mode == 0;
        reply.closeMidBody = mode == 1;
        reply.noContentLength = mode == 3;
        f.server.enqueue(reply);
        // The log line names the failure after the arrow; the user's message is checked
        // separately.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Lingrove request failed: GET /api/x -> \\w+"));
        QElapsedTimer clock;
        clock.start();
        // runTask gets a much longer wait than the 300ms limits, so the Api's own limit is what
        // ends the request.
        auto out = runTask(f.api->_send("GET", "/api/x"), 5000);
        const auto error = out.errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 0);
        // A sentence for the user, not the network layer's name of the failure.
        QVERIFY2(!error->message.contains(u"Error"_s) && !error->message.contains(u"Exception"_s)
                     && error->message.endsWith(u'.'),
                 qPrintable(error->message));
        // A server that never answers should only fail once the whole 300ms limit has passed; 290
        // leaves 10ms of slack for timer granularity.
        if (mode == 0)
            QVERIFY2(clock.elapsed() >= 290, qPrintable(u"waits for the whole limit: "_s + error->message + u" after "_s + QString::number(clock.elapsed())));
    }

    // The error name goes to the log; the user reads a sentence in the interface language.
    void refusedConnectionIsStatusZero_data() {
        QTest::addColumn<QString>("ui");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("pt") << u"pt"_s;
    }
    void refusedConnectionIsStatusZero() {
        QFETCH(QString, ui);
        // Listening and then closing leaves a local port that nothing listens on, so the
        // connection is refused. A Fixture is not used because its server would be listening.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        Notifiers notifiers;
        notifiers.setSettings(Settings{}.copyWith({.ui = ui}));
        L10n l10n(notifiers);
        TempStore store;
        ApiConfig config;
        config.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        config.l10n = &l10n;
        Api api(config, *store.tokens);
        // The network layer's error name goes only to the log.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ConnectionRefused"));
        const auto error = runTask(api._send("GET", "/api/x")).errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 0);
        QCOMPARE(error->message, noConnectionText(ui));
    }

    void lateReplyIsATimeOut_data() {
        QTest::addColumn<QString>("ui");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("pt") << u"pt"_s;
    }
    void lateReplyIsATimeOut() {
        QFETCH(QString, ui);
        Fixture f(shortLimits(), ui);
        ScriptedReply slow = ScriptedReply::json(200, "{}");
        // A 600ms delay is twice the 300ms limit, so the reply arrives after the time-out.
        slow.delayMs = 600;
        f.server.enqueue(slow);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("TimeoutException"));
        const auto error = runTask(f.api->_send("GET", "/api/x"), 5000).errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 0);
        QCOMPARE(error->message, timeOutText(ui));
    }

    void checkTokenIsTrueOnlyFor200() {
        Fixture f(shortLimits());
        f.server.enqueue(ScriptedReply::json(200, "{}"));
        f.server.enqueue(ScriptedReply::json(401, R"({"error":"unknown"})"));
        ScriptedReply never;
        never.never = true;
        f.server.enqueue(never);
        // Three queued replies are used in order: 200 gives true, 401 gives false, and a server
        // that never answers gives false once the limit passes. The candidate's spaces are
        // trimmed, so the header carries "cand".
        QCOMPARE(runTask(f.api->checkToken(" cand ")).value, std::optional<bool>(true));
        QCOMPARE(runTask(f.api->checkToken("bad")).value, std::optional<bool>(false));
        QCOMPARE(runTask(f.api->checkToken("slow"), 5000).value, std::optional<bool>(false));
        const auto r = f.server.requests();
        // The candidate is checked against /api/progress.
        QCOMPARE(r[0].path, "/api/progress");
        QCOMPARE(r[0].header("x-device-token"), "cand");
        // A candidate is only checked, never stored.
        const auto stored = runTask(f.store.tokens->deviceToken());
        QVERIFY(stored.ok());
        QCOMPARE(*stored.value, std::nullopt);
    }

    void transcribeSendsOneFileAndItsLanguage() {
        Fixture f(shortLimits());
        QTemporaryDir dir;
        QFile take(dir.filePath("coach_take.m4a"));
        QVERIFY(take.open(QIODevice::WriteOnly));
        // Seven bytes with a zero among them, so the body check shows binary content arrives
        // unaltered.
        take.write(QByteArray("\x00\x01sound", 7));
        take.close();

        f.server.enqueue(ScriptedReply::json(200, R"({"text":"  olá  "})"));
        // The returned text is trimmed: "  olá  " becomes "olá".
        QCOMPARE(runTask(f.api->transcribe(take.fileName(), "pt")).value, std::optional<QString>("olá"));
        const RecordedRequest r = f.server.requests().first();
        QCOMPARE(r.path, "/api/transcribe");
        QVERIFY(r.header("content-type").startsWith("multipart/form-data"));
        QVERIFY(r.header("x-device-token").isEmpty()); // unlinked: sent without, no 401
        QCOMPARE(r.header("accept-language"), "en"); // so refusals come in the interface language
        QVERIFY(r.body.contains("name=\"language\"\r\n\r\npt\r\n"));
        QVERIFY(r.body.contains("name=\"audio\"; filename=\"coach_take.m4a\""));
        QVERIFY(r.body.contains("application/octet-stream"));
        QVERIFY(r.body.contains(QByteArray("\x00\x01sound", 7)));

        f.link("tok-9");
        f.server.enqueue(ScriptedReply::json(429, R"({"error":"quota"})"));
        auto quota = runTask(f.api->transcribe(take.fileName(), "en")).errorAs<ApiException>();
        QVERIFY(quota);
        // Unlike _send, transcribe keeps the service's raw "quota" word, with no capital letter
        // and no allowance sentence.
        QCOMPARE(quota->message, QStringLiteral("quota")); // no allowance text here
        QCOMPARE(f.server.requests().last().header("x-device-token"), "tok-9");

        // A 503 whose body is not JSON gets the generic unavailable sentence.
        f.server.enqueue(ScriptedReply::json(503, "busy"));
        QCOMPARE(runTask(f.api->transcribe(take.fileName(), "en")).errorAs<ApiException>()->message,
                 unavailableText(u"en"_s));

        ScriptedReply never;
        never.never = true;
        f.server.enqueue(never);
        // A server that never answers ends at the head limit with status 0 and the time-out
        // sentence.
        const auto offline = runTask(f.api->transcribe(take.fileName(), "en"), 5000).errorAs<ApiException>();
        QVERIFY(offline);
        QCOMPARE(offline->status, 0);
        QCOMPARE(offline->message, timeOutText(u"en"_s));
    }
};

QTEST_GUILESS_MAIN(TransportTest)
#include "test_transport.moc"
