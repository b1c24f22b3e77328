#pragma once
// One HTTP exchange with a time limit and a size cap, reduced to what the callers need: either
// a complete reply (status and body) or the name of the failure that prevented one.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <chrono>
#include <functional>

class QHttpMultiPart;
class QNetworkAccessManager;

namespace lg {

struct HttpOutcome {
    bool replied = false; // a complete reply arrived
    int status = 0;
    QByteArray body;
    QString failure; // short name of what went wrong when nothing complete arrived
    QString detail;  // the network layer's own words for it, when it has any
};

// Failure names of our own limits (the others are the network layer's error names).
inline constexpr auto kFailureTimeout = "TimeoutException";
inline constexpr auto kFailureStalled = "TransferStalled";
inline constexpr auto kFailureTooLarge = "ReplyTooLarge";

struct HttpLimits {
    // The whole exchange; zero for no overall limit (a long download limited by `stall` instead).
    std::chrono::milliseconds limit{25000};
    // When true, the limit covers only the wait for the reply's head; the body is not timed.
    bool headOnly = false;
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
    // When not zero, the exchange fails once nothing has moved for this long.
    std::chrono::milliseconds stall{0};
    // Told (bytes received, bytes announced or -1) as the body of a 2xx reply arrives.
    std::function<void(qint64 received, qint64 total)> onProgress;
};

// method is "GET", "POST" or "DELETE"; a body is sent only with POST. A GET follows redirects
// that do not lower security; any other method never follows one (a 3xx is its reply), because
// Qt re-sends a redirected POST as a GET, and a GET's 200 must not pass for the POST's.
QCoro::Task<HttpOutcome> httpExchange(QNetworkAccessManager& nam, QNetworkRequest request, QString method,
                                      QByteArray body, HttpLimits limits);
// A multipart POST; the exchange takes ownership of the parts.
QCoro::Task<HttpOutcome> httpExchangeMultipart(QNetworkAccessManager& nam, QNetworkRequest request,
                                               QHttpMultiPart* parts, HttpLimits limits);

} // namespace lg
