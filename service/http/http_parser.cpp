#include "http_parser.h"

#include <QUrl>

namespace lg::service {

namespace {

HttpParse failure(int status, const char* message) {
    HttpParse p;
    p.state = HttpParse::State::Error;
    p.status = status;
    p.error = QString::fromLatin1(message);
    return p;
}

// RFC 9110 token characters: methods and header names.
bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (const char c : text) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && !QByteArrayView("!#$%&'*+-.^_`|~").contains(c)) return false;
    }
    return true;
}

// Visible characters only: no spaces, controls or bytes above ASCII in a request target.
bool isTarget(QByteArrayView text) {
    if (!text.startsWith('/')) return false;
    for (const char c : text)
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f) return false;
    return true;
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// 1*DIGIT, at most 18 of them; -1 otherwise (signs, spaces, lists, overflow).
qint64 contentLength(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 18) return -1;
    qint64 n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

HttpParse parseHttpRequest(QByteArrayView bytes, const HttpParseLimits& limits,
                           const std::function<qint64(const HttpRequest& head)>& bodyLimit) {
    // Empty lines before a request are ignored (some clients end a body with an extra CRLF).
    qsizetype start = 0;
    while (bytes.size() >= start + 2 && bytes[start] == '\r' && bytes[start + 1] == '\n')
        start += 2;
    const QByteArrayView rest = bytes.sliced(start);
    const qsizetype end =
        QByteArrayView(rest.data(), std::min(rest.size(), limits.maxHead + 4)).indexOf("\r\n\r\n");
    if (end < 0 || end + 4 > limits.maxHead) {
        if (end >= 0 || rest.size() > limits.maxHead) return failure(431, "request head too large");
        return {};
    }
    const QByteArrayView head = rest.first(end);
    if (head.contains('\0')) return failure(400, "a NUL byte in the request head");

    HttpRequest request;
    qint64 length = -1;
    bool chunked = false;
    int headers = 0;
    qsizetype lineStart = 0;
    for (bool first = true; lineStart <= head.size(); first = false) {
        qsizetype lineEnd = head.indexOf("\r\n", lineStart);
        if (lineEnd < 0) lineEnd = head.size();
        const QByteArrayView line = head.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (line.contains('\r') || line.contains('\n')) return failure(400, "lines must end with CRLF");
        if (first) {
            const qsizetype sp1 = line.indexOf(' ');
            const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
            if (sp1 < 0 || sp2 < 0) return failure(400, "malformed request line");
            const QByteArrayView method = line.first(sp1);
            const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
            const QByteArrayView version = line.sliced(sp2 + 1);
            if (!isToken(method) || !isTarget(target) || (version != "HTTP/1.1" && version != "HTTP/1.0"))
                return failure(400, "malformed request line");
            request.method = method.toByteArray();
            request.rawPath = target.toByteArray();
            const qsizetype q = request.rawPath.indexOf('?');
            request.path = QUrl::fromPercentEncoding(q < 0 ? request.rawPath : request.rawPath.left(q));
            if (q >= 0) request.query = QUrlQuery(QString::fromUtf8(request.rawPath.mid(q + 1)));
            continue;
        }
        if (++headers > limits.maxHeaders) return failure(431, "too many header fields");
        if (line.startsWith(' ') || line.startsWith('\t'))
            return failure(400, "folded header lines are not accepted");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon))) return failure(400, "malformed header");
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = trimmed(line.sliced(colon + 1)).toByteArray();
        if (name == "content-length") {
            const qint64 n = contentLength(value);
            if (n < 0) return failure(400, "bad content length");
            if (length >= 0 && n != length) return failure(400, "conflicting content lengths");
            length = n;
        } else if (name == "transfer-encoding") {
            chunked = true;
        }
        request.headers.insert(name, value);
    }
    if (chunked && length >= 0) return failure(400, "a content length beside a transfer encoding");
    if (chunked) return failure(411, "send the body with a content length");
    length = std::max<qint64>(length, 0);
    if (length > (bodyLimit ? bodyLimit(request) : limits.maxBody))
        return failure(413, "request body too large");

    const qsizetype headSize = start + end + 4;
    HttpParse p;
    p.size = headSize + qsizetype(length);
    if (bytes.size() < p.size) return p;
    request.body = bytes.sliced(headSize, qsizetype(length)).toByteArray();
    p.request = std::move(request);
    p.state = HttpParse::State::Complete;
    return p;
}

} // namespace lg::service
