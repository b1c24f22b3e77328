#include "core/l10n/l10n.h"

namespace lg::l10n {

QString lookup(const QString& text, const QString& ui) {
    const QHash<QString, QString>* table = nullptr;
    if (ui == u"ru")
        table = &russianTable();
    else if (ui == u"pt")
        table = &portugueseTable();
    if (!table)
        return text;
    const auto it = table->constFind(text);
    return it == table->constEnd() ? text : it.value();
}

QString gloss(const QString& english, const std::optional<QString>& russian, const QString& ui) {
    if (ui == u"ru" && russian && !russian->isEmpty())
        return *russian;
    return english;
}

QString tenseName(const QString& key, const QString& label, const QString& ui) {
    if (ui != u"ru")
        return label;
    const auto& names = russianTenseNames();
    const auto it = names.constFind(key);
    return it == names.constEnd() ? label : label + QStringLiteral(" · ") + it.value();
}

std::optional<QString> enSecondLine(const std::optional<QString>& portuguese,
                                    const std::optional<QString>& russian, const QString& ui) {
    if (ui == u"ru" && russian && !russian->isEmpty())
        return QStringLiteral("🇷🇺 ") + *russian;
    if (portuguese && !portuguese->isEmpty())
        return QStringLiteral("🇵🇹 ") + *portuguese;
    return std::nullopt;
}

QString _thousands(qint64 n) {
    const QString digits = QString::number(n / 1000);
    QString grouped;
    const qsizetype first = digits.startsWith(u'-') ? 1 : 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype fromRight = digits.size() - i;
        if (i > first && fromRight % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped + QStringLiteral(",000");
}

const QHash<QString, QString>& russianTenseNames() {
    static const QHash<QString, QString> names{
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
    return names;
}

} // namespace lg::l10n
