#include "data/api/http_exchange.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

// Codes below 200 are network-layer failures (refused, reset, cut mid-body, cancelled by our own
// limits); most codes above mirror an HTTP status that did arrive (Qt maps 400 to a "protocol"
// code too), except the two that mean the reply itself could not be understood.
bool isTransportError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    if (code == 0)
        return false;
    return code < 200 || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

QString errorName(QNetworkReply::NetworkError error) {
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : u"NetworkError"_s;
}

QCoro::Task<HttpOutcome> finish(QNetworkReply* reply, HttpLimits limits) {
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    bool stalled = false;
    bool tooLarge = false;

    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    if (limits.limit.count() > 0) {
        timer.start(limits.limit);
        if (limits.headOnly)
            QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, &QTimer::stop);
    }

    // Restarted whenever bytes move either way.
    QTimer idle;
    idle.setSingleShot(true);
    if (limits.stall.count() > 0) {
        QObject::connect(&idle, &QTimer::timeout, reply, [&stalled, reply] {
            stalled = true;
            reply->abort();
        });
        const auto moved = [&idle] { idle.start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, moved);
        QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, moved);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, moved);
        QObject::connect(reply, &QNetworkReply::readyRead, &idle, moved);
        idle.start(limits.stall);
    }

    // Refuse a body larger than the cap as soon as it is announced or exceeded, before holding it.
    const auto refuse = [&tooLarge, reply] {
        tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&tooLarge, refuse, max = limits.maxBodyBytes](qint64, qint64 total) {
                         if (!tooLarge && total > max)
                             refuse();
                     });
    // Every chunk (Qt's own progress signal is throttled): the body is held unread until the end,
    // so what is available is what has arrived.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&tooLarge, &limits, refuse, reply] {
        if (tooLarge)
            return;
        if (reply->bytesAvailable() > limits.maxBodyBytes) {
            refuse();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!limits.onProgress || status < 200 || status >= 300)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        limits.onProgress(reply->bytesAvailable(), announced.isValid() ? announced.toLongLong() : -1);
    });

    co_await reply;

    HttpOutcome out;
    if (!guard) {
        out.failure = u"OperationCanceledError"_s;
        co_return out;
    }
    timer.stop();
    idle.stop();
    QObject::disconnect(reply, nullptr, &timer, nullptr);
    QObject::disconnect(reply, nullptr, &idle, nullptr);
    reply->disconnect(reply); // drop the lambdas that point at this frame
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        out.failure = QString::fromLatin1(kFailureTimeout);
    } else if (stalled) {
        out.failure = QString::fromLatin1(kFailureStalled);
    } else if (tooLarge) {
        out.failure = QString::fromLatin1(kFailureTooLarge);
    } else if (isTransportError(error) || !status.isValid()) {
        out.failure = errorName(error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error);
        out.detail = reply->errorString();
    } else {
        out.body = reply->readAll();
        // Qt 6.4 now and then reports a connection closed mid-body as a finished reply: a plain
        // (not re-encoded, not redirected) body shorter than announced is a cut reply.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool plain = reply->rawHeader("content-encoding").isEmpty() &&
                           !reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() &&
                           reply->url() == reply->request().url();
        if (plain && announced.isValid() && announced.toLongLong() != out.body.size()) {
            out.failure = u"RemoteHostClosedError"_s;
            out.detail = u"the reply ended after %1 of %2 bytes"_s.arg(out.body.size()).arg(announced.toLongLong());
            out.body.clear();
        } else {
            out.replied = true;
            out.status = status.toInt();
        }
    }
    reply->deleteLater();
    co_return out;
}

// Only a GET may follow a redirect; see the header.
void setRedirects(QNetworkRequest& request, bool follow) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         follow ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
}

} // namespace

QCoro::Task<HttpOutcome> httpExchange(QNetworkAccessManager& nam, QNetworkRequest request, QString method,
                                      QByteArray body, HttpLimits limits) {
    setRedirects(request, method != u"POST" && method != u"DELETE");
    QNetworkReply* reply = nullptr;
    if (method == u"POST")
        reply = nam.post(request, body);
    else if (method == u"DELETE")
        reply = nam.deleteResource(request);
    else
        reply = nam.get(request);
    co_return co_await finish(reply, limits);
}

QCoro::Task<HttpOutcome> httpExchangeMultipart(QNetworkAccessManager& nam, QNetworkRequest request,
                                               QHttpMultiPart* parts, HttpLimits limits) {
    setRedirects(request, false);
    QNetworkReply* reply = nam.post(request, parts);
    parts->setParent(reply);
    co_return co_await finish(reply, limits);
}

} // namespace lg
