// The real service over a database that fails on demand: a table it needs is renamed away while
// it runs. Every request that needs the table is answered 503 with a readable error (never a
// success with wrong data, never 401), leaves the database as it was, and works again once the
// table is back.

#include "db/database.h"
#include "support/service_call.h"
#include "support/service_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg::test;
using lg::service::Database;

namespace {

using Reply = ServiceReply;

Reply call(const QString& base, const QByteArray& method, const QString& path, const QByteArray& token,
           const QByteArray& body) {
    return callService(base, method, path.toUtf8(), token, body);
}

// The rows of every table a request could write to.
QList<qint64> tableSizes(Database& db) {
    QList<qint64> sizes;
    for (const char* table : {"accounts", "devices", "cards", "schedule", "answers", "quota"})
        sizes.append(db.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
    return sizes;
}

} // namespace

class ServiceDbFailuresTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A deck of two cards keeps the start quick.
        QDir().mkpath(m_content.path() + "/deck/pt");
        QFile deck(m_content.path() + "/deck/pt/basics.json");
        QVERIFY(deck.open(QIODevice::WriteOnly));
        deck.write("[{\"id\":\"f-1\",\"term\":\"casa\",\"trans\":\"house\",\"freq\":10,\"unit\":\"basics\"},"
                   "{\"id\":\"f-2\",\"term\":\"mesa\",\"trans\":\"table\",\"freq\":20,\"unit\":\"basics\"}]");
        deck.close();
        m_service = std::make_unique<ServiceProcess>(QStringList{"--content", m_content.path()});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
        QString error;
        m_db = Database::open(m_service->databaseSpec(), &error);
        QVERIFY2(m_db, qPrintable(error));
    }

    void failuresAreReportedAndUndone_data() {
        QTest::addColumn<QString>("table"); // renamed away while the request runs
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("afterwards"); // the status once the table is back

        // Reads: a failure is not "no such device", "no cards" or zero.
        QTest::newRow("device lookup")
            << "devices" << QByteArray("GET") << "/api/progress" << QByteArray() << 200;
        QTest::newRow("answer count")
            << "answers" << QByteArray("GET") << "/api/progress" << QByteArray() << 200;
        QTest::newRow("next card") << "schedule" << QByteArray("GET") << "/api/next?course=pt" << QByteArray()
                                   << 200;
        QTest::newRow("deck") << "cards" << QByteArray("GET") << "/api/deck?course=pt" << QByteArray() << 200;
        QTest::newRow("unit numbers")
            << "schedule" << QByteArray("GET") << "/api/units?course=pt" << QByteArray() << 200;
        QTest::newRow("statistics") << "answers" << QByteArray("GET") << "/api/stats" << QByteArray() << 200;
        QTest::newRow("own cards") << "cards" << QByteArray("GET") << "/api/mine?course=pt" << QByteArray()
                                   << 200;
        // Writes: the first statement may succeed, the transaction must not.
        QTest::newRow("new account") << "devices" << QByteArray("POST") << "/api/device" << QByteArray("{}")
                                     << 200;
        QTest::newRow("answer") << "answers" << QByteArray("POST") << "/api/answer"
                                << QByteArray("{\"card_id\":\"f-2\",\"grade\":1}") << 200;
        QTest::newRow("replayed answer")
            << "answers" << QByteArray("POST") << "/api/answer"
            << QByteArray("{\"card_id\":\"f-1\",\"grade\":3,\"at\":\"2026-01-15T10:00:00.000Z\"}") << 200;
        QTest::newRow("own card") << "schedule" << QByteArray("POST") << "/api/mine"
                                  << QByteArray("{\"term\":\"porta\",\"trans\":\"door\"}") << 200;
        QTest::newRow("starting level")
            << "schedule" << QByteArray("POST") << "/api/level" << QByteArray("{\"level\":\"a2\"}") << 200;
        QTest::newRow("learn a card")
            << "schedule" << QByteArray("POST") << "/api/deck/learn" << QByteArray("{\"id\":\"f-2\"}") << 200;
        QTest::newRow("speech allowance") << "quota" << QByteArray("POST") << "/api/tts"
                                          << QByteArray("{\"text\":\"bom dia\",\"course\":\"pt\"}") << 200;
        QTest::newRow("delete account")
            << "answers" << QByteArray("DELETE") << "/api/account" << QByteArray() << 200;
    }
    void failuresAreReportedAndUndone() {
        QFETCH(QString, table);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, afterwards);
        const QString base = m_service->baseUrl();
        // A learner of its own with one answer, so there is something to lose.
        const QByteArray token =
            call(base, "POST", "/api/device", {}, "{}").json.value("token").toString().toUtf8();
        QVERIFY(!token.isEmpty());
        QCOMPARE(call(base, "POST", "/api/answer", token, "{\"card_id\":\"f-1\",\"grade\":3}").status, 200);

        const QList<qint64> before = tableSizes(*m_db);
        m_db->run(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(table));
        const Reply failed = call(base, method, path, token, body);
        m_db->run(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(table));

        QCOMPARE(failed.status, 503);
        QVERIFY(!failed.json.value("error").toString().isEmpty());
        QCOMPARE(tableSizes(*m_db), before);
        QCOMPARE(call(base, method, path, token, body).status, afterwards);
    }

  private:
    QTemporaryDir m_content;
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(ServiceDbFailuresTest)
#include "test_service_db_failures.moc"
