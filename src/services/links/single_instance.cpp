#include "services/links/single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace lg {

namespace {

Q_LOGGING_CATEGORY(lgLinks, "lingrove.links")

constexpr qint64 kHeaderBytes = 4;
constexpr char kAck = '\x01';

QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty()) name = QDir::homePath();
    return name;
}

// Where the socket lives as a file (Unix), so a lock can sit beside it.
QString lockPath(const QString& serverName) {
    const QString base = QDir::isAbsolutePath(serverName) ? serverName : QDir::tempPath() + u'/' + serverName;
    return base + QStringLiteral(".lock");
}

// The socket file is already owner-only; this also turns away a peer running as somebody else,
// should the file's permissions ever be loosened.
bool sameUser([[maybe_unused]] QLocalSocket* socket) {
#ifdef Q_OS_LINUX
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == ::geteuid();
#else
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close(); // removes the socket file, so the next start needs no recovery
}

QString SingleInstance::defaultServerName() {
    const QByteArray hash = QCryptographicHash::hash(userName().toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString name = QStringLiteral("lingrove-") + QString::fromLatin1(hash.left(16));
#ifdef Q_OS_UNIX
    // The runtime directory is private to the user, unlike the shared temporary directory.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime + u'/' + name;
#endif
    return name;
}

bool SingleInstance::isPrimary() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::somebodyListens() const {
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool connected = probe.waitForConnected(1000);
    probe.abort();
    return connected;
}

bool SingleInstance::becomePrimary() {
    if (isPrimary()) return true;
    // Two starts at once must not both decide the socket is stale and listen in turn.
    QLockFile lock(lockPath(m_serverName));
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(3000))
        qCWarning(lgLinks) << "deciding the primary instance without the lock:" << lock.error();
    if (somebodyListens()) return false;

    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        // Nobody answered, so whatever sits at the name is left over from a crash.
        QLocalServer::removeServer(m_serverName);
        if (!server->listen(m_serverName)) {
            qCWarning(lgLinks) << "cannot listen for other starts:" << server->errorString();
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket)) {
            qCWarning(lgLinks) << "refused a connection from another user";
            socket->abort();
            continue;
        }
        QTimer::singleShot(m_idleTimeoutMs, socket, [socket] {
            qCDebug(lgLinks) << "dropped a connection that sent no whole message in time";
            socket->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

// Frames are a 4-byte big-endian length, then that many bytes of UTF-8.
void SingleInstance::readFrom(QLocalSocket* socket) {
    while (socket->bytesAvailable() >= kHeaderBytes) {
        char header[kHeaderBytes];
        socket->peek(header, kHeaderBytes);
        const quint32 length = qFromBigEndian<quint32>(header);
        if (length > kMaxMessageBytes) {
            qCWarning(lgLinks) << "refused a message of" << length << "bytes";
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < kHeaderBytes + length) return; // the rest is still on its way
        socket->skip(kHeaderBytes);
        const QString message = QString::fromUtf8(socket->read(length));
        socket->write(&kAck, 1);
        socket->flush();
        emit messageReceived(message);
    }
}

bool SingleInstance::sendToPrimary(const QString& message, int timeoutMs) {
    const QByteArray payload = message.toUtf8();
    if (payload.size() > kMaxMessageBytes) {
        qCWarning(lgLinks) << "message too large to hand over:" << payload.size() << "bytes";
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs)) return false;
    char header[kHeaderBytes];
    qToBigEndian<quint32>(quint32(payload.size()), header);
    socket.write(header, kHeaderBytes);
    socket.write(payload);
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) return false;
    // Wait for the receipt: exiting before it could lose the message if the primary was slow.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    char ack = 0;
    socket.read(&ack, 1);
    socket.disconnectFromServer();
    return ack == kAck;
}

} // namespace lg
