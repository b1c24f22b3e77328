#pragma once
// One running program per user. The first start listens on a local socket; a later start hands its
// link (or a plain "show yourself") to it and exits, so a link clicked in a browser lands in the
// window the user already has.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace lg {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // Largest message accepted, in bytes of UTF-8; links and shared text stay far below it.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    // `serverName` is a socket path, or a bare name Qt places in the temporary directory.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // This user's name for the program's socket, in the per-user runtime directory where there is one.
    [[nodiscard]] static QString defaultServerName();

    [[nodiscard]] const QString& serverName() const { return m_serverName; }

    // Starts listening unless another instance already does. A socket left behind by a crashed
    // instance is removed. Returns whether this process is now the primary one.
    bool becomePrimary();
    [[nodiscard]] bool isPrimary() const;

    // Hands `message` to the primary instance and waits (blocking, at most `timeoutMs`) until it
    // confirms receipt. An empty message only asks it to show its window. Returns false when nobody
    // listens, the message is too large, or no confirmation came.
    bool sendToPrimary(const QString& message, int timeoutMs = 3000);

    // A connection that has not delivered a whole message within this time is dropped.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }

  signals:
    // A later start's link, or an empty text when it only asks for the window.
    void messageReceived(const QString& message);

  private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    [[nodiscard]] bool somebodyListens() const;

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    int m_idleTimeoutMs = 5000;
};

} // namespace lg
