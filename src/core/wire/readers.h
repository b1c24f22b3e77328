#pragma once
// Tolerant readers shared by every reply parser: a key that is absent or of the wrong JSON type
// takes its fallback, never an error.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

using OptText = std::optional<QString>;

// Any value as trimmed text; null/undefined and blank text give none.
[[nodiscard]] OptText _s(const QJsonValue& value);
// The object elements of an array, in order; anything else gives an empty list.
[[nodiscard]] QList<QJsonObject> _list(const QJsonValue& value);
// An array, or text holding a JSON array, as texts; anything else gives an empty list.
[[nodiscard]] QStringList _decodeList(const QJsonValue& value);

// The text form of any JSON value: numbers in shortest decimal form, booleans as true/false,
// arrays and objects as compact JSON. Null and undefined give an empty text.
[[nodiscard]] QString jsonToText(const QJsonValue& value);

// Reading rules of the wire records.
[[nodiscard]] QString textOr(const QJsonValue& value, const QString& fallback = {});
[[nodiscard]] OptText optText(const QJsonValue& value); // JSON text or none, untrimmed
[[nodiscard]] int intOr(const QJsonValue& value, int fallback = 0);
[[nodiscard]] std::optional<int> optInt(const QJsonValue& value);
[[nodiscard]] bool isTrue(const QJsonValue& value);          // exactly the JSON value true
[[nodiscard]] QJsonObject objectOr(const QJsonValue& value); // non-objects read as {}

// none as JSON null, text as JSON text.
[[nodiscard]] QJsonValue optToJson(const OptText& value);

// `_s` with a fallback for records whose member is plain text.
[[nodiscard]] QString sOr(const QJsonValue& value, const QString& fallback = {});

// The object elements of an array, each parsed by T::fromJson, in order.
template <typename T> [[nodiscard]] QList<T> listOf(const QJsonValue& value) {
    QList<T> out;
    for (const QJsonObject& object : _list(value))
        out.append(T::fromJson(object));
    return out;
}

// Members of an object in the order a record writes them. QJsonObject keeps its keys sorted, so
// records that are stored on disk build their fields in this form and can also be written as text
// in their own key order.
using JsonFields = QList<QPair<QString, QJsonValue>>;
[[nodiscard]] QJsonObject fieldsToObject(const JsonFields& fields);
// Compact JSON object text with the members in the given order.
[[nodiscard]] QByteArray fieldsToJsonText(const JsonFields& fields);

} // namespace lg
