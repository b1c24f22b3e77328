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
    d->m_connection = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (spec.startsWith(u"sqlite:")) {
        d->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_connection);
        d->m_db.setDatabaseName(spec.mid(7));
        d->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else if (spec.startsWith(u"postgresql://") || spec.startsWith(u"postgres://")) {
        const QUrl url(spec);
        d->m_postgres = true;
        d->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->m_connection);
        d->m_db.setDatabaseName(url.path().mid(1));
        d->m_db.setUserName(url.userName());
        d->m_db.setPassword(url.password());
        const QUrlQuery query(url);
        // A socket directory as ?host=/path, as libpq allows.
        d->m_db.setHostName(query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"))
                                                                         : url.host());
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
    if (!d->m_postgres) {
        // Readers never wait for the writer, and a crash never loses a committed answer.
        d->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        d->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        d->exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    return d;
}

Database::~Database() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery query(m_db);
    if (!query.prepare(sql)) {
        qCWarning(lgDb) << "prepare failed:" << query.lastError().text() << sql;
        return query;
    }
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qCWarning(lgDb) << "statement failed:" << query.lastError().text() << sql;
    return query;
}

std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery query = exec(sql, binds);
    if (query.isActive() && query.next())
        return query.value(0);
    return std::nullopt;
}

bool Database::begin() {
    return m_db.transaction();
}

bool Database::commit() {
    return m_db.commit();
}

void Database::rollback() {
    m_db.rollback();
}

int Database::schemaVersion() {
    const auto v = scalar(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return v && !v->isNull() ? v->toInt() : 0;
}

bool Database::migrate(QString* error) {
    QSqlQuery create(m_db);
    if (!create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)"))) {
        if (error)
            *error = create.lastError().text();
        return false;
    }
    const int current = schemaVersion();
    for (const Migration& migration : migrations()) {
        if (migration.version <= current)
            continue;
        Transaction tx(*this);
        for (const QString& statement : migration.statements) {
            QSqlQuery q(m_db);
            if (!q.exec(statement)) {
                if (error)
                    *error = QStringLiteral("migration %1: %2").arg(migration.version).arg(q.lastError().text());
                return false;
            }
        }
        exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {migration.version});
        if (!tx.commit()) {
            if (error)
                *error = m_db.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace lg::service
