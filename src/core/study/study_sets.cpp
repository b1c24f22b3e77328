#include "core/study/study_sets.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace lg {

const QStringList& studySets(const QString& course) {
    static const QStringList pt{"basics",    "frases",  "numeros",     "verbos",     "tempo",      "comida",
                                "adjetivos", "familia", "casa",        "cidade",     "burocracia", "trabalho",
                                "madeira",   "fado",    "siglas",      "referencia", "natureza",   "roupa",
                                "corpo",     "lugar",   "sentimentos", "adverbios",  "gramatica",  "mine"};
    static const QStringList en{"glue", "work",  "meetings", "writing", "social",
                                "data", "money", "life",     "mine"};
    static const QStringList none;
    if (course == u"pt") return pt;
    if (course == u"en") return en;
    return none;
}

QString studySetTitle(const QString& set) {
    static const QHash<QString, QString> titles{
        {u"basics"_s, u"Basics"_s},         {u"frases"_s, u"Phrases"_s},       {u"numeros"_s, u"Numbers"_s},
        {u"verbos"_s, u"Verbs"_s},          {u"tempo"_s, u"Time"_s},           {u"comida"_s, u"Food"_s},
        {u"adjetivos"_s, u"Adjectives"_s},  {u"familia"_s, u"Family"_s},       {u"casa"_s, u"Home"_s},
        {u"cidade"_s, u"City"_s},           {u"burocracia"_s, u"Bureaucracy"_s}, {u"trabalho"_s, u"Work"_s},
        {u"madeira"_s, u"Madeira"_s},       {u"fado"_s, u"Fado"_s},            {u"siglas"_s, u"Acronyms"_s},
        {u"referencia"_s, u"Reference"_s},  {u"natureza"_s, u"Nature"_s},      {u"roupa"_s, u"Clothes"_s},
        {u"corpo"_s, u"Body"_s},            {u"lugar"_s, u"Places"_s},         {u"sentimentos"_s, u"Feelings"_s},
        {u"adverbios"_s, u"Adverbs"_s},     {u"gramatica"_s, u"Grammar"_s},    {u"mine"_s, u"My words"_s},
        {u"glue"_s, u"Linking words"_s},    {u"work"_s, u"Work"_s},            {u"meetings"_s, u"Meetings"_s},
        {u"writing"_s, u"Writing"_s},       {u"social"_s, u"Small talk"_s},    {u"data"_s, u"Data"_s},
        {u"money"_s, u"Money"_s},           {u"life"_s, u"Everyday life"_s},   {u"other"_s, u"Other"_s},
    };
    const auto found = titles.constFind(set);
    if (found != titles.constEnd()) return *found;
    if (set.isEmpty()) return set;
    return set.left(1).toUpper() + set.mid(1);
}

} // namespace lg
