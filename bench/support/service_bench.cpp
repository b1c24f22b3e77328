#include "service_bench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace bench {

ServiceProcess::ServiceProcess(const QString& binary, const QString& content, const QString& packs, const QString& db,
                               const QStringList& extra) {
    QStringList args{"serve", "--listen", "127.0.0.1:0", "--data", m_data.path()};
    if (!content.isEmpty()) args << "--content" << content;
    if (!packs.isEmpty()) args << "--packs" << packs;
    if (!db.isEmpty()) args << "--db" << db;
    args << extra;
    m_process.setProgram(binary);
    m_process.setArguments(args);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    static const QRegularExpression listening(QStringLiteral("listening on (https?://\\S+)"));
    QElapsedTimer started;
    started.start();
    QByteArray output;
    while (m_base.isEmpty() && started.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        output += m_process.readAllStandardOutput() + m_process.readAllStandardError();
        if (const auto m = listening.match(QString::fromUtf8(output)); m.hasMatch()) m_base = m.captured(1);
    }
    if (m_base.isEmpty()) std::fprintf(stderr, "the service did not start:\n%s\n", output.constData());
}

ServiceProcess::~ServiceProcess() {
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) m_process.kill();
}

namespace {

Reply await(QNetworkReply* reply, const QElapsedTimer& timer) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
              QJsonDocument::fromJson(reply->readAll()).object(), double(timer.nsecsElapsed()) / 1e6};
    reply->deleteLater();
    return out;
}

} // namespace

Reply Client::get(const QString& path, const QUrlQuery& query) {
    QUrl url(m_base + path);
    if (!query.isEmpty()) url.setQuery(query);
    QNetworkRequest request(url);
    if (!token.isEmpty()) request.setRawHeader("x-device-token", token);
    QElapsedTimer timer;
    timer.start();
    return await(m_nam.get(request), timer);
}

Reply Client::post(const QString& path, const QJsonObject& body) {
    QNetworkRequest request(QUrl(m_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty()) request.setRawHeader("x-device-token", token);
    QElapsedTimer timer;
    timer.start();
    return await(m_nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)), timer);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

void report(const QString& what, const std::vector<double>& ms, int decimals, int width) {
    if (ms.empty()) return;
    std::printf("%-*s n=%zu  p50 %.*f ms  p95 %.*f ms  max %.*f ms\n", width, qPrintable(what), ms.size(), decimals,
                percentile(ms, 0.5), decimals, percentile(ms, 0.95), decimals, *std::max_element(ms.begin(), ms.end()));
}

} // namespace bench
