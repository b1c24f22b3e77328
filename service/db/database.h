#pragma once
// The service's database: SQLite by default, PostgreSQL for deployments that outgrow one machine.
// Every statement is parameterised and written so that it runs unchanged on both.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace lg::service {

class Database {
public:
    // "sqlite:PATH" or "postgresql://user@host/db" (host may be a socket directory: host=/run/x).
    static std::unique_ptr<Database> open(const QString& spec, QString* error);
    ~Database();

    [[nodiscard]] bool isPostgres() const { return m_postgres; }
    bool migrate(QString* error);
    [[nodiscard]] int schemaVersion();

    // Runs one statement with positional ("?") bindings; a failed statement is logged and leaves
    // the returned query inactive.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or none.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& binds = {});

    bool begin();
    bool commit();
    void rollback();

    QSqlDatabase& handle() { return m_db; }

private:
    Database() = default;
    QSqlDatabase m_db;
    QString m_connection;
    bool m_postgres = false;
};

// Commits when told to, rolls back otherwise.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db), m_open(db.begin()) {}
    ~Transaction() {
        if (m_open)
            m_db.rollback();
    }
    bool commit() {
        if (!m_open)
            return false;
        m_open = false;
        return m_db.commit();
    }

private:
    Database& m_db;
    bool m_open;
};

} // namespace lg::service
