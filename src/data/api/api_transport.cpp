#include "data/api/api.h"
#include "data/api/service_url.h"

#include "data/l10n.h"
#include "data/log.h"
#include "data/store/token_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

const QByteArray kTokenHeader = QByteArrayLiteral("x-device-token");
const QString kQuotaText = QStringLiteral(
    "The free server allowance is used up for today — back after midnight UTC. The dictionary and "
    "downloaded packs keep working.");

// The service's answer to a fault it did not foresee says nothing a learner can act on; every
// other text of the service is written to be shown.
bool isCatchAllFailure(int status, const QString& text) {
    return status >= 500 && text == u"internal error";
}

// Strict UTF-8, then JSON; anything but an object reads as an empty object.
QJsonObject decodeReply(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

} // namespace

QString enc(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

Api::Api(ApiConfig config, TokenStore& tokens, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_tokens(tokens) {
    // Replies end with our own time limits; no transport-level retries or caches.
    m_nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkRequest Api::request(const QString& path) const {
    // The path is used exactly as written: callers have encoded their query values already.
    QNetworkRequest req(QUrl(m_config.baseUrl + path));
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return req;
}

HttpLimits Api::limits(std::chrono::milliseconds limit) const {
    HttpLimits l;
    l.limit = limit;
    l.maxBodyBytes = m_config.maxReplyBytes;
    return l;
}

QString Api::uiOrCurrent(const QString& ui) const {
    if (!ui.isEmpty()) return ui;
    return m_config.l10n ? m_config.l10n->language() : u"en"_s;
}

QString Api::t(const QString& english) const {
    return m_config.l10n ? m_config.l10n->t(english) : english;
}

QString Api::noReplyText(const HttpOutcome& outcome) const {
    if (outcome.failure == QLatin1String(kFailureTimeout) || outcome.failure == QLatin1String(kFailureStalled))
        return t(u"The Lingrove service took too long to answer. Check the connection and try again."_s);
    if (outcome.failure == QLatin1String(kFailureTooLarge))
        return t(u"The Lingrove service sent an answer too large to read."_s);
    return t(u"No connection to the Lingrove service."_s);
}

QString Api::failedReplyText(int status) const {
    if (status >= 500)
        return t(u"The Lingrove service is not answering right now. Try again in a moment."_s);
    return t(u"The Lingrove service could not handle this request (HTTP {count})."_s)
        .replace(u"{count}"_s, QString::number(status));
}

QString Api::serviceSentence(const QString& text) const {
    // The service words its refusals in English; the ones a learner can meet have translations here.
    // Shown as a sentence, it starts with a capital.
    QString sentence = t(text);
    if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
    return sentence;
}

ApiException Api::notPaired() const {
    // No bot answers for a service on this computer; the Cards page's "Start here" links at once.
    return ApiException(401, isLocalService(m_config.baseUrl)
                                 ? t(u"Not paired — choose Start here on the Cards page"_s)
                                 : t(u"Not paired — send /link to the bot"_s));
}

QCoro::Task<bool> Api::_isLinked() {
    const auto token = co_await m_tokens.deviceToken();
    co_return token && !token->isEmpty();
}

QCoro::Task<QJsonObject> Api::_send(QString method, QString path, bool auth, std::optional<QJsonObject> body) {
    QNetworkRequest req = request(path);
    // Qt's HTTP client labels every POST body, so the bodiless POST's "{}" is labelled JSON too
    // rather than left to default to a form encoding.
    if (body || method == u"POST")
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (auth) {
        const auto token = co_await m_tokens.deviceToken();
        if (!token || token->isEmpty())
            throw notPaired();
        req.setRawHeader(kTokenHeader, token->toUtf8());
    }
    QByteArray payload;
    if (method == u"POST")
        payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArrayLiteral("{}");

    const HttpOutcome outcome = co_await httpExchange(m_nam, req, method, payload, limits(m_config.sendLimit));
    if (!outcome.replied) {
        qCDebug(lgApi).noquote() << "Lingrove request failed: " + method + " " + path + " -> " + outcome.failure;
        throw ApiException(0, noReplyText(outcome));
    }
    QJsonObject reply = decodeReply(outcome.body);
    if (outcome.status == 200)
        co_return reply;

    const QJsonValue error = reply.value(u"error");
    QString message;
    if (error.isString() && error.toString() == u"quota") {
        message = t(kQuotaText);
    } else if (!error.isString() || isCatchAllFailure(outcome.status, error.toString())) {
        // No words of the service (a bare status, a proxy's page), or its catch-all for a fault of
        // its own: the details help the log, not the learner.
        qCDebug(lgApi).noquote() << "Lingrove request failed: " + method + " " + path + " -> HTTP "
                                        + QString::number(outcome.status) + " " + error.toString();
        message = failedReplyText(outcome.status);
    } else {
        message = serviceSentence(error.toString());
    }
    throw ApiException(outcome.status, message, error.isString());
}

QCoro::Task<bool> Api::checkToken(QString token) {
    QNetworkRequest req = request(u"/api/progress"_s);
    req.setRawHeader(kTokenHeader, token.trimmed().toUtf8());
    const HttpOutcome outcome = co_await httpExchange(m_nam, req, u"GET"_s, {},
                                                      limits(m_config.checkLimit));
    co_return outcome.replied && outcome.status == 200;
}

QCoro::Task<QString> Api::transcribe(QString filePath, QString language) {
    QNetworkRequest req = request(u"/api/transcribe"_s);
    // The service words its refusals (no recogniser, allowance spent) in the interface language.
    req.setRawHeader(QByteArrayLiteral("Accept-Language"), uiOrCurrent({}).toUtf8());
    if (const auto token = co_await m_tokens.deviceToken(); token && !token->isEmpty())
        req.setRawHeader(kTokenHeader, token->toUtf8());

    auto* file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        // Nothing was sent: to the caller this is the same as no reply.
        HttpOutcome unsent;
        throw ApiException(0, noReplyText(unsent));
    }
    auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    file->setParent(parts);
    QHttpPart lang;
    lang.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"language\""_s);
    lang.setBody(language.toUtf8());
    parts->append(lang);
    QHttpPart audio;
    const QString fileName = QFileInfo(filePath).fileName().replace(u'"', u'_');
    audio.setHeader(QNetworkRequest::ContentDispositionHeader,
                    u"form-data; name=\"audio\"; filename=\"%1\""_s.arg(fileName));
    audio.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    audio.setBodyDevice(file);
    parts->append(audio);

    HttpLimits l = limits(m_config.transcribeHeadLimit);
    l.headOnly = true;
    const HttpOutcome outcome = co_await httpExchangeMultipart(m_nam, req, parts, l);
    if (!outcome.replied) {
        qCDebug(lgApi).noquote() << "Lingrove request failed: POST /api/transcribe -> " + outcome.failure;
        throw ApiException(0, noReplyText(outcome));
    }
    const QJsonObject reply = decodeReply(outcome.body);
    if (outcome.status == 200) {
        const QJsonValue text = reply.value(u"text");
        co_return text.isString() ? text.toString().trimmed() : QString();
    }
    const QJsonValue error = reply.value(u"error");
    if (error.isString() && !isCatchAllFailure(outcome.status, error.toString()))
        throw ApiException(outcome.status, error.toString(), true);
    throw ApiException(outcome.status, failedReplyText(outcome.status), error.isString());
}

} // namespace lg
