#pragma once
// A small HTTP/1.1 server for the service: keep-alive, one request at a time per connection, body
// caps checked before a body is read, time limits against idle and slow clients, optional TLS.
// A handler that throws is answered for (503 for Unavailable, else 500) and the server goes on.

#include "http_message.h"

#include <QObject>
#include <QSslConfiguration>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace lg::service {

class HttpServer : public QObject {
    Q_OBJECT
public:
  // Call exactly once with the response, now or later, from any thread; calls after the client
  // left are dropped.
  using Respond = std::function<void(HttpResponse)>;
  using AsyncHandler = std::function<void(const HttpRequest&, Respond)>;
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  struct Limits {
      qint64 maxBody = 64 * 1024;
      qsizetype maxHead = 16 * 1024;
      int maxHeaders = 100;
      int requestMs = 30000; // a request must arrive whole within this
      int idleMs = 60000;    // a kept-alive connection with nothing to do is closed
      int maxConnections = 512;
    };

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // An exact path ("/api/next"), or a prefix ending in "/" ("/packs/") that matches longer paths.
    void route(const QByteArray& method, const QString& path, Handler handler, qint64 maxBody = -1);
    void routeAsync(const QByteArray& method, const QString& path, AsyncHandler handler, qint64 maxBody = -1);
    // Exactly this path, also when it ends in "/" (a page's address such as "/lingrove/features/").
    void routeExact(const QByteArray& method, const QString& path, Handler handler);

    void setLimits(const Limits& limits) { m_limits = limits; }
    void setTls(const QSslConfiguration& tls) { m_tls = tls; }

    bool listen(const QHostAddress& address, quint16 port);

    // The answer to a handler that threw (call inside a catch block): 503 for Unavailable, 500 for
    // anything else, and a log line naming the request.
    static HttpResponse failure(const HttpRequest& request);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorString() const;

private:
    struct Route {
        AsyncHandler handler;
        qint64 maxBody;
    };
    struct Connection;

    void onConnection();
    void onReadable(const std::shared_ptr<Connection>& c);
    void onWritten(const std::shared_ptr<Connection>& c);
    void dispatch(const std::shared_ptr<Connection>& c, HttpRequest request);
    void send(const std::shared_ptr<Connection>& c, const HttpResponse& response, bool close);
    void endWriting(const std::shared_ptr<Connection>& c);
    void drop(QTcpSocket* socket);
    const Route* find(const QByteArray& method, const QString& path, bool* pathKnown) const;
    qint64 bodyLimitFor(const QByteArray& method, const QString& path) const;

    QTcpServer* m_server = nullptr;
    std::optional<QSslConfiguration> m_tls;
    Limits m_limits;
    std::map<QByteArray, std::map<QString, Route>> m_exact;  // method -> path -> route
    std::map<QByteArray, std::map<QString, Route>> m_prefix; // method -> prefix -> route
    std::map<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
};

} // namespace lg::service
