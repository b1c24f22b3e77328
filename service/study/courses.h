#pragma once
// The courses the service teaches.

#include <QString>
#include <QStringList>

namespace lg::service {

inline const QStringList& knownCourses() {
    static const QStringList courses{QStringLiteral("pt"), QStringLiteral("en")};
    return courses;
}

inline bool isKnownCourse(const QString& course) {
    return knownCourses().contains(course);
}

} // namespace lg::service
