#pragma once
// Reading one pack file: the whole gzip file into memory, unpacked there, decoded as UTF-8 JSON.
// Pure and thread-safe, so it can run on a worker.

#include "data/offline/gzip.h"

#include <QJsonValue>
#include <QString>

namespace lg {

enum class PackState {
    Missing,    // no file
    Unreadable, // a file that is not gzip, too large, not UTF-8 or not JSON
    Read,
};

struct PackContent {
    PackState state = PackState::Missing;
    QJsonValue value; // the document (array or object) when read
};

[[nodiscard]] PackContent readPackFile(const QString& path, qint64 maxBytes = kMaxPackBytes);

} // namespace lg
