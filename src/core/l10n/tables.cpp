#include "core/l10n/l10n.h"
#include "core/l10n/table_rows.h"

// The Portuguese and Russian tables, keyed by the English text, built from the rows of tables_[abc].cpp.

namespace lg::l10n {

namespace {

using rows::Row;

QHash<QString, QString> build(const char16_t* Row::*column) {
    const std::span<const Row> parts[] = {rows::rowsA(), rows::rowsB(), rows::rowsC()};
    QHash<QString, QString> table;
    for (const auto& part : parts)
        for (const Row& row : part)
            table.insert(QString::fromUtf16(row.en), QString::fromUtf16(row.*column));
    return table;
}

} // namespace

const QHash<QString, QString>& portugueseTable() {
    static const QHash<QString, QString> table = build(&Row::pt);
    return table;
}

const QHash<QString, QString>& russianTable() {
    static const QHash<QString, QString> table = build(&Row::ru);
    return table;
}

} // namespace lg::l10n
