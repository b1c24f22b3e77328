#include "core/l10n/l10n.h"

namespace lg::l10n {

QString Tables::lookup(const QString& text, const QString& ui) const {
    const QHash<QString, QString>* table = nullptr;
    if (ui == u"ru")
        table = &m_russian;
    else if (ui == u"pt")
        table = &m_portuguese;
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

QString Tables::tenseName(const QString& key, const QString& label, const QString& ui) const {
    if (ui != u"ru")
        return label;
    const auto& names = m_russianTenses;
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

} // namespace lg::l10n
