#include "http_server.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace lg::service {

struct HttpServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    std::optional<HttpRequest> pending; // head parsed, body still arriving
    qint64 bodyLength = 0;
    bool busy = false;  // a handler is working on a request
    bool closing = false;
    qint64 discard = 0; // body bytes still to drop after an early refusal
    QTimer deadline;    // request or idle limit, whichever applies now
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
        c->deadline.setSingleShot(true);
        connect(&c->deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        c->deadline.start(m_limits.requestMs);
        m_connections[socket] = c;
        std::weak_ptr<Connection> weak = c;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto c = weak.lock())
                onReadable(c);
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

void HttpServer::onReadable(const std::shared_ptr<Connection>& c) {
    if (!c->socket)
        return;
    if (c->discard > 0) {
        // Drain the refused body so the client reads our answer instead of a reset connection.
        c->discard -= c->socket->read(std::min<qint64>(c->discard, c->socket->bytesAvailable())).size();
        if (c->discard <= 0)
            c->socket->disconnectFromHost();
        return;
    }
    if (c->closing)
        return;
    c->buffer += c->socket->readAll();
    while (!c->busy && !c->closing && c->socket) {
        if (!c->pending) {
            if (c->buffer.isEmpty())
                return;
            if (!parseHead(*c))
                return; // needs more bytes, or was answered with an error
            c->deadline.start(m_limits.requestMs);
        }
        if (c->buffer.size() < c->bodyLength)
            return;
        c->pending->body = c->buffer.left(c->bodyLength);
        c->buffer.remove(0, c->bodyLength);
        dispatch(c);
    }
}

// Parses the request line and headers when they are complete. Malformed or over-limit heads are
// answered here and the connection closed.
bool HttpServer::parseHead(Connection& c) {
    const qsizetype end = c.buffer.indexOf("\r\n\r\n");
    std::shared_ptr<Connection> self = m_connections.count(c.socket) ? m_connections[c.socket] : nullptr;
    auto fail = [&](int status, const QString& message) {
        if (self)
            send(self, HttpResponse::error(status, message), true);
        return false;
    };
    if (end < 0) {
        if (c.buffer.size() > m_limits.maxHead)
            return fail(431, QStringLiteral("request head too large"));
        return false;
    }
    if (end > m_limits.maxHead)
        return fail(431, QStringLiteral("request head too large"));
    const QList<QByteArray> lines = c.buffer.left(end).split('\n');
    c.buffer.remove(0, end + 4);

    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.") || !first[1].startsWith('/'))
        return fail(400, QStringLiteral("malformed request line"));
    HttpRequest request;
    request.method = first[0];
    request.rawPath = first[1];
    request.peer = c.socket->peerAddress();
    const qsizetype q = request.rawPath.indexOf('?');
    const QByteArray pathPart = q < 0 ? request.rawPath : request.rawPath.left(q);
    request.path = QUrl::fromPercentEncoding(pathPart);
    if (q >= 0)
        request.query = QUrlQuery(QString::fromUtf8(request.rawPath.mid(q + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400, QStringLiteral("malformed header"));
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    if (request.headers.contains("transfer-encoding"))
        return fail(411, QStringLiteral("send the body with a content length"));
    bool ok = true;
    const QByteArray lengthText = request.header("content-length");
    const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0)
        return fail(400, QStringLiteral("bad content length"));
    // Refused before a byte of the body is held; what was sent is read and dropped, within reason.
    if (length > bodyLimitFor(request.method, request.path)) {
        constexpr qint64 kMaxDrain = 16LL * 1024 * 1024;
        const qint64 arrived = std::min<qint64>(c.buffer.size(), length);
        c.buffer.clear();
        if (self && length - arrived <= kMaxDrain)
            self->discard = length - arrived;
        return fail(413, QStringLiteral("request body too large"));
    }
    c.bodyLength = length;
    c.pending = std::move(request);
    return true;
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

qint64 HttpServer::bodyLimitFor(const QByteArray& method, const QString& path) const {
    bool known = false;
    const Route* route = find(method, path, &known);
    return route && route->maxBody >= 0 ? route->maxBody : m_limits.maxBody;
}

void HttpServer::dispatch(const std::shared_ptr<Connection>& c) {
    HttpRequest request = std::move(*c->pending);
    c->pending.reset();
    c->bodyLength = 0;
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
    route->handler(request, [this, weak, close, answered](HttpResponse response) {
        if (std::exchange(*answered, true))
            return;
        if (auto c = weak.lock(); c && c->socket)
            send(c, response, close);
    });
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
    socket->write(head);
    socket->write(response.body);
    c->busy = false;
    if (close) {
        c->closing = true;
        if (c->discard > 0)
            c->deadline.start(5000); // give the client time to finish sending what we drop
        else
            socket->disconnectFromHost();
        return;
    }
    c->deadline.start(c->buffer.isEmpty() ? m_limits.idleMs : m_limits.requestMs);
    // A pipelined request may already be waiting in the buffer.
    if (!c->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, weak = std::weak_ptr<Connection>(c)] {
            if (auto c = weak.lock())
                onReadable(c);
        });
}

} // namespace lg::service
