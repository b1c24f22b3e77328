#include "data/offline/pack_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lg {

PackContent readPackFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.exists()) return {};
    PackContent out{PackState::Unreadable, {}};
    // The compressed file can never be larger than what it may unpack to (gzip's overhead aside).
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return out;
    const std::optional<QByteArray> text = gunzip(file.readAll(), maxBytes);
    if (!text) return out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*text, &error);
    if (error.error != QJsonParseError::NoError) return out;
    out.state = PackState::Read;
    out.value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    return out;
}

} // namespace lg
