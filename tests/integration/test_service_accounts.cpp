// Accounts and devices on the real service: create, link another device, delete.

#include "support/service_call.h"
#include "support/service_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>

using namespace lg::test;

namespace {

using Reply = ServiceReply;

// Wraps callService with a fixed 10000 ms timeout; token and body default to empty byte arrays, so
// a bare GET needs only the method and the path.
Reply request(const QString& base, const QByteArray& method, const QString& path, const QByteArray& token = {},
              const QByteArray& body = {}) {
    return callService(base, method, path.toUtf8(), token, body, 10000);
}

} // namespace

class ServiceAccountsTest : public QObject {
    Q_OBJECT

private slots:
    void deviceLifecycle() {
        ServiceProcess service;
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QString base = service.baseUrl();

        // Creating a device takes no token; the "token" in the reply is the credential every later
        // call in this test sends, and a new account starts with zero answers.
        const Reply created = request(base, "POST", "/api/device", {}, R"({"courses":"pt,en"})");
        QCOMPARE(created.status, 200);
        const QByteArray token = created.json.value("token").toString().toUtf8();
        QVERIFY(!token.isEmpty());
        QCOMPARE(request(base, "GET", "/api/progress", token).json.value("answers").toInt(-1), 0);

        // The token is stored only as a hash (the SQLite file can be searched directly).
        if (!service.usesPostgres()) {
            // Reads the raw database file and requires that the token's bytes occur nowhere in it;
            // this runs only when the service is not on Postgres.
            QFile db(service.dataDir() + "/lingrove.db");
            QVERIFY(db.open(QIODevice::ReadOnly));
            QVERIFY(!db.readAll().contains(token));
        }

        // A second device for the same account, as the chat bot's /link hands out.
        const QByteArray accounts = service.runCommand({"accounts"});
        // The text before the first tab of the accounts command's output, trimmed, is taken as the
        // account id.
        const QString accountId = QString::fromUtf8(accounts).section(u'\t', 0, 0).trimmed();
        int code = -1;
        // link-code prints the new device's token, so the output is trimmed of surrounding
        // whitespace; it exits with 0 here, and with 1 for an unknown account.
        const QByteArray second = service.runCommand({"link-code", "--account", accountId}, &code).trimmed();
        QCOMPARE(code, 0);
        QCOMPARE(request(base, "GET", "/api/progress", second).status, 200);
        service.runCommand({"link-code", "--account", "nobody"}, &code);
        QCOMPARE(code, 1);

        // Deleting the account through the first device's token must shut out both devices: each
        // token then gets 401.
        QCOMPARE(request(base, "DELETE", "/api/account", token).status, 200);
        QCOMPARE(request(base, "GET", "/api/progress", token).status, 401);
        QCOMPARE(request(base, "GET", "/api/progress", second).status, 401);
    }

    // Each row pairs one malformed request with its expected status; the "too large" row sends a
    // body of 70 × 1024 spaces and expects 413.
    void badRequestsGetReadableErrors_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QByteArray("GET") << "/api/progress" << QByteArray() << 401;
        QTest::newRow("not json") << QByteArray("POST") << "/api/device" << QByteArray("courses=pt") << 400;
        QTest::newRow("wrong type") << QByteArray("POST") << "/api/device" << QByteArray(R"({"courses":["pt"]})") << 400;
        QTest::newRow("unknown course") << QByteArray("POST") << "/api/device" << QByteArray(R"({"courses":"xx"})") << 400;
        QTest::newRow("too large") << QByteArray("POST") << "/api/device" << QByteArray(70 * 1024, ' ') << 413;
        QTest::newRow("unknown path") << QByteArray("GET") << "/api/nothing" << QByteArray() << 404;
        QTest::newRow("wrong method") << QByteArray("GET") << "/api/device" << QByteArray() << 405;
    }
    void badRequestsGetReadableErrors() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Static, so one service process serves all seven data rows; start runs once, on the first
        // row, and every row re-checks its result.
        static ServiceProcess service;
        static bool started = service.start();
        QVERIFY2(started, qPrintable(service.error()));
        const Reply reply = request(service.baseUrl(), method, path, {}, body);
        QCOMPARE(reply.status, status);
        // A refusal must carry a non-empty "error" text as well as the status.
        QVERIFY(!reply.json.value("error").toString().isEmpty());
    }

    void malformedRequestsDoNotHurtTheServer() {
        ServiceProcess service;
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QUrl url(service.baseUrl());
        // Raw bytes over TCP: no request line, a header without a colon, a negative
        // Content-Length, and 20000 bytes with no line end.
        for (const QByteArray& junk : {QByteArray("GARBAGE\r\n\r\n"), QByteArray("GET / HTTP/1.1\r\nNoColon\r\n\r\n"),
                                       QByteArray("POST /api/device HTTP/1.1\r\nContent-Length: -5\r\n\r\n"),
                                       QByteArray(20000, 'A')}) {
            QTcpSocket socket;
            socket.connectToHost(url.host(), quint16(url.port()));
            QVERIFY(socket.waitForConnected(5000));
            socket.write(junk);
            socket.waitForReadyRead(5000);
            // If no reply arrives within the wait, readAll returns nothing and this check fails,
            // showing the first 30 bytes of the junk sent.
            QVERIFY2(socket.readAll().startsWith("HTTP/1.1 4"), junk.left(30).constData());
        }
        // After every malformed connection the same process still creates a device from "{}".
        QCOMPARE(request(service.baseUrl(), "POST", "/api/device", {}, "{}").status, 200);
    }
};

QTEST_GUILESS_MAIN(ServiceAccountsTest)
#include "test_service_accounts.moc"
