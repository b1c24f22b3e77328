#pragma once
// The one error of every service call. status 0: no reply (no connection, time-out);
// 401/403: the device is not linked; anything else carries a message ready to show.

#include <QByteArray>
#include <QString>
#include <exception>

namespace lg {

class ApiException : public std::exception {
public:
    ApiException(int status, QString message, bool fromService = false)
        : status(status), message(std::move(message)), fromService(fromService), m_what(this->message.toUtf8()) {}

    [[nodiscard]] const char* what() const noexcept override { return m_what.constData(); }
    [[nodiscard]] bool isOffline() const { return status == 0; }
    [[nodiscard]] bool isUnpaired() const { return status == 401 || status == 403; }

    int status;
    QString message;
    // The reply carried the service's own {"error": text}, not a page from something in between
    // (a proxy, a captive portal) that happens to use the same status.
    bool fromService = false;

private:
    QByteArray m_what;
};

} // namespace lg
