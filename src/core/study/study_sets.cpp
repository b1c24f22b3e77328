#include "core/study/study_sets.h"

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

} // namespace lg
