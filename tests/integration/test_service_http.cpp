// The service's HTTP server, run in this process, against hostile raw requests sent over a real
// socket: each one gets its answer (no reset, no silence), and the server goes on serving.

#include "errors.h"
#include "http/http_server.h"

#include <QTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <cstring>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using lg::service::HttpRequest;
using lg::service::HttpResponse;
using lg::service::HttpServer;

namespace {

// A whole response: its head, and as much body as its Content-Length says.
bool complete(const QByteArray& in) {
    // The head ends at the first blank line, and until that line has arrived the response cannot
    // be complete, so exchange goes on reading.
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0) return false;
    // The search runs on a lowercased copy so that any capitalisation of the header name matches;
    // ASCII lowering keeps every byte at its place, so the offset also holds in the original.
    const qsizetype at = in.toLower().indexOf("content-length:");
    const qsizetype eol = in.indexOf("\r\n", at);
    // 15 is the length of "content-length:", so the value starts right after the colon; with no
    // such header the body length is 0. For example, "Content-Length: 3" gives 3.
    const qsizetype length = at < 0 ? 0 : in.mid(at + 15, eol - at - 15).trimmed().toLongLong();
    // The + 4 skips the blank line itself. For example, a head whose blank line starts at offset
    // 40 with a length of 3 needs at least 40 + 4 + 3 = 47 bytes.
    return in.size() >= end + 4 + length;
}

// Sends the bytes on a new connection, closes our sending side when asked, and reads until one
// whole response, the server's close or a failure ("reset: …").
QByteArray exchange(quint16 port, const QByteArray& request, bool halfClose) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Both timeouts turn a silent server into a failing recv or send after 5 seconds, so the test
    // reports "reset: …" instead of hanging.
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // The address is loopback only, which matches the LocalHost address the server listens on in
    // initTestCase.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray in;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // send may take fewer bytes than it is offered, so the loop resumes from the count already
        // sent; a large row such as the 200 KB header needs several calls.
        for (qsizetype sent = 0; sent < request.size();) {
            // MSG_NOSIGNAL keeps a server that closes early from raising SIGPIPE in the test
            // process; the call fails instead and the loop ends.
            const ssize_t n =
                ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            // A server that answers and closes before the whole request is sent stops the sending
            // here, and the reading below still collects its answer.
            if (n <= 0) break;
            sent += n;
        }
        // With halfClose the server sees the end of input right after the request; the rows that
        // set it check that an answer still comes.
        if (halfClose) ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        // Reading stops at one whole response, so a server that keeps the connection open does not
        // leave recv waiting for the timeout.
        while (!complete(in)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                in.append(buffer, n);
            } else {
                // Zero means an orderly close and keeps what was read. A negative result (a reset
                // or the timeout) is marked, and the bytes read so far are kept after the mark so
                // the assertion message shows both.
                if (n < 0) in = "reset: " + QByteArray(std::strerror(errno)) + " after " + in;
                break;
            }
        }
    }
    ::close(fd);
    return in;
}

// Runs the exchange on another thread while this one serves.
QByteArray served(quint16 port, const QByteArray& request, bool halfClose = false) {
    // The server answers on this thread's event loop, so the blocking client needs its own thread;
    // calling exchange directly here would wait on a server that never gets to run.
    auto result = std::async(std::launch::async, exchange, port, request, halfClose);
    // qWait runs the event loop in 5 ms steps until the client thread has finished.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return result.get();
}

} // namespace

class ServiceHttpTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        m_server.route("GET", "/echo", [](const HttpRequest&) { return HttpResponse::json({{"ok", true}}); });
        m_server.route("POST", "/echo", [](const HttpRequest& r) {
            return HttpResponse::json({{"bytes", int(r.body.size())}});
        });
        // The answer comes 100 ms after the handler has returned, through respond on the server's
        // thread. This lets the half-closed row check that a late answer still reaches a client
        // that has closed its sending side.
        m_server.routeAsync("GET", "/later", [this](const HttpRequest&, HttpServer::Respond respond) {
            QTimer::singleShot(100, &m_server, [respond] { respond(HttpResponse::json({{"ok", true}})); });
        });
        // The explicit return type is needed because a lambda that only throws could not deduce
        // HttpResponse.
        m_server.route("GET", "/throw", [](const HttpRequest&) -> HttpResponse {
            throw std::runtime_error("a fault in a handler");
        });
        m_server.route("GET", "/unavailable", [](const HttpRequest&) -> HttpResponse {
            throw lg::service::Unavailable("the database went away");
        });
        // Port 0 lets the system pick a free port, which each row reads back through
        // m_server.port().
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }

    void everyRequestIsAnswered_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("halfClose"); // the client closes its sending side after the request
        QTest::addColumn<QByteArray>("status");
        const QByteArray post = "POST /echo HTTP/1.1\r\nHost: x\r\n";
        // Each row gives the raw bytes, whether the client half-closes, and the status the answer
        // must start with.
        QTest::newRow("plain") << QByteArray("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n") << false
                               << QByteArray("200");
        // Two equal lengths are accepted, and the body is read as 3 bytes.
        QTest::newRow("same length twice")
            << post + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc" << false << QByteArray("200");
        // Smuggling: a proxy in front could take another length than we do.
        QTest::newRow("differing lengths")
            << post + "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabcde" << false << QByteArray("400");
        QTest::newRow("length and transfer encoding")
            << post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << false << QByteArray("400");
        // A chunked body with no length is refused with 411 rather than read.
        QTest::newRow("chunked body") << post + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                      << false << QByteArray("411");
        QTest::newRow("signed length")
            << post + "Content-Length: +3\r\n\r\nabc" << false << QByteArray("400");
        QTest::newRow("space before colon")
            << post + "Content-Length : 3\r\n\r\nabc" << false << QByteArray("400");
        QTest::newRow("folded header")
            << QByteArray("GET /echo HTTP/1.1\r\nX-A: b\r\n c\r\n\r\n") << false << QByteArray("400");
        QTest::newRow("bare LF") << QByteArray("GET /echo HTTP/1.1\nHost: x\r\n\r\n") << false
                                 << QByteArray("400");
        // The array keeps the embedded zero byte. Subtracting 1 from sizeof drops only the
        // terminator, whereas building the QByteArray from the pointer alone would stop at the
        // zero.
        static const char nul[] = "GET /echo HTTP/1.1\r\nX-A: a\0b\r\n\r\n";
        QTest::newRow("NUL in a header") << QByteArray(nul, sizeof nul - 1) << false << QByteArray("400");
        QTest::newRow("HTTP/2 request line")
            << QByteArray("GET /echo HTTP/2.0\r\n\r\n") << false << QByteArray("400");
        QTest::newRow("header of 200 KB")
            << "GET /echo HTTP/1.1\r\nX-Big: " + QByteArray(200 * 1024, 'a') + "\r\n\r\n"
            << false << QByteArray("431");
        QByteArray many = "GET /echo HTTP/1.1\r\n";
        for (int i = 0; i < 300; ++i)
            many += "X-" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("too many headers") << many + "\r\n" << false << QByteArray("431");
        QTest::newRow("body too large") << post + "Content-Length: 200000\r\n\r\n" + QByteArray(200000, 'b')
                                        << false << QByteArray("413");
        QTest::newRow("half-closed") << QByteArray("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n") << true
                                     << QByteArray("200");
        QTest::newRow("half-closed, answered later")
            << QByteArray("GET /later HTTP/1.1\r\nHost: x\r\n\r\n") << true << QByteArray("200");
        QTest::newRow("half-closed with a body")
            << post + "Content-Length: 3\r\n\r\nabc" << true << QByteArray("200");
        QTest::newRow("handler throws")
            << QByteArray("GET /throw HTTP/1.1\r\n\r\n") << false << QByteArray("500");
        QTest::newRow("handler's database fails")
            << QByteArray("GET /unavailable HTTP/1.1\r\n\r\n") << false << QByteArray("503");
    }
    void everyRequestIsAnswered() {
        QFETCH(QByteArray, request);
        QFETCH(bool, halfClose);
        QFETCH(QByteArray, status);
        const QByteArray response = served(m_server.port(), request, halfClose);
        // The status is matched together with the space after it, so the whole code must match and
        // not just a prefix of it.
        QVERIFY2(response.startsWith("HTTP/1.1 " + status + ' '), response.left(200).constData());
        // Each refusal must also carry a JSON body with an "error" key.
        if (status != "200") QVERIFY2(response.contains("\"error\""), response.constData());
        // And the server still serves.
        QVERIFY(served(m_server.port(), "GET /echo HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 "));
    }

  private:
    // One server serves every row and is set up once in initTestCase; the follow-up request after
    // each row shows that the bad request left it serving.
    HttpServer m_server;
};

QTEST_GUILESS_MAIN(ServiceHttpTest)
#include "test_service_http.moc"
