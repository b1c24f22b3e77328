#include "http_server.h"

#include "errors.h"
#include "http_parser.h"

#include <QLoggingCategory>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lgHttp, "lingrove.service.http")

namespace lg::service {

namespace {

constexpr int kLingerMs = 5000;                  // a closing connection waits this long for its client
constexpr qint64 kMaxDrain = 16LL * 1024 * 1024; // and reads and drops at most this much meanwhile

} // namespace

// A request's bytes stay in the socket's own buffer until its answer has been written: a socket
// whose buffer is full is not read, so a client that half-closes after its request is not seen
// to leave (Qt would close the socket) before it has its answer.
struct HttpServer::Connection {
    QTcpSocket* socket = nullptr;
    qsizetype inFlight = 0; // bytes of the request being answered, still in the socket's buffer
    bool busy = false;      // a handler is working on a request
    bool arriving = false;  // part of the next request has arrived
    bool closing = false;   // answered for the last time: the rest is read and dropped
    bool writing = false;   // an answer is still leaving; the next request waits for it
    qint64 drained = 0;
    QTimer deadline; // request, idle or linger limit, whichever applies now
};

HttpServer::HttpServer(QObject* parent) : QObject(parent) {}

HttpServer::~HttpServer() {
    for (auto& [socket, c] : m_connections)
        socket->disconnect(this);
}

void HttpServer::route(const QByteArray& method, const QString& path, Handler handler, qint64 maxBody) {
    routeAsync(
        method, path, [handler = std::move(handler)](const HttpRequest& r, Respond respond) { respond(handler(r)); },
        maxBody);
}

void HttpServer::routeAsync(const QByteArray& method, const QString& path, AsyncHandler handler, qint64 maxBody) {
    auto& table = path.endsWith(u'/') && path.size() > 1 ? m_prefix : m_exact;
    table[method][path] = Route{std::move(handler), maxBody};
}

void HttpServer::routeExact(const QByteArray& method, const QString& path, Handler handler) {
    m_exact[method][path] =
        Route{[handler = std::move(handler)](const HttpRequest& r, Respond respond) { respond(handler(r)); }, -1};
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    if (m_tls) {
        auto* ssl = new QSslServer(this);
        ssl->setSslConfiguration(*m_tls);
        ssl->setHandshakeTimeout(m_limits.requestMs);
        m_server = ssl;
        connect(ssl, &QSslServer::errorOccurred, this, [](QSslSocket* socket, QAbstractSocket::SocketError) {
            socket->abort();
        });
    } else {
        m_server = new QTcpServer(this);
    }
    m_server->setMaxPendingConnections(m_limits.maxConnections);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::onConnection);
    return m_server->listen(address, port);
}

quint16 HttpServer::port() const {
    return m_server ? m_server->serverPort() : 0;
}

QString HttpServer::errorString() const {
    return m_server ? m_server->errorString() : QString();
}

void HttpServer::onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (static_cast<int>(m_connections.size()) >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        // Each answer leaves in one write; nothing is gained by holding it back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        c->deadline.setSingleShot(true);
        connect(&c->deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        c->deadline.start(m_limits.requestMs);
        m_connections[socket] = c;
        std::weak_ptr<Connection> weak = c;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto c = weak.lock())
                onReadable(c);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, weak] {
            if (auto c = weak.lock()) onWritten(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                drop(socket);
        });
        if (socket->bytesAvailable() > 0)
            onReadable(c);
    }
}

void HttpServer::drop(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->second->deadline.stop();
    it->second->socket = nullptr; // a late response finds nobody to write to
    m_connections.erase(it);
    socket->disconnect(this);
    socket->deleteLater();
}

qint64 HttpServer::bodyLimitFor(const QByteArray& method, const QString& path) const {
    bool known = false;
    const Route* route = find(method, path, &known);
    return route && route->maxBody >= 0 ? route->maxBody : m_limits.maxBody;
}

void HttpServer::onReadable(const std::shared_ptr<Connection>& c) {
    QTcpSocket* socket = c->socket;
    if (!socket) return;
    if (c->closing) {
        // Read and drop what the client still sends, so it reads our answer instead of a reset.
        if (socket->bytesAvailable() > 0) c->drained += socket->skip(socket->bytesAvailable());
        if (c->drained > kMaxDrain) socket->abort();
        return;
    }
    if (c->busy || c->writing || socket->bytesAvailable() == 0) return;
    if (!c->arriving) {
        c->arriving = true;
        c->deadline.start(m_limits.requestMs);
    }
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const HttpParseLimits limits{m_limits.maxHead, m_limits.maxHeaders, m_limits.maxBody};
    HttpParse parsed = parseHttpRequest(
        bytes, limits, [this](const HttpRequest& head) { return bodyLimitFor(head.method, head.path); });
    switch (parsed.state) {
    case HttpParse::State::NeedMore:
        return;
    case HttpParse::State::Error:
        c->busy = true;
        send(c, HttpResponse::error(parsed.status, parsed.error), true);
        return;
    case HttpParse::State::Complete:
        c->inFlight = parsed.size;
        // Nothing more is read from the client until this request is answered.
        socket->setReadBufferSize(std::max<qint64>(1, socket->bytesAvailable()));
        parsed.request.peer = socket->peerAddress();
        dispatch(c, std::move(parsed.request));
        return;
    }
}

const HttpServer::Route* HttpServer::find(const QByteArray& method, const QString& path, bool* pathKnown) const {
    *pathKnown = false;
    for (const auto& [m, routes] : m_exact) {
        const auto it = routes.find(path);
        if (it != routes.end()) {
            *pathKnown = true;
            if (m == method)
                return &it->second;
        }
    }
    const Route* best = nullptr;
    qsizetype bestLength = -1;
    for (const auto& [m, routes] : m_prefix) {
        for (const auto& [prefix, route] : routes) {
            if (path.startsWith(prefix) && path.size() > prefix.size()) {
                *pathKnown = true;
                if (m == method && prefix.size() > bestLength) {
                    best = &route;
                    bestLength = prefix.size();
                }
            }
        }
    }
    return best;
}

void HttpServer::dispatch(const std::shared_ptr<Connection>& c, HttpRequest request) {
    c->busy = true;
    c->deadline.stop();
    const bool close = request.header("connection").toLower() == "close";

    bool known = false;
    const Route* route = find(request.method, request.path, &known);
    if (!route) {
        send(c, HttpResponse::error(known ? 405 : 404, known ? QStringLiteral("method not allowed")
                                                             : QStringLiteral("no such endpoint")),
             close);
        return;
    }
    std::weak_ptr<Connection> weak = c;
    auto answered = std::make_shared<bool>(false);
    const Respond respond = [this, weak, close, answered](HttpResponse response) {
        if (QThread::currentThread() != thread()) {
            // From a worker: the connection is this thread's to write to.
            QMetaObject::invokeMethod(
                this,
                [this, weak, close, answered, response = std::move(response)]() mutable {
                    if (std::exchange(*answered, true)) return;
                    if (auto c = weak.lock(); c && c->socket) send(c, response, close);
                },
                Qt::QueuedConnection);
            return;
        }
        if (std::exchange(*answered, true))
            return;
        if (auto c = weak.lock(); c && c->socket)
            send(c, response, close);
    };
    // A fault in one request must not take the others down with the process.
    try {
        route->handler(request, respond);
    } catch (...) {
        respond(failure(request));
    }
}

HttpResponse HttpServer::failure(const HttpRequest& request) {
    int status = 500;
    QByteArray what = "an unknown exception";
    try {
        throw;
    } catch (const Unavailable& e) {
        status = 503;
        what = e.what();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    qCWarning(lgHttp).noquote() << request.method << request.path << "answered" << status << "after:" << what;
    return status == 503 ? HttpResponse::error(503, QStringLiteral("the service is not available, try again"))
                         : HttpResponse::error(500, QStringLiteral("internal error"));
}

void HttpServer::send(const std::shared_ptr<Connection>& c, const HttpResponse& response, bool close) {
    QTcpSocket* socket = c->socket;
    if (!socket)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                      "\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    // One write: a head and a body sent apart can wait on each other's acknowledgement.
    socket->write(head + response.body);
    socket->flush();
    c->busy = false;
    c->arriving = false;
    if (c->inFlight > 0) socket->skip(std::exchange(c->inFlight, 0));
    if (close) {
        // Lingering close: whatever else arrives is dropped, the answer is sent whole, then our
        // side is closed and the client's close (or the linger limit) ends the connection.
        c->closing = true;
        c->deadline.start(kLingerMs);
        socket->setReadBufferSize(0);
        onReadable(c);
        if (!c->socket) return; // it sent more than we drop
    } else {
        c->deadline.start(m_limits.idleMs);
    }
    c->writing = true;
    if (socket->bytesToWrite() == 0) endWriting(c);
}

void HttpServer::onWritten(const std::shared_ptr<Connection>& c) {
    if (c->writing && c->socket && c->socket->bytesToWrite() == 0) endWriting(c);
}

// The answer has left; now the client may be read again (or is told we are done).
void HttpServer::endWriting(const std::shared_ptr<Connection>& c) {
    c->writing = false;
    QTcpSocket* socket = c->socket;
    if (!socket) return;
    if (c->closing) {
        if (m_tls)
            socket->disconnectFromHost();
        else
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        return;
    }
    socket->setReadBufferSize(0);
    // A pipelined request may already be waiting in the buffer.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            this,
            [this, weak = std::weak_ptr<Connection>(c)] {
                if (auto c = weak.lock()) onReadable(c);
            },
            Qt::QueuedConnection);
}

} // namespace lg::service
