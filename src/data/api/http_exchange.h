#pragma once
// One HTTP exchange with a time limit and a size cap, reduced to what the callers need: either
// a complete reply (status and body) or the name of the failure that prevented one.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <chrono>

class QHttpMultiPart;
class QNetworkAccessManager;

namespace lg {

struct HttpOutcome {
    bool replied = false; // a complete reply arrived
    int status = 0;
    QByteArray body;
    QString failure; // short name of what went wrong when nothing complete arrived
};

struct HttpLimits {
    std::chrono::milliseconds limit{25000};
    // When true, the limit covers only the wait for the reply's head; the body is not timed.
    bool headOnly = false;
    qint64 maxBodyBytes = 32LL * 1024 * 1024;
};

// method is "GET", "POST" or "DELETE"; a body is sent only with POST.
QCoro::Task<HttpOutcome> httpExchange(QNetworkAccessManager& nam, QNetworkRequest request, QString method,
                                      QByteArray body, HttpLimits limits);
// A multipart POST; the exchange takes ownership of the parts.
QCoro::Task<HttpOutcome> httpExchangeMultipart(QNetworkAccessManager& nam, QNetworkRequest request,
                                               QHttpMultiPart* parts, HttpLimits limits);

} // namespace lg
