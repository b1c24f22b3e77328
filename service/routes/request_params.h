#pragma once
// Readers for request inputs that say exactly what is wrong, so every bad input becomes a 400
// with a readable "error" rather than a guess.

#include "http/http_message.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace lg::service {

// A value, or the message explaining why the input was refused.
template <typename T> struct Checked {
    std::optional<T> value;
    QString error;

    static Checked fail(QString message) { return {std::nullopt, std::move(message)}; }
    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// The "course" query value: required, and one of the courses taught.
Checked<QString> queryCourse(const HttpRequest& request);

// A text member of a JSON body, trimmed. Absent or null gives no value (an error only when
// `required`); another JSON type, or a length outside minChars..maxChars, is an error.
Checked<QString> bodyText(const QJsonObject& body, const QString& key, int minChars, int maxChars,
                          bool required);

// Characters as a reader counts them (code points, not UTF-16 units).
[[nodiscard]] int charCount(const QString& text);

} // namespace lg::service
