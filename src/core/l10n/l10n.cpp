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

namespace {

QString grouped(const QString& digits, QChar separator) {
    QString out;
    const qsizetype first = digits.startsWith(u'-') ? 1 : 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype fromRight = digits.size() - i;
        if (i > first && fromRight % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

bool groupsWithSpace(const QString& ui) {
    return ui == u"pt" || ui == u"ru";
}

} // namespace

QString count(qint64 n, const QString& ui) {
    return grouped(QString::number(n), groupsWithSpace(ui) ? QChar(0x00A0) : QChar(u','));
}

QString decimal(double value, const QString& ui) {
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(u".0"))
        text.chop(2);
    if (groupsWithSpace(ui))
        text.replace(u'.', u',');
    return text;
}

QString fill(QString text, std::initializer_list<std::pair<const char16_t*, QString>> values) {
    for (const auto& [name, value] : values)
        text.replace(QStringLiteral("{") + QString::fromUtf16(name) + QStringLiteral("}"), value);
    return text;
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
