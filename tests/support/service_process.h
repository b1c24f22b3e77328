#pragma once
// The real lingrove-service, started for a test on a free loopback port with its own temporary
// data directory, and stopped when the object goes away. When LINGROVE_TEST_PG names a PostgreSQL
// server (tests/support/with-postgres.sh sets it), each instance gets a fresh database there,
// dropped afterwards; otherwise SQLite in the data directory.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace lg::test {

class ServiceProcess {
public:
    // extraArgs are passed after the defaults (--listen 127.0.0.1:0 --data <tmp> [--db <pg>]); a later --db wins.
    explicit ServiceProcess(QStringList extraArgs = {});
    ~ServiceProcess();

    // Starts and waits for the "listening on" line; false (with the output in error()) on failure.
    // Started again after stop(), it listens on the same port with the same data.
    bool start(int timeoutMs = 20000);
    void stop();
    // Ends the service at once (SIGKILL), as a crash or a power-off of the process would.
    void kill();
    // Runs a subcommand against the same data directory and returns its standard output.
    QByteArray runCommand(const QStringList& args, int* exitCode = nullptr);

    [[nodiscard]] QString baseUrl() const { return m_baseUrl; }
    [[nodiscard]] QString dataDir() const { return m_dir.path(); }
    // The database the service uses, as its --db option spells it.
    [[nodiscard]] QString databaseSpec() const;
    [[nodiscard]] bool usesPostgres() const { return m_postgres; }
    [[nodiscard]] QString error() const { return m_error; }
    // For a test that stops and continues the process from outside (SIGSTOP, SIGCONT).
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    [[nodiscard]] static QString binary();

private:
    QStringList arguments() const;
    void createPostgresDatabase(const QString& server);
    bool m_postgres = false;
    QString m_pgSpec; // the fresh database's address; empty when it could not be made
    QString m_pgName;
    QTemporaryDir m_dir;
    QStringList m_extra;
    QProcess m_process;
    QString m_baseUrl;
    QString m_error;
};

} // namespace lg::test
