#include "packs/builders.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lg::packs {

BuiltPack buildExamplesPack(const Lexicon& lexicon) {
    BuiltPack pack;
    QJsonArray array;
    auto add = [&array](const QString& pair, const QList<SentencePair>& sentences) {
        for (const SentencePair& s : sentences)
            array.append(QJsonObject{{QStringLiteral("p"), pair},
                                     {QStringLiteral("s"), s.source},
                                     {QStringLiteral("d"), s.translation}});
    };
    add(QStringLiteral("pt-en"), lexicon.sentencesEn);
    add(QStringLiteral("pt-ru"), lexicon.sentencesRu);
    pack.entries = array.size();
    pack.doc = QJsonDocument(array);
    pack.report.append(QStringLiteral("examples: %1 pt-en and %2 pt-ru pairs")
                           .arg(lexicon.sentencesEn.size())
                           .arg(lexicon.sentencesRu.size()));
    return pack;
}

} // namespace lg::packs
