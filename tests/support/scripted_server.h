#pragma once

// A real HTTP/1.1 peer on loopback for transport tests: every answer is
// scripted and every request is recorded. It lives in the test's thread and
// is driven by the test's event loop.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace lg::test {

struct RecordedRequest {
    QByteArray method;                               // "GET", "POST", "DELETE"
    QByteArray path;                                 // request target as sent, with its query
    QMap<QByteArray, QByteArray> headers;            // names lower-cased
    QByteArray body;                                 // as received; multipart bodies stay raw
    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
};

struct ScriptedReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers
    QByteArray body;
    int delayMs = 0;              // wait this long before sending anything
    bool never = false;           // take the request and never answer
    bool closeMidBody = false;    // full Content-Length, about half the body, then close
    bool noContentLength = false; // body without Content-Length, ended by closing
    static ScriptedReply json(int status, const QByteArray& body);
};

class ScriptedServer : public QObject {
    Q_OBJECT
  public:
    explicit ScriptedServer(QObject* parent = nullptr);
    ~ScriptedServer() override;

    bool listen(); // 127.0.0.1, a free port
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void enqueue(ScriptedReply reply); // used in order, one per request
    void setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler);
    void setFallback(ScriptedReply reply); // when the queue is empty and no handler

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    bool waitForRequests(int count, int timeoutMs);

  signals:
    void requestReceived(const lg::test::RecordedRequest& request);

  private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onBytesWritten(QTcpSocket* socket);
    std::shared_ptr<Connection> find(QTcpSocket* socket);
    bool parseOne(Connection& c); // false when more bytes are needed or the stream is broken
    void reject(Connection& c);
    ScriptedReply choose(const RecordedRequest& request);
    void answerNext(const std::shared_ptr<Connection>& c);
    void send(const std::shared_ptr<Connection>& c, const RecordedRequest& request,
              const ScriptedReply& reply, bool closeAfter);
    void pump(const std::shared_ptr<Connection>& c);

    QTcpServer* m_server = nullptr;
    std::map<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
    QList<RecordedRequest> m_requests;
    QList<ScriptedReply> m_queue;
    std::function<ScriptedReply(const RecordedRequest&)> m_handler;
    ScriptedReply m_fallback;
};

// A base address on loopback where nothing listens: every request fails at once, like no connection.
QString deadAddress();

} // namespace lg::test
