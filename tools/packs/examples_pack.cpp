#include "packs/builders.h"

namespace lg::packs {

BuiltPack buildExamplesPack(const Lexicon& lexicon) {
    BuiltPack pack;
    QList<ExampleRow> rows;
    auto add = [&rows](const QString& pair, const QList<SentencePair>& sentences) {
        for (const SentencePair& s : sentences)
            rows.append({pair, s.source, s.translation});
    };
    add(QStringLiteral("pt-en"), lexicon.sentencesEn);
    add(QStringLiteral("pt-ru"), lexicon.sentencesRu);
    pack.entries = rows.size();
    pack.doc = examplesPackJson(rows);
    pack.report.append(QStringLiteral("examples: %1 pt-en and %2 pt-ru pairs")
                           .arg(lexicon.sentencesEn.size())
                           .arg(lexicon.sentencesRu.size()));
    return pack;
}

} // namespace lg::packs
