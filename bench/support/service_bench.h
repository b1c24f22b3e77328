#pragma once
// What the benches of the real service share: starting lingrove-service on a fresh data directory
// (SQLite unless a database is named), timing loopback HTTP calls, and printing percentiles.

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <vector>

namespace bench {

struct Reply {
    int status = 0;
    QJsonObject json;
    double ms = 0;
};

// lingrove-service on 127.0.0.1 with a port of its own; stopped when this goes away.
class ServiceProcess {
  public:
    // `db` empty: SQLite in the temporary data directory; `content`, `packs` empty: the service's
    // own defaults. `extra` is added to the serve command.
    ServiceProcess(const QString& binary, const QString& content, const QString& packs, const QString& db,
                   const QStringList& extra = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Empty when the service did not start (the reason went to stderr).
    [[nodiscard]] const QString& base() const { return m_base; }

  private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_base;
};

class Client {
  public:
    explicit Client(QString base) : m_base(std::move(base)) {}

    Reply get(const QString& path, const QUrlQuery& query = {});
    Reply post(const QString& path, const QJsonObject& body);

    QByteArray token; // sent as x-device-token when set

  private:
    QString m_base;
    QNetworkAccessManager m_nam;
};

[[nodiscard]] double percentile(std::vector<double> values, double p);
// "what  n=…  p50 … ms  p95 … ms  max … ms", `what` padded to `width`; nothing for no times.
void report(const QString& what, const std::vector<double>& ms, int decimals = 1, int width = 40);

} // namespace bench
