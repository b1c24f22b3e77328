#pragma once
// The schema, one numbered step at a time. Steps are only ever appended.

#include <QList>
#include <QStringList>

namespace lg::service {

struct Migration {
    int version;
    QStringList statements;
};

const QList<Migration>& migrations();

} // namespace lg::service
