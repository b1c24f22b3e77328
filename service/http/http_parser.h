#pragma once
// Reads one HTTP/1.1 request from the start of the bytes a connection has received so far. It
// needs no socket: the server hands it its buffer, a fuzzer anything at all.
//
// Strict where a lenient reading would let a proxy in front and this server see different
// requests: one Content-Length (repeats must agree), none beside Transfer-Encoding, no folded
// header lines, no space before a header's colon, CRLF line ends only.

#include "http_message.h"

#include <QByteArrayView>
#include <functional>

namespace lg::service {

struct HttpParseLimits {
    qsizetype maxHead = 16 * 1024; // request line and headers, blank line included
    int maxHeaders = 100;
    qint64 maxBody = 64 * 1024;
};

struct HttpParse {
    enum class State { NeedMore, Complete, Error };
    State state = State::NeedMore;
    HttpRequest request; // Complete: method, path, query, headers and body (not the peer)
    // Complete: the bytes the request took from the buffer. NeedMore: the bytes it needs once
    // its head has arrived, else 0.
    qsizetype size = 0;
    int status = 0; // Error: the status to answer with (400, 411, 413, 431)
    QString error;  // Error: why, for the {"error": …} answer
};

// `bodyLimit`, when given, is the largest body for a request with this head (instead of
// limits.maxBody); a larger Content-Length is refused as soon as the head is complete.
HttpParse parseHttpRequest(QByteArrayView bytes, const HttpParseLimits& limits,
                           const std::function<qint64(const HttpRequest& head)>& bodyLimit = {});

} // namespace lg::service
