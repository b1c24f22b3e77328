#include "data/store/local_time.h"

namespace lg {

Clock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

QString isoLocalTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("000");
}

std::optional<QDateTime> parseIsoTime(const QString& text) {
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace lg
