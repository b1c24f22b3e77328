#include "synthetic_packs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <random>

namespace lg::bench {

namespace {

const QStringList kPt{"ca", "sa", "ma", "to", "ção", "lho", "pe", "di", "rã", "ou", "mo", "nha", "gu",
                      "bi", "ré", "ve", "ti", "ão",  "co",  "pa", "le", "fé", "ri", "nu", "çu",  "des"};
const QStringList kEn{"ho",  "use", "ta",  "ble", "wa", "ter",  "li", "ght", "run", "ning", "gre", "en",
                      "sto", "ne",  "bri", "dge", "fa", "ther", "mo", "ney", "cl",  "ock",  "sp",  "eed"};
const QStringList kRu{"ко", "шка", "до", "ма", "ли", "ра", "ст", "во", "ни", "те", "ка", "ро", "ный", "ать"};

struct Words {
    std::mt19937 rng{20240611};
    QString make(const QStringList& syllables, int minParts, int maxParts) {
        std::uniform_int_distribution<int> parts(minParts, maxParts);
        std::uniform_int_distribution<qsizetype> pick(0, syllables.size() - 1);
        QString word;
        for (int i = parts(rng); i > 0; --i)
            word += syllables[pick(rng)];
        return word;
    }
    // Senses separated by "; ", synonyms by ", ".
    QString meanings(const QStringList& syllables) {
        std::uniform_int_distribution<int> senses(1, 3), synonyms(1, 2), words(1, 2);
        QStringList out;
        for (int s = senses(rng); s > 0; --s) {
            QStringList group;
            for (int y = synonyms(rng); y > 0; --y) {
                QStringList phrase;
                for (int w = words(rng); w > 0; --w)
                    phrase.append(make(syllables, 1, 3));
                group.append(phrase.join(u' '));
            }
            out.append(group.join(u", "));
        }
        return out.join(u"; ");
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
};

} // namespace

QByteArray syntheticDictionary(int rows) {
    Words words;
    QJsonArray out;
    const QStringList pos{"n", "v", "adj", "adv"};
    for (int i = 0; i < rows; ++i) {
        QJsonObject row{
            {"t", words.make(kPt, 2, 4)}, {"r", 1 + words.below(rows)}, {"e", words.meanings(kEn)}};
        const QString p = pos[words.below(int(pos.size()))];
        row.insert("p", p);
        if (p == "n") row.insert("g", words.below(2) ? "m" : "f");
        if (words.below(3)) row.insert("ru", words.meanings(kRu));
        // A frequent word: in one row in forty, as a headword phrase or a meaning.
        if (i % 40 == 7) row.insert("t", "casa " + words.make(kPt, 2, 3));
        if (i % 40 == 21) row.insert("e", words.meanings(kEn) + "; house");
        if (i % 500 == 3) row.insert("ru", "кошка, " + words.meanings(kRu));
        out.append(row);
    }
    out[rows / 3] =
        QJsonObject{{"t", "casa"}, {"p", "n"}, {"g", "f"}, {"r", 120}, {"e", "house, home"}, {"ru", "дом"}};
    out[rows / 2] =
        QJsonObject{{"t", "gato"}, {"p", "n"}, {"g", "m"}, {"r", 900}, {"e", "cat"}, {"ru", "кот, кошка"}};
    out[rows - 10] = QJsonObject{{"t", "ornitorrinco"}, {"p", "n"},        {"g", "m"},
                                 {"r", 60000},          {"e", "platypus"}, {"ru", "утконос"}};
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

QByteArray syntheticExamples(int rows) {
    Words words;
    QJsonArray out;
    for (int i = 0; i < rows; ++i) {
        QStringList sentence;
        for (int w = 3 + words.below(8); w > 0; --w)
            sentence.append(words.make(kPt, 1, 3));
        if (i % 50 == 9) sentence.insert(words.below(int(sentence.size())), "casa");
        const bool russian = i % 2;
        out.append(QJsonObject{{"p", russian ? "pt-ru" : "pt-en"},
                               {"s", sentence.join(u' ') + u'.'},
                               {"d", words.meanings(russian ? kRu : kEn)}});
    }
    out[rows - 20] = QJsonObject{
        {"p", "pt-en"}, {"s", "Vi um ornitorrinco no rio."}, {"d", "I saw a platypus in the river."}};
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace lg::bench
