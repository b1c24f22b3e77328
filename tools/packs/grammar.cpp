#include "packs/grammar.h"

#include <QHash>

namespace lg::packs {

QString posName(const QString& label) {
    static const QHash<QString, QString> names{
        {"n", "noun"},
        {"s", "noun"},
        {"noun", "noun"},
        {"vblex", "verb"},
        {"vbser", "verb"},
        {"vbhaver", "verb"},
        {"vbmod", "verb"},
        {"vaux", "verb"},
        {"v", "verb"},
        {"vt", "verb"},
        {"vi", "verb"},
        {"verb", "verb"},
        {"adj", "adjective"},
        {"adjt", "adjective"},
        {"adv", "adverb"},
        {"ad", "adverb"},
        {"preadv", "adverb"},
        {"prn", "pronoun"},
        {"pron", "pronoun"},
        {"pr", "preposition"},
        {"prep", "preposition"},
        {"cnjcoo", "conjunction"},
        {"cnjsub", "conjunction"},
        {"cnjadv", "conjunction"},
        {"conj", "conjunction"},
        {"ij", "interjection"},
        {"int", "interjection"},
        {"interj", "interjection"},
        {"det", "determiner"},
        {"predet", "determiner"},
        {"art", "article"},
        {"num", "numeral"},
        {"abbr", "abbreviation"},
        {"phrase", "phrase"},
    };
    const QString head = label.section(QLatin1Char(','), 0, 0).trimmed().toLower();
    return names.value(head);
}

QString genderName(const QStringList& tags) {
    bool m = false;
    bool f = false;
    for (const QString& tag : tags) {
        if (tag == QLatin1String("m") || tag == QLatin1String("masc"))
            m = true;
        else if (tag == QLatin1String("f") || tag == QLatin1String("fem"))
            f = true;
        else if (tag == QLatin1String("mf"))
            m = f = true;
    }
    if (m && f) return QStringLiteral("m/f");
    if (m) return QStringLiteral("m");
    if (f) return QStringLiteral("f");
    return {};
}

QString genderOfLabel(const QString& label) {
    QStringList parts;
    for (const QString& part : label.split(QLatin1Char(',')))
        parts.append(part.trimmed().toLower());
    return genderName(parts.mid(1));
}

} // namespace lg::packs
