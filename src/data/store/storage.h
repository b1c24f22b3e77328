#pragma once
// The storage directory and the three file primitives every store uses. Files are whole JSON
// documents, replaced atomically; reads never throw and failed writes are swallowed.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

namespace lg {

class Storage {
public:
    // Resolves the directory; an empty result means it cannot be resolved (tried again next time).
    using DirResolver = std::function<QString()>;

    explicit Storage(DirResolver resolver = defaultResolver());
    static Storage forDirectory(const QString& dir);
    // The per-user application data directory "lingrove" (no organisation in the path).
    static DirResolver defaultResolver();

    [[nodiscard]] std::optional<QString> _file(const QString& name);
    // The decoded JSON value of the file; none when absent, unreadable or malformed.
    [[nodiscard]] std::optional<QJsonValue> _readJson(const QString& name);
    // Replaces the file's content with the value; never throws. True once the new content is on
    // disk (written, synced and renamed into place), false when the old file was kept.
    bool _writeJson(const QString& name, const QJsonValue& value);
    // The same for a document already encoded, for records that keep their own key order on disk.
    // An empty text writes nothing.
    bool _writeJsonText(const QString& name, const QByteArray& text);

    [[nodiscard]] std::optional<QString> directory();

private:
    DirResolver m_resolver;
    std::optional<QString> m_dir;
    QMutex m_writeLock; // one write at a time, so a file always holds the last complete document
};

// JSON text of any value, scalars included (QJsonDocument only takes arrays and objects).
[[nodiscard]] QByteArray encodeJsonValue(const QJsonValue& value);
[[nodiscard]] std::optional<QJsonValue> decodeJsonValue(const QByteArray& text);
// A JSON array of already encoded elements, in order.
[[nodiscard]] QByteArray jsonArrayText(const QList<QByteArray>& elements);

} // namespace lg
