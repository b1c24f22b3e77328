// Answers survive kill -9: lingrove-cli answers against the real service and is killed at chosen
// moments (before its post reaches the service, half way through the post, after the service took
// the answer but before the reply came back, and at varied moments that fall on the queue file's
// writes); a fresh `lingrove-cli sync` then leaves each answer in the service's database exactly once.
//
// The moments are reached from outside: a forwarding proxy in this test that holds back the request
// or the reply, and SIGSTOP of the service.

#include "support/service_process.h"

#include "db/database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRepeatedKills = 16;

QStringList deckIds() {
    QStringList ids{"k-cli-1", "k-cli-2", "k-before", "k-half", "k-stopped", "k-taken"};
    for (int i = 0; i < kRepeatedKills; ++i)
        ids.append(u"k-%1"_s.arg(i, 2, 10, QChar(u'0')));
    return ids;
}

void writeDeck(const QString& root) {
    QJsonArray cards;
    int rank = 1;
    for (const QString& id : deckIds())
        cards.append(QJsonObject{{"id", id},
                                 {"course", "pt"},
                                 {"term", u"termo "_s + id},
                                 {"trans", id},
                                 {"freq", 10 * rank++},
                                 {"tags", QJsonArray{}},
                                 {"unit", "casa"}});
    QDir().mkpath(root + "/deck/pt");
    QFile file(root + "/deck/pt/casa.json");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(cards).toJson());
}

// Passes connections on to the service, holding back what the test says.
class Forwarder : public QObject {
  public:
    enum class Hold { nothing, request, halfRequest, reply };

    explicit Forwarder(quint16 target) : m_target(target) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                link(client);
        });
    }
    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    // Closes every connection, the service's side too.
    void cut() {
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->abort();
    }

    Hold hold = Hold::nothing;
    qint64 requestBytes = 0; // from clients, forwarded or not

  private:
    void link(QTcpSocket* client) {
        client->setParent(&m_server);
        auto* upstream = new QTcpSocket(&m_server);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
        auto forwarded = std::make_shared<qint64>(0);
        connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, forwarded] {
            const QByteArray data = client->readAll();
            requestBytes += data.size();
            QByteArray pass;
            if (hold == Hold::nothing || hold == Hold::reply)
                pass = data;
            else if (hold == Hold::halfRequest)
                pass = data.left(std::max<qint64>(0, 40 - *forwarded)); // the start of the request line
            *forwarded += pass.size();
            if (!pass.isEmpty()) upstream->write(pass);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray data = upstream->readAll();
            if (hold != Hold::reply) client->write(data);
        });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::abort);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    }

    quint16 m_target;
    QTcpServer m_server;
};

struct Run {
    int code = -1;
    QString out;
    QString err;
};

class Cli {
  public:
    explicit Cli(QString service) : m_service(std::move(service)) {}
    QString dataDir() const { return m_dir.path(); }

    // Starts a command; the test decides when it ends.
    std::unique_ptr<QProcess> start(const QStringList& args) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No desktop keychain: the token goes to the data directory, as on a machine without one.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lingrove-test-bus");
        env.remove("LINGROVE_SERVICE_URL");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(LINGROVE_CLI), args + QStringList{"--data-dir", dataDir()});
        process->waitForStarted(10000);
        return process;
    }
    // Runs a command to its end, the event loop turning (the forwarder lives on it).
    Run run(const QStringList& args) const {
        const std::unique_ptr<QProcess> process = start(args);
        Run r;
        QElapsedTimer clock;
        clock.start();
        while (process->state() != QProcess::NotRunning && clock.elapsed() < 30000)
            QTest::qWait(5);
        if (process->state() != QProcess::NotRunning) return r;
        r.code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
        r.out = QString::fromUtf8(process->readAllStandardOutput());
        r.err = QString::fromUtf8(process->readAllStandardError());
        return r;
    }
    static void kill(QProcess& process) {
        process.kill(); // SIGKILL
        process.waitForFinished(10000);
    }

    // The card ids in the queue file; false when the file is there but not a JSON array.
    bool queued(QStringList* cards) const {
        cards->clear();
        QFile file(m_dir.filePath("lg_queue.json"));
        if (!file.exists()) return true;
        if (!file.open(QIODevice::ReadOnly)) return false;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) return false;
        for (const QJsonValue& v : doc.array())
            cards->append(v.toObject().value("card_id").toString());
        return true;
    }
    QStringList queued() const {
        QStringList cards;
        queued(&cards);
        return cards;
    }

  private:
    QString m_service;
    QTemporaryDir m_dir;
};

} // namespace

class AnswerKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<lg::service::Database> m_db;

    // How many times the service holds an answer to each card (each test answers cards of its own).
    QHash<QString, int> counts() {
        QHash<QString, int> out;
        auto q = m_db->exec("SELECT card_id, COUNT(*) FROM answers GROUP BY card_id");
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toInt());
        return out;
    }

    std::unique_ptr<Cli> paired() {
        auto cli = std::make_unique<Cli>(m_service->baseUrl());
        const Run r = cli->run({"pair", "--service", m_service->baseUrl()});
        if (r.code != 0) qWarning() << "pair failed:" << r.code << r.out << r.err;
        return cli;
    }

    // A fresh process flushes what the killed one left; nothing may be left waiting.
    void syncAll(const Cli& cli) {
        const Run r = cli.run({"sync"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains("waiting 0"), qPrintable(r.out));
        QCOMPARE(cli.queued(), QStringList());
    }

  private slots:
    void initTestCase() {
        writeDeck(m_content.path());
        m_service = std::make_unique<ServiceProcess>(QStringList{"--content", m_content.path()});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
        QString error;
        m_db = lg::service::Database::open(m_service->databaseSpec(), &error);
        QVERIFY2(m_db, qPrintable(error));
    }

    void cliPairsAnswersAndSaysWhich() {
        const auto cli = paired();
        QVERIFY(QFile::exists(cli->dataDir() + "/lg_token.json"));
        // Linked once: a second pairing would make a second account.
        QCOMPARE(cli->run({"pair"}).code, 1);

        Run r = cli->run({"answer", "k-cli-1", "good", "--exercise", "cli_test"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"delivered\n"_s);
        QCOMPARE(counts().value("k-cli-1"), 1);

        // No service: safely queued, and said so.
        r = cli->run({"answer", "k-cli-2", "3", "--service", "http://127.0.0.1:1"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("queued: "), qPrintable(r.out));
        QCOMPARE(cli->queued(), QStringList{"k-cli-2"});

        // Refused for good: set aside, and the flush goes on with the next answer.
        r = cli->run({"answer", "no-such-card", "3", "--service", "http://127.0.0.1:1"});
        QCOMPARE(r.code, 0);
        r = cli->run({"sync"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("delivered 1\nwaiting 0\nset aside 1 (1 kept in "), qPrintable(r.out));
        QCOMPARE(counts().value("k-cli-2"), 1);
        QVERIFY(QFile::exists(cli->dataDir() + "/lg_queue_set_aside.json"));
        r = cli->run({"answer", "no-such-card", "1"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("set aside"), qPrintable(r.err));

        QCOMPARE(cli->run({"answer", "k-cli-1", "7"}).code, 2);
        const Cli unpaired(m_service->baseUrl());
        QCOMPARE(unpaired.run({"answer", "k-cli-1", "3", "--service", m_service->baseUrl()}).code, 3);
    }

    void killedBeforeThePostReachesTheService() {
        const auto cli = paired();
        Forwarder proxy(quint16(QUrl(m_service->baseUrl()).port()));
        proxy.hold = Forwarder::Hold::request;
        const auto answering = cli->start({"answer", "k-before", "3", "--service", proxy.baseUrl()});
        QTRY_VERIFY_WITH_TIMEOUT(proxy.requestBytes > 0, 10000);
        QCOMPARE(cli->queued(), QStringList{"k-before"}); // on disk before it was sent
        Cli::kill(*answering);
        proxy.cut();
        QCOMPARE(counts().value("k-before"), 0);
        syncAll(*cli);
        QCOMPARE(counts().value("k-before"), 1);
    }

    void killedHalfWayThroughThePost() {
        const auto cli = paired();
        Forwarder proxy(quint16(QUrl(m_service->baseUrl()).port()));
        proxy.hold = Forwarder::Hold::halfRequest;
        const auto answering = cli->start({"answer", "k-half", "3", "--service", proxy.baseUrl()});
        QTRY_VERIFY_WITH_TIMEOUT(proxy.requestBytes > 0, 10000);
        QTest::qWait(100); // the part that passes reaches the service
        Cli::kill(*answering);
        proxy.cut();
        syncAll(*cli);
        QCOMPARE(counts().value("k-half"), 1);
    }

    void killedWhileTheServiceIsStopped() {
        // The post sits in the stopped service's socket; whether it is taken after the kill or not,
        // the replay makes it exactly one answer.
        const auto cli = paired();
        QVERIFY(::kill(pid_t(m_service->processId()), SIGSTOP) == 0);
        const auto answering = cli->start({"answer", "k-stopped", "3"});
        QTRY_COMPARE_WITH_TIMEOUT(cli->queued(), QStringList{"k-stopped"}, 10000);
        QTest::qWait(300);
        Cli::kill(*answering);
        QVERIFY(::kill(pid_t(m_service->processId()), SIGCONT) == 0);
        syncAll(*cli);
        QCOMPARE(counts().value("k-stopped"), 1);
    }

    void killedAfterTheServiceTookItBeforeTheReply() {
        const auto cli = paired();
        Forwarder proxy(quint16(QUrl(m_service->baseUrl()).port()));
        proxy.hold = Forwarder::Hold::reply;
        const auto answering = cli->start({"answer", "k-taken", "3", "--service", proxy.baseUrl()});
        QTRY_COMPARE_WITH_TIMEOUT(counts().value("k-taken"), 1, 10000);
        Cli::kill(*answering);
        proxy.cut();
        QCOMPARE(cli->queued(), QStringList{"k-taken"}); // no reply: it stays queued and is sent again
        const Run r = cli->run({"sync"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("delivered 1\nwaiting 0"), qPrintable(r.out));
        QCOMPARE(counts().value("k-taken"), 1);
    }

    void killedAtVariedMomentsNeverLosesOrDoublesAnAnswer() {
        // Kills spread over a whole run fall on the write-ahead, the post and the removal.
        const auto cli = paired();
        QElapsedTimer clock;
        const auto warmUp = cli->start({"answer", "k-warm-up-is-refused", "3"});
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(warmUp->state() == QProcess::NotRunning, 30000);
        const qint64 span = std::max<qint64>(clock.elapsed(), 50);

        QSet<QString> mustBeThere; // confirmed by the cli, or found queued after its kill
        QMap<QString, int> tally;  // where each killed answer was: for the log
        for (int i = 0; i < kRepeatedKills; ++i) {
            const QString card = u"k-%1"_s.arg(i, 2, 10, QChar(u'0'));
            const auto answering = cli->start({"answer", card, "3"});
            // The first half of a run is the program starting; the kills cover the rest and beyond.
            QTest::qWait(int(span * (8 + i) / (kRepeatedKills + 4)));
            const bool finished = answering->state() == QProcess::NotRunning && answering->exitCode() == 0;
            Cli::kill(*answering);
            QStringList queued;
            QVERIFY2(cli->queued(&queued), "the queue file is always one whole document");
            const bool inQueue = queued.contains(card);
            const bool inService = counts().value(card) > 0;
            if (finished || inQueue) mustBeThere.insert(card);
            ++tally[finished  ? u"finished"_s
                    : inQueue ? (inService ? u"taken, still queued"_s : u"queued"_s)
                              : (inService ? u"taken"_s : u"not yet given"_s)];
        }
        syncAll(*cli);
        const QHash<QString, int> held = counts();
        for (int i = 0; i < kRepeatedKills; ++i) {
            const QString card = u"k-%1"_s.arg(i, 2, 10, QChar(u'0'));
            QVERIFY2(held.value(card) <= 1, qPrintable(card));
            if (mustBeThere.contains(card)) QVERIFY2(held.value(card) == 1, qPrintable(card));
        }
        qInfo() << "run of" << span << "ms; where the killed answers were:" << tally;
    }
};

QTEST_GUILESS_MAIN(AnswerKillTest)
#include "test_answer_kill.moc"
