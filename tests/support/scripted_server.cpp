/*
 * Serves scripted HTTP/1.1 replies on loopback sockets and records every well-formed request. Each
 * accepted socket gets a Connection. Bytes collect in its input buffer, and parseOne cuts out each
 * complete request, records it, emits requestReceived and queues it with the reply that choose
 * picks. answerNext takes queued requests strictly in order, holding back for `never` replies and
 * delays. send builds the response bytes, and pump writes them in pieces, resuming on
 * bytesWritten. When a reply is fully written, pump either closes the connection or moves to the
 * next queued request.
 */
#include "support/scripted_server.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>

namespace lg::test {

namespace {

// Large bodies are handed to the socket in pieces as it drains, so a 40 MB
// reply neither doubles in memory nor blocks the event loop.
constexpr qsizetype kChunk = 256 * 1024;
// Writing pauses once this much is still unsent in the socket, and onBytesWritten resumes it, so
// the socket's own buffer stays bounded.
constexpr qint64 kHighWater = 1024 * 1024;
// A head that never ends is a broken client, not a reason to buffer forever.
constexpr qsizetype kMaxHead = 64 * 1024;

// Codes missing from this table still produce a valid status line; their text is just the generic
// "Status", and the number is what the client reads.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// For these statuses send neither adds a Content-Length header nor writes body bytes, whatever the
// reply's body holds.
bool statusHasNoBody(int status) {
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

} // namespace

// Names are stored lower-cased by parseOne, so lower-casing the query makes lookup
// case-insensitive; QMap::value gives an empty array for a missing name.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    return headers.value(name.toLower());
}

ScriptedReply ScriptedReply::json(int status, const QByteArray& body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.emplaceBack("Content-Type", "application/json");
    return reply;
}

struct ScriptedServer::Connection {
    struct Pending {
        RecordedRequest request;
        ScriptedReply reply;
        bool closeAfter = false;
    };

    // Guarded: a slot on requestReceived may spin the event loop, and the
    // socket can be gone by the time control comes back here.
    QPointer<QTcpSocket> socket;
    QByteArray in;
    // Kept across reads so the blank-line search is not repeated while a body is still arriving.
    qsizetype headEnd = -1; // offset of the blank line once the head is complete
    qint64 bodyLength = 0;
    std::deque<Pending> pending; // parsed, answered strictly in arrival order
    bool answering = false;      // a reply is delayed or being written
    bool stalled = false;        // a `never` reply holds the connection
    bool closing = false;        // no more replies on this connection
    QByteArray out;
    qsizetype outPos = 0;
    bool closeWhenWritten = false;
};

// Until a test sets another, unscripted requests get a 404 JSON body.
ScriptedServer::ScriptedServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)),
      m_fallback(ScriptedReply::json(404, R"({"error":"no script"})")) {
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
}

ScriptedServer::~ScriptedServer() {
    // Sockets die with m_server; keep their last signals away from a half-destroyed server.
    for (auto& entry : m_connections) {
        // Disconnects every signal from the socket to this server, so a late disconnected() cannot
        // touch m_connections during destruction.
        if (entry.second->socket) entry.second->socket->disconnect(this);
    }
}

// Port 0 lets the system pick a free port; port() and baseUrl() report the one actually bound.
bool ScriptedServer::listen() {
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedServer::port() const {
    return m_server->serverPort();
}

QString ScriptedServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ScriptedServer::enqueue(ScriptedReply reply) {
    m_queue.append(std::move(reply));
}

void ScriptedServer::setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
    m_handler = std::move(handler);
}

void ScriptedServer::setFallback(ScriptedReply reply) {
    m_fallback = std::move(reply);
}

QList<RecordedRequest> ScriptedServer::requests() const {
    return m_requests;
}

int ScriptedServer::requestCount() const {
    return int(m_requests.size());
}

bool ScriptedServer::waitForRequests(int count, int timeoutMs) {
    // Both the early return and the final check read the recorded count, so a timeout still
    // reports true if enough requests have arrived.
    if (requestCount() >= count) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ScriptedServer::requestReceived, &loop, [&] {
        if (requestCount() >= count) loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return requestCount() >= count;
}

void ScriptedServer::onNewConnection() {
    // One newConnection signal may stand for several queued sockets, so all of them are drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Shared ownership lets delayed replies hold a weak_ptr and notice when the socket's entry
        // has been erased.
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        m_connections.emplace(socket, std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { onBytesWritten(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.erase(socket);
            socket->deleteLater();
        });
        // Bytes may have arrived before the signals were connected.
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

std::shared_ptr<ScriptedServer::Connection> ScriptedServer::find(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    return it == m_connections.end() ? nullptr : it->second;
}

void ScriptedServer::onReadyRead(QTcpSocket* socket) {
    const auto c = find(socket);
    if (!c) return;
    c->in.append(socket->readAll());
    // Pipelined requests are all parsed from one read; the loop stops once reject has marked the
    // connection as closing.
    while (!c->closing && parseOne(*c)) {
    }
    answerNext(c);
}

void ScriptedServer::onBytesWritten(QTcpSocket* socket) {
    if (const auto c = find(socket); c && c->answering && !c->out.isEmpty()) pump(c);
}

// Example: "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc" has headEnd 33, so the request is
// complete once 33 + 4 + 3 = 40 bytes are buffered.
bool ScriptedServer::parseOne(Connection& c) {
    if (c.headEnd < 0) {
        c.headEnd = c.in.indexOf("\r\n\r\n");
        if (c.headEnd < 0) {
            // No blank line after 64 KiB means the head will never end, so the connection is
            // refused rather than buffered further.
            if (c.in.size() > kMaxHead) reject(c);
            return false;
        }
    }

    RecordedRequest request;
    QByteArray version;
    // Splitting on '\n' and trimming each line also removes the '\r', so bare-LF heads parse as
    // well.
    const QList<QByteArray> lines = c.in.left(c.headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        reject(c);
        return false;
    }
    request.method = requestLine[0];
    request.path = requestLine[1];
    version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon and lines whose name would be empty.
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated headers are joined, so "Accept: a" then "Accept: b" reads back as "a, b".
        auto it = request.headers.find(name);
        if (it == request.headers.end())
            request.headers.insert(name, value);
        else
            it.value() += ", " + value;
    }

    // Request bodies framed by chunked encoding are not something our client sends.
    if (!request.header("transfer-encoding").isEmpty()) {
        reject(c);
        return false;
    }
    bool lengthOk = true;
    const QByteArray lengthText = request.header("content-length");
    // A missing Content-Length means an empty body; non-numeric or negative values refuse the
    // request.
    c.bodyLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
    if (!lengthOk || c.bodyLength < 0) {
        reject(c);
        return false;
    }
    const qint64 total = c.headEnd + 4 + c.bodyLength;
    // The body is incomplete; headEnd stays set, and the next read parses the head again from the
    // same buffer.
    if (c.in.size() < total) return false;

    request.body = c.in.mid(c.headEnd + 4, c.bodyLength);
    c.in.remove(0, total);
    c.headEnd = -1;
    c.bodyLength = 0;

    const QByteArray connectionHeader = request.header("connection").toLower();
    // The connection closes after this reply if the client said "close", or if it spoke HTTP/1.0
    // without asking for keep-alive.
    const bool closeAfter = connectionHeader.contains("close") ||
                            (version == "HTTP/1.0" && !connectionHeader.contains("keep-alive"));

    m_requests.append(request);
    // Emitted before a reply is chosen, so a listener may still script this request's answer.
    emit requestReceived(request);
    ScriptedReply reply = choose(request);
    c.pending.push_back({std::move(request), std::move(reply), closeAfter});
    return true;
}

// Queues a 400 with close set behind any requests already pending. Its empty request never has
// method HEAD, so the error body is always written.
void ScriptedServer::reject(Connection& c) {
    // Unreadable input is answered (after what came before it) and ends the connection;
    // it is not recorded, since no test scripted it.
    c.closing = true;
    c.in.clear();
    c.pending.push_back({{}, ScriptedReply::json(400, R"({"error":"malformed request"})"), true});
}

// A handler takes precedence and leaves the queue untouched; queued replies are used once each;
// the fallback is reused for every request after that.
ScriptedReply ScriptedServer::choose(const RecordedRequest& request) {
    if (m_handler) return m_handler(request);
    if (!m_queue.isEmpty()) return m_queue.takeFirst();
    return m_fallback;
}

void ScriptedServer::answerNext(const std::shared_ptr<Connection>& c) {
    if (c->answering || c->stalled || c->pending.empty() || !c->socket) return;

    Connection::Pending next = std::move(c->pending.front());
    c->pending.pop_front();
    // Nothing clears stalled, so this connection sends nothing more; it only ends when the peer
    // disconnects.
    if (next.reply.never) {
        // Later requests on this connection queue behind the silent one, as HTTP/1.1 demands.
        c->stalled = true;
        return;
    }
    c->answering = true;
    // answering stays true during the wait so later requests cannot overtake this one. The timer
    // is parented to the socket, and the weak_ptr skips sending if the connection was already
    // erased.
    if (next.reply.delayMs > 0) {
        std::weak_ptr<Connection> weak = c;
        QTimer::singleShot(next.reply.delayMs, c->socket.data(), [this, weak, next = std::move(next)] {
            if (const auto alive = weak.lock()) send(alive, next.request, next.reply, next.closeAfter);
        });
        return;
    }
    send(c, next.request, next.reply, next.closeAfter);
}

void ScriptedServer::send(const std::shared_ptr<Connection>& c, const RecordedRequest& request,
                          const ScriptedReply& reply, bool closeAfter) {
    // The peer may have gone while a delay ran.
    if (!c->socket || c->socket->state() != QAbstractSocket::ConnectedState) return;

    bool userLength = false;
    for (const auto& h : reply.headers) {
        const QByteArray name = h.first.toLower();
        userLength = userLength || name == "content-length";
        closeAfter = closeAfter || (name == "connection" && h.second.toLower().contains("close"));
    }
    // A HEAD reply still announces the full body length but carries no body bytes.
    const bool noBody = statusHasNoBody(reply.status) || request.method == "HEAD";
    // Both of these replies depend on the close to end the body, so the connection must close.
    closeAfter = closeAfter || reply.closeMidBody || reply.noContentLength;

    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    if (!userLength && !reply.noContentLength && !statusHasNoBody(reply.status))
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter) out += "Connection: close\r\n";
    out += "\r\n";
    // Example: a 7-byte body with closeMidBody announces Content-Length 7, sends 3 bytes, then
    // closes, so the client sees a truncated body.
    if (!noBody) out += reply.closeMidBody ? reply.body.left(reply.body.size() / 2) : reply.body;

    c->out = std::move(out);
    c->outPos = 0;
    c->closeWhenWritten = closeAfter;
    // Stops onReadyRead from parsing further requests on this connection.
    if (closeAfter) c->closing = true;
    pump(c);
}

// Example: a 40 MB body goes out as four 256 KiB writes, reaching the 1 MiB high-water mark; each
// bytesWritten signal then tops the buffer up again.
void ScriptedServer::pump(const std::shared_ptr<Connection>& c) {
    QTcpSocket* socket = c->socket;
    if (!socket) return;
    while (c->outPos < c->out.size() && socket->bytesToWrite() < kHighWater) {
        const qsizetype n = std::min(kChunk, c->out.size() - c->outPos);
        if (socket->write(c->out.constData() + c->outPos, n) != n)
            return; // the peer is gone; disconnected() cleans up
        c->outPos += n;
    }
    if (c->outPos < c->out.size()) return; // resumed from bytesWritten

    c->out.clear();
    c->outPos = 0;
    c->answering = false;
    if (c->closeWhenWritten) {
        // Requests that were pipelined behind a closing reply are dropped unanswered.
        c->pending.clear();
        socket->disconnectFromHost(); // flushes what is buffered, then closes
        return;
    }
    answerNext(c);
}

// Binds a free loopback port and releases it at once, so the returned address has no listener and
// connections to it are refused.
QString deadAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace lg::test
