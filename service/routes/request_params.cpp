#include "request_params.h"

#include "study/courses.h"

namespace lg::service {

int charCount(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return n;
}

Checked<QString> queryCourse(const HttpRequest& request) {
    const QString course = request.queryValue(QStringLiteral("course"));
    if (course.isEmpty())
        return Checked<QString>::fail(QStringLiteral("\"course\" is required, e.g. course=pt"));
    if (!isKnownCourse(course))
        return Checked<QString>::fail(QStringLiteral("unknown course: %1").arg(course.left(20)));
    return {course, {}};
}

Checked<QString> bodyText(const QJsonObject& body, const QString& key, int minChars, int maxChars,
                          bool required) {
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required) return Checked<QString>::fail(QStringLiteral("\"%1\" is required").arg(key));
        return {};
    }
    if (!value.isString()) return Checked<QString>::fail(QStringLiteral("\"%1\" must be text").arg(key));
    const QString text = value.toString().trimmed();
    const int n = charCount(text);
    if (n < minChars || n > maxChars) {
        if (minChars > 0 && n == 0)
            return Checked<QString>::fail(QStringLiteral("\"%1\" must not be empty").arg(key));
        return Checked<QString>::fail(
            QStringLiteral("\"%1\" must be at most %2 characters (it has %3)").arg(key).arg(maxChars).arg(n));
    }
    return {text, {}};
}

} // namespace lg::service
