#include "core/wire/readers.h"

#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace lg {

QString jsonToText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers print without a fraction ("12", not "12.0" or "1.2e+1").
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

OptText _s(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QList<QJsonObject> _list(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array)
        if (element.isObject()) out.append(element.toObject());
    return out;
}

static QStringList textsOf(const QJsonArray& array) {
    QStringList out;
    out.reserve(array.size());
    for (const QJsonValue& element : array)
        out.append(jsonToText(element));
    return out;
}

QStringList _decodeList(const QJsonValue& value) {
    if (value.isArray()) return textsOf(value.toArray());
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return {};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isArray()) return textsOf(doc.array());
    }
    return {};
}

QString textOr(const QJsonValue& value, const QString& fallback) {
    return value.isString() ? value.toString() : fallback;
}

OptText optText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    return std::nullopt;
}

std::optional<int> optInt(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d)) return std::nullopt;
    // Out-of-range numbers saturate rather than overflow.
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

int intOr(const QJsonValue& value, int fallback) {
    return optInt(value).value_or(fallback);
}

bool isTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

QJsonObject objectOr(const QJsonValue& value) {
    return value.isObject() ? value.toObject() : QJsonObject{};
}

QJsonValue optToJson(const OptText& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString sOr(const QJsonValue& value, const QString& fallback) {
    return _s(value).value_or(fallback);
}

QJsonObject fieldsToObject(const JsonFields& fields) {
    QJsonObject object;
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}

// Qt encodes only whole documents; wrapping one value in an array and dropping the brackets gives
// its exact JSON text with Qt's own escaping.
static QByteArray valueText(const QJsonValue& value) {
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray fieldsToJsonText(const JsonFields& fields) {
    QByteArray out("{");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += valueText(fields[i].first);
        out += ':';
        out += valueText(fields[i].second);
    }
    out += '}';
    return out;
}

} // namespace lg
