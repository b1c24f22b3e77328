#include "packs/adverbs.h"

#include <QSet>

namespace lg::packs {

namespace {

bool isVowel(QChar c) {
    return QStringLiteral("aeiou").contains(c);
}

} // namespace

QString portugueseAdverb(const QString& adjective) {
    if (adjective.isEmpty() || adjective.contains(QLatin1Char(' '))) return {};
    QString base = adjective;
    if (base.endsWith(QLatin1Char('o'))) base.back() = QLatin1Char('a');
    static const QString stressed = QStringLiteral("áéíóúâêô");
    static const QString plain = QStringLiteral("aeiouaeo");
    for (QChar& c : base)
        if (const qsizetype i = stressed.indexOf(c); i >= 0) c = plain[i];
    return base + QLatin1String("mente");
}

QString englishAdverb(const QString& adjective) {
    static const QSet<QString> irregular{
        QStringLiteral("good"),  QStringLiteral("fast"),   QStringLiteral("hard"),   QStringLiteral("late"),
        QStringLiteral("early"), QStringLiteral("well"),   QStringLiteral("high"),   QStringLiteral("near"),
        QStringLiteral("much"),  QStringLiteral("little"), QStringLiteral("public"), QStringLiteral("other"),
        QStringLiteral("same"),  QStringLiteral("whole"),
    };
    const QString a = adjective.trimmed();
    if (a.size() < 3 || a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char('-')) ||
        a.endsWith(QLatin1String("ly")))
        return {};
    for (const QChar c : a)
        if (!c.isLower()) return {};
    if (irregular.contains(a)) return {};
    const qsizetype n = a.size();
    if (a.endsWith(QLatin1String("ic"))) return a + QLatin1String("ally");
    if (a.endsWith(QLatin1String("le")) && !isVowel(a[n - 3])) return a.left(n - 1) + QLatin1Char('y');
    if (a.endsWith(QLatin1String("ue"))) return a.left(n - 1) + QLatin1Char('y');
    if (a.endsWith(QLatin1String("ll"))) return a + QLatin1Char('y');
    if (a.endsWith(QLatin1Char('y')) && !isVowel(a[n - 2])) return a.left(n - 1) + QLatin1String("ily");
    return a + QLatin1String("ly");
}

} // namespace lg::packs
