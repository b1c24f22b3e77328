#include "core/l10n/l10n.h"
#include "core/l10n/table_rows.h"

// The Portuguese and Russian tables, keyed by the English text, built from the rows of tables_[abc].cpp,
// and the Russian tense names.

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

QHash<QString, QString> russianTenseTable() {
    return {
        {QStringLiteral("presente"), QStringLiteral("настоящее")},
        {QStringLiteral("pps"), QStringLiteral("простое прошедшее")},
        {QStringLiteral("imperfeito"), QStringLiteral("прошедшее несовершенное")},
        {QStringLiteral("ppc"), QStringLiteral("составное прошедшее «до сих пор»")},
        {QStringLiteral("mais_que_perfeito"), QStringLiteral("предпрошедшее")},
        {QStringLiteral("futuro"), QStringLiteral("простое будущее")},
        {QStringLiteral("futuro_prox"), QStringLiteral("ближайшее будущее")},
        {QStringLiteral("condicional"), QStringLiteral("условное")},
        {QStringLiteral("imperativo"), QStringLiteral("повелительное")},
        {QStringLiteral("presente_conj"), QStringLiteral("настоящее сослагательное")},
        {QStringLiteral("imperfeito_conj"), QStringLiteral("прошедшее сослагательное")},
        {QStringLiteral("futuro_conj"), QStringLiteral("будущее сослагательное")},
    };
}

} // namespace

Tables::Tables()
    : m_portuguese(build(&Row::pt)), m_russian(build(&Row::ru)), m_russianTenses(russianTenseTable()) {}

} // namespace lg::l10n
