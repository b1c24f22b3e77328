#pragma once
// The failure of a pack operation: a download answered with another status than 200 ("HTTP 404"),
// a lost connection, a file that could not be written, or a pack whose rows hold values of the
// wrong type. status is the HTTP status when one arrived, else 0.

#include <QByteArray>
#include <QString>
#include <exception>

namespace lg {

class PackError : public std::exception {
  public:
    PackError(int status, QString message)
        : status(status), message(std::move(message)), m_what(this->message.toUtf8()) {}

    [[nodiscard]] const char* what() const noexcept override { return m_what.constData(); }

    int status;
    QString message;

  private:
    QByteArray m_what;
};

} // namespace lg
