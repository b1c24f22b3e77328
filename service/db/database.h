#pragma once
// The service's database: SQLite by default, PostgreSQL for deployments that outgrow one machine.
// Every statement is parameterised and written so that it runs unchanged on both.
//
// A failed statement, fetch, begin or commit is logged and thrown as DatabaseError, which the
// server answers as 503: no caller can go on with a half-done write or read a failure as "no row".

#include "errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lg::service {

class DatabaseError : public Unavailable {
  public:
    using Unavailable::Unavailable;
};

// One connection; use it from the thread that opened it (Qt's SQL connections are per thread).
class Database {
  public:
    // The rows of one statement. Its prepared statement goes back to the connection when the
    // Query is dropped, so each distinct statement is prepared once per connection.
    class Query {
      public:
        Query(Query&& other) noexcept = default;
        Query& operator=(Query&&) = delete;
        ~Query();
        // The next row; false after the last. A failed fetch throws.
        bool next();
        [[nodiscard]] QVariant value(int column) const { return m_query->value(column); }
        [[nodiscard]] int rowsAffected() const { return m_query->numRowsAffected(); }

      private:
        friend class Database;
        Query(Database* db, QString sql, std::unique_ptr<QSqlQuery> query)
            : m_db(db), m_sql(std::move(sql)), m_query(std::move(query)) {}
        Database* m_db;
        QString m_sql;
        std::unique_ptr<QSqlQuery> m_query;
    };

    // "sqlite:PATH" or "postgresql://user@host/db" (host may be a socket directory: host=/run/x).
    static std::unique_ptr<Database> open(const QString& spec, QString* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    [[nodiscard]] bool isPostgres() const { return m_postgres; }
    bool migrate(QString* error);
    [[nodiscard]] int schemaVersion();

    // Runs one statement with positional ("?") bindings.
    Query exec(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row; none when there is no row.
    std::optional<QVariant> scalar(const QString& sql, const QVariantList& binds = {});
    // The number a "SELECT COUNT(*) …" gives.
    qint64 count(const QString& sql, const QVariantList& binds = {});
    // A statement that cannot be prepared (ANALYZE, PRAGMA, DDL), run as it is.
    void run(const QString& sql);

    void begin();
    void commit();
    void rollback() noexcept;

    // SQLite: whether this connection copies the write-ahead log back into the database file
    // when it grows (off when a WalCheckpointer does that). Nothing on PostgreSQL.
    void setAutoCheckpoint(bool on);
    [[nodiscard]] bool autoCheckpoint() const { return m_autoCheckpoint; }

  private:
    Database() = default;
    std::unique_ptr<QSqlQuery> statement(const QString& sql);
    void giveBack(const QString& sql, std::unique_ptr<QSqlQuery> query) noexcept;
    [[noreturn]] void fail(const char* what, const QString& detail, const QString& sql = {});

    QSqlDatabase m_db;
    QString m_connection;
    bool m_postgres = false;
    bool m_autoCheckpoint = true;
    // Prepared statements not in use, by their text. Two uses of one text at once get two.
    std::unordered_map<QString, std::vector<std::unique_ptr<QSqlQuery>>> m_idle;
};

// Commits when told to, rolls back otherwise (also when an exception leaves the scope).
class Transaction {
  public:
    explicit Transaction(Database& db) : m_db(db) { db.begin(); }
    ~Transaction() {
        if (m_open) m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        m_db.commit();
        m_open = false;
    }

  private:
    Database& m_db;
    bool m_open = true;
};

} // namespace lg::service
