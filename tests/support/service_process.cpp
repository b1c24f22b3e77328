/*
 * Runs the service program as a child process for integration tests, each instance with its own
 * data directory. When LINGROVE_TEST_PG names a PostgreSQL server, the constructor also creates a
 * fresh database there and the destructor drops it. A failure to create it is kept in m_error, and
 * start then returns false. start launches "serve" on loopback and reads standard output until the
 * "listening on" line gives the base URL. runCommand runs other subcommands with the same data and
 * database arguments.
 */
#include "support/service_process.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#ifndef LINGROVE_SERVICE_BINARY
// Without this build definition binary() is empty, and no process can be started.
#define LINGROVE_SERVICE_BINARY ""
#endif

namespace lg::test {

namespace {

// createdb and dropdb against the server of a postgresql:// address (?host= may name a socket directory).
bool runPgTool(const QString& tool, const QUrl& server, const QStringList& args, QString* error) {
    // A host query item takes the place of the URL host, so a socket directory can be named; user,
    // password and port are set only when the URL has them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QUrlQuery query(server);
    env.insert(QStringLiteral("PGHOST"), query.hasQueryItem(QStringLiteral("host"))
                                             ? query.queryItemValue(QStringLiteral("host"))
                                             : server.host());
    if (!server.userName().isEmpty())
        env.insert(QStringLiteral("PGUSER"), server.userName());
    if (!server.password().isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), server.password());
    if (server.port() > 0)
        env.insert(QStringLiteral("PGPORT"), QString::number(server.port()));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, QStringList{QStringLiteral("--maintenance-db=") + server.path().mid(1)} + args);
    // Success needs the tool to finish within 30 seconds, exit normally and return code 0.
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = tool + QStringLiteral(": ") + p.errorString() + u' ' + QString::fromUtf8(p.readAll());
    return ok;
}

} // namespace

ServiceProcess::ServiceProcess(QStringList extraArgs) : m_extra(std::move(extraArgs)) {
    const QString server = qEnvironmentVariable("LINGROVE_TEST_PG");
    m_postgres = !server.isEmpty();
    if (m_postgres)
        createPostgresDatabase(server);
}

ServiceProcess::~ServiceProcess() {
    stop();
    if (!m_pgName.isEmpty())
        // --force: the stopped service's session may still be closing on the server.
        runPgTool(QStringLiteral("dropdb"), QUrl(qEnvironmentVariable("LINGROVE_TEST_PG")),
                  {QStringLiteral("--force"), m_pgName}, nullptr);
}

void ServiceProcess::createPostgresDatabase(const QString& server) {
    const QUrl url(server);
    // The UUID in its 128-bit hex form gives each instance a distinct database name made only of
    // letters and digits.
    const QString name = QStringLiteral("lgtest_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!runPgTool(QStringLiteral("createdb"), url, {name}, &m_error))
        return; // start() fails with m_error
    m_pgName = name;
    QUrl db = url;
    db.setPath(u'/' + name);
    // The spec keeps the server URL's credentials, port and query, with only the path changed to
    // the new database.
    m_pgSpec = db.toString();
}

QString ServiceProcess::databaseSpec() const {
    // Without PostgreSQL the database is a SQLite file inside the instance's data directory.
    return usesPostgres() ? m_pgSpec : QStringLiteral("sqlite:") + m_dir.path() + QStringLiteral("/lingrove.db");
}

QString ServiceProcess::binary() {
    return QStringLiteral(LINGROVE_SERVICE_BINARY);
}

// Shared by start and runCommand, so both use the same data directory and database.
QStringList ServiceProcess::arguments() const {
    QStringList args{QStringLiteral("--data"), m_dir.path()};
    if (usesPostgres())
        args << QStringLiteral("--db") << m_pgSpec;
    return args + m_extra;
}

bool ServiceProcess::start(int timeoutMs) {
    if (m_postgres && m_pgSpec.isEmpty())
        return false; // the database could not be made; m_error says why
    m_process.setProgram(binary());
    // A restart keeps the address, so clients that knew the service find it again.
    const QString port = m_baseUrl.isEmpty() ? QStringLiteral("0") : m_baseUrl.section(u':', -1);
    m_process.setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                                       QStringLiteral("127.0.0.1:") + port} +
                           arguments());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (https?://\\S+)"));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Polls in 200 ms steps and matches against everything read so far, so a line split across
    // reads is still found; it stops early once the process has exited.
    while (clock.elapsed() < timeoutMs) {
        if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
            break;
        output += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return true;
        }
    }
    // Both output streams go into the error, so the reason for a failed start is visible.
    m_error = QString::fromUtf8(output + m_process.readAllStandardError());
    stop();
    return false;
}

void ServiceProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first, and kills it only if it has not finished after five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void ServiceProcess::kill() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

// The exit code is -1 when the command crashed; only standard output is returned, after at most 20
// seconds of waiting.
QByteArray ServiceProcess::runCommand(const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(binary(), args + arguments());
    p.waitForFinished(20000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

} // namespace lg::test
