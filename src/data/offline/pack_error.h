#pragma once
// The failure of a pack operation: a download answered with another status than 200 ("HTTP 404"),
// a lost connection, a file that could not be written, or a pack whose rows hold values of the
// wrong type. status is the HTTP status when one arrived, kNotSaved when this computer could not
// store the file, else 0.

#include <QByteArray>
#include <QString>
#include <exception>

namespace lg {

class PackError : public std::exception {
  public:
    PackError(int status, QString message)
        : status(status), message(std::move(message)), m_what(this->message.toUtf8()) {}

    [[nodiscard]] const char* what() const noexcept override { return m_what.constData(); }

    static constexpr int kNotSaved = -1;

    int status;
    QString message;

    // What the learner is told, in English (the caller translates it); message is for the log.
    [[nodiscard]] QString sentence() const {
        if (status == kNotSaved) return QStringLiteral("The dictionary could not be saved on this computer.");
        if (status == 404) return QStringLiteral("The Lingrove service does not offer this dictionary.");
        if (status >= 500)
            return QStringLiteral("The Lingrove service is not answering right now. Try again in a moment.");
        return QStringLiteral("Download failed — check the connection.");
    }

  private:
    QByteArray m_what;
};

} // namespace lg
