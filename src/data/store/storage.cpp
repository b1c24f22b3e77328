#include "data/store/storage.h"

#include "data/log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lg {

namespace {

// The rename is an entry of the directory: without this a power cut could bring the old file back.
void syncDirectory(const QString& dir) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(dir);
#endif
}

} // namespace

Storage::Storage(DirResolver resolver) : m_resolver(std::move(resolver)) {}

Storage Storage::forDirectory(const QString& dir) {
    return Storage([dir] { return dir; });
}

Storage::DirResolver Storage::defaultResolver() {
    return [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return base.isEmpty() ? QString() : base + QStringLiteral("/lingrove");
    };
}

std::optional<QString> Storage::directory() {
    if (m_dir)
        return m_dir;
    const QString dir = m_resolver ? m_resolver() : QString();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return std::nullopt; // not remembered: the next call tries again
    m_dir = QDir::cleanPath(dir);
    return m_dir;
}

std::optional<QString> Storage::_file(const QString& name) {
    const auto dir = directory();
    if (!dir)
        return std::nullopt;
    return *dir + u'/' + name;
}

QByteArray encodeJsonValue(const QJsonValue& value) {
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return {};
    // Encode the scalar inside an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> decodeJsonValue(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

std::optional<QJsonValue> Storage::_readJson(const QString& name) {
    const auto path = _file(name);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeJsonValue(file.readAll());
}

bool Storage::_writeJson(const QString& name, const QJsonValue& value) {
    return _writeJsonText(name, encodeJsonValue(value));
}

bool Storage::_writeJsonText(const QString& name, const QByteArray& text) {
    if (text.isEmpty())
        return false; // nothing encodable: keep the old file
    const auto path = _file(name);
    if (!path)
        return false;
    QMutexLocker lock(&m_writeLock);
    // QSaveFile writes a temporary file, syncs it to disk and renames it over the old one, so a
    // kill at any moment leaves either the old document or the new one, never a mix.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lgStore) << "write failed:" << name << file.errorString();
        return false;
    }
    // The store holds the user's own data (and maybe a token): readable by the user only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size() || !file.commit()) {
        qCDebug(lgStore) << "write failed:" << name << file.errorString();
        file.cancelWriting();
        return false;
    }
    syncDirectory(*m_dir);
    return true;
}

QByteArray jsonArrayText(const QList<QByteArray>& elements) {
    QByteArray out("[");
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0) out += ',';
        out += elements[i];
    }
    out += ']';
    return out;
}

} // namespace lg
