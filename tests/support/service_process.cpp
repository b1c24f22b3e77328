#include "support/service_process.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#ifndef LINGROVE_SERVICE_BINARY
#define LINGROVE_SERVICE_BINARY ""
#endif

namespace lg::test {

ServiceProcess::ServiceProcess(QStringList extraArgs) : m_extra(std::move(extraArgs)) {}

ServiceProcess::~ServiceProcess() {
    stop();
}

QString ServiceProcess::binary() {
    return QStringLiteral(LINGROVE_SERVICE_BINARY);
}

QStringList ServiceProcess::arguments() const {
    return QStringList{QStringLiteral("--data"), m_dir.path()} + m_extra;
}

bool ServiceProcess::start(int timeoutMs) {
    m_process.setProgram(binary());
    m_process.setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                                       QStringLiteral("127.0.0.1:0")} +
                           arguments());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (https?://\\S+)"));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
            break;
        output += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return true;
        }
    }
    m_error = QString::fromUtf8(output + m_process.readAllStandardError());
    stop();
    return false;
}

void ServiceProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QByteArray ServiceProcess::runCommand(const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(binary(), args + arguments());
    p.waitForFinished(20000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

} // namespace lg::test
