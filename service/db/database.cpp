#include "database.h"

#include "migrations.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

Q_LOGGING_CATEGORY(lgDb, "lingrove.service.db")

namespace lg::service {

std::unique_ptr<Database> Database::open(const QString& spec, QString* error) {
    std::unique_ptr<Database> d(new Database);
    // Each instance gets its own connection name in Qt's registry, so several databases can be
    // open at once, and the destructor removes exactly this one.
    d->m_connection = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (spec.startsWith(u"sqlite:")) {
        d->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_connection);
        // mid(7) drops the "sqlite:" prefix, so "sqlite:/data/app.db" opens "/data/app.db". The
        // busy timeout makes a locked database wait up to 5000 ms before an error.
        d->m_db.setDatabaseName(spec.mid(7));
        d->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else if (spec.startsWith(u"postgresql://") || spec.startsWith(u"postgres://")) {
        const QUrl url(spec);
        d->m_postgres = true;
        d->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->m_connection);
        // The URL path "/mydb" becomes the database name "mydb".
        d->m_db.setDatabaseName(url.path().mid(1));
        d->m_db.setUserName(url.userName());
        d->m_db.setPassword(url.password());
        const QUrlQuery query(url);
        // A socket directory as ?host=/path, as libpq allows.
        d->m_db.setHostName(query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"))
                                                                         : url.host());
        // QUrl gives -1 when no port is written, and the driver's default port is then kept.
        if (url.port() > 0)
            d->m_db.setPort(url.port());
    } else {
        if (error)
            *error = QStringLiteral("unknown database: use sqlite:PATH or postgresql://…");
        return nullptr;
    }
    if (!d->m_db.open()) {
        if (error)
            *error = d->m_db.lastError().text();
        return nullptr;
    }
    try {
        if (!d->m_postgres) {
            // Readers never wait for the writer, and a crash of the process never loses a
            // committed answer (a power cut may lose the last ones; synchronous=FULL would not).
            d->run(QStringLiteral("PRAGMA journal_mode=WAL"));
            d->run(QStringLiteral("PRAGMA synchronous=NORMAL"));
            // SQLite turns foreign-key enforcement on per connection, so it is set on each open.
            d->run(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
    } catch (const DatabaseError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return d;
}

Database::~Database() {
    m_idle.clear(); // the statements go before their connection
    m_db.close();
    // Dropping this handle first lets removeDatabase find the connection no longer in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Always throws after logging, with the SQL's whitespace collapsed. Callers such as count rely on
// it never returning.
void Database::fail(const char* what, const QString& detail, const QString& sql) {
    qCWarning(lgDb).noquote() << what << detail
                              << (sql.isEmpty() ? QString() : QStringLiteral("in: ") + sql.simplified());
    throw DatabaseError(std::string(what) + ": " + detail.toStdString());
}

std::unique_ptr<QSqlQuery> Database::statement(const QString& sql) {
    // The last statement given back for this text is reused as already prepared, skipping another
    // prepare.
    if (const auto it = m_idle.find(sql); it != m_idle.end() && !it->second.empty()) {
        std::unique_ptr<QSqlQuery> query = std::move(it->second.back());
        it->second.pop_back();
        return query;
    }
    auto query = std::make_unique<QSqlQuery>(m_db);
    // PostgreSQL reads whole results: its one-row-at-a-time mode would lose an open result as
    // soon as another statement runs on the connection.
    query->setForwardOnly(!m_postgres);
    if (!query->prepare(sql)) fail("prepare failed:", query->lastError().text(), sql);
    return query;
}

void Database::giveBack(const QString& sql, std::unique_ptr<QSqlQuery> query) noexcept {
    query->finish(); // SQLite: ends the statement's read
    m_idle[sql].push_back(std::move(query));
}

Database::Query::~Query() {
    // Only a Query that still holds its statement puts it back into the pool.
    if (m_query) m_db->giveBack(m_sql, std::move(m_query));
}

bool Database::Query::next() {
    if (m_query->next()) return true;
    // A false from next means either the end of the rows or a failure; only the failure throws.
    if (m_query->lastError().isValid()) m_db->fail("fetch failed:", m_query->lastError().text(), m_sql);
    return false;
}

Database::Query Database::exec(const QString& sql, const QVariantList& binds) {
    // The Query exists before exec runs, so a failing statement still returns to the pool as the
    // exception unwinds.
    Query query(this, sql, statement(sql));
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.m_query->bindValue(int(i), binds[i]);
    if (!query.m_query->exec()) fail("statement failed:", query.m_query->lastError().text(), sql);
    return query;
}

// Returns nullopt only when there is no row; a SQL NULL comes back as a null QVariant.
// schemaVersion relies on this, since MAX over an empty table gives one NULL row, which it reads
// as 0.
std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& binds) {
    Query query = exec(sql, binds);
    if (query.next()) return query.value(0);
    return std::nullopt;
}

qint64 Database::count(const QString& sql, const QVariantList& binds) {
    const auto n = scalar(sql, binds);
    if (!n) fail("count failed:", QStringLiteral("no row"), sql);
    return n->toLongLong();
}

void Database::run(const QString& sql) {
    QSqlQuery query(m_db);
    if (!query.exec(sql)) fail("statement failed:", query.lastError().text(), sql);
}

void Database::begin() {
    if (!m_postgres) {
        // IMMEDIATE: the write lock is taken (or waited for) now, not at the first write, where a
        // transaction that has read could only fail once another connection has written.
        run(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    if (!m_db.transaction()) fail("begin failed:", m_db.lastError().text());
}

void Database::commit() {
    if (!m_db.commit()) fail("commit failed:", m_db.lastError().text());
}

void Database::rollback() noexcept {
    // noexcept and only logs, so it can be called while an exception is already unwinding.
    if (!m_db.rollback()) qCWarning(lgDb).noquote() << "rollback failed:" << m_db.lastError().text();
}

// 1000 pages is SQLite's default threshold, and 0 stops automatic checkpoints. The flag is
// recorded on PostgreSQL too, where nothing is run.
void Database::setAutoCheckpoint(bool on) {
    if (!m_postgres)
        run(on ? QStringLiteral("PRAGMA wal_autocheckpoint=1000")
               : QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    m_autoCheckpoint = on;
}

int Database::schemaVersion() {
    const auto v = scalar(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return v && !v->isNull() ? v->toInt() : 0;
}

bool Database::migrate(QString* error) {
    try {
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)"));
        const int current = schemaVersion();
        for (const Migration& migration : migrations()) {
            // With current version 2 and migrations 1 to 4, only 3 and 4 run, in list order.
            if (migration.version <= current) continue;
            Transaction tx(*this);
            for (const QString& statement : migration.statements)
                run(statement);
            // The version row is written in the same transaction as the migration's statements, so
            // it is committed together with them.
            exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {migration.version});
            tx.commit();
        }
        // Statements prepared before a change of the schema are not kept.
        m_idle.clear();
        return true;
    } catch (const DatabaseError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace lg::service
