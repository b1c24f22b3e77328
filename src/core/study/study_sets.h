#pragma once
// The study sets of each course, in teaching order. The names are the cards' "unit" values on the
// service; "mine" stands for the learner's own cards. Shared by the program and the service so
// both order units the same way.

#include <QString>
#include <QStringList>

namespace lg {

inline const QString kMineSet = QStringLiteral("mine");

// The sets of `course` in display and teaching order, ending with "mine"; empty for a course
// without sets of its own.
[[nodiscard]] const QStringList& studySets(const QString& course);

// The English title of a set, for the interface to translate ("numeros" -> "Numbers"); a set this
// program does not know yet keeps its name with a capital, never shown lower-case like an id.
[[nodiscard]] QString studySetTitle(const QString& set);

} // namespace lg
