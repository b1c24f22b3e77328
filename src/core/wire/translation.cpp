#include "core/wire/translation.h"

#include <QJsonArray>
#include <QStringList>

namespace lg {

Correction Correction::fromJson(const QJsonObject& object) {
    return {sOr(object.value("wrong")), sOr(object.value("right")), sOr(object.value("why"))};
}

QJsonObject Correction::toJson() const {
    return {{"wrong", wrong}, {"right", right}, {"why", why}};
}

BrDiff BrDiff::fromJson(const QJsonObject& object) {
    return {sOr(object.value("pt")), sOr(object.value("br")), sOr(object.value("gloss"))};
}

QJsonObject BrDiff::toJson() const {
    return {{"pt", pt}, {"br", br}, {"gloss", gloss}};
}

Translation Translation::fromJson(const QJsonObject& object) {
    Translation t;
    t.source = textOr(object.value("source"));
    t.direction = textOr(object.value("direction"));
    t.detected = _s(object.value("detected"));
    t.translation = textOr(object.value("translation"));
    t.correctedSource = _s(object.value("corrected_source"));
    t.corrections = listOf<Correction>(object.value("corrections"));
    t.literal = _s(object.value("literal"));
    t.registerRemark = _s(object.value("register"));
    t.brDiff = listOf<BrDiff>(object.value("br_diff"));
    t.note = _s(object.value("note"));
    return t;
}

template <typename T> static QJsonArray arrayOf(const QList<T>& records) {
    QJsonArray array;
    for (const T& record : records)
        array.append(record.toJson());
    return array;
}

QJsonObject Translation::toJson() const {
    return {
        {"source", source},
        {"direction", direction},
        {"detected", optToJson(detected)},
        {"translation", translation},
        {"corrected_source", optToJson(correctedSource)},
        {"corrections", arrayOf(corrections)},
        {"literal", optToJson(literal)},
        {"register", optToJson(registerRemark)},
        {"br_diff", arrayOf(brDiff)},
        {"note", optToJson(note)},
    };
}

Translation Translation::merge(const QList<Translation>& pieces) {
    if (pieces.size() == 1) return pieces.first();
    if (pieces.isEmpty()) return {};

    const QString gap = QStringLiteral("\n\n");
    QStringList sources, translations, corrected;
    bool anyCorrected = false;
    Translation merged;
    for (const Translation& piece : pieces) {
        sources.append(piece.source);
        translations.append(piece.translation);
        const bool hasCorrected = piece.correctedSource && !piece.correctedSource->isEmpty();
        anyCorrected = anyCorrected || hasCorrected;
        // A piece without errors contributes its source unchanged.
        corrected.append(hasCorrected ? *piece.correctedSource : piece.source);
        merged.corrections.append(piece.corrections);
        merged.brDiff.append(piece.brDiff);
    }
    const Translation& first = pieces.first();
    merged.source = sources.join(gap);
    merged.direction = first.direction;
    merged.detected = first.detected;
    merged.translation = translations.join(gap);
    if (anyCorrected) merged.correctedSource = corrected.join(gap);
    // A word-for-word rendering of separate pieces would not read as one; leave it out.
    merged.literal = std::nullopt;
    merged.registerRemark = first.registerRemark;
    merged.note = first.note;
    return merged;
}

PastTranslation PastTranslation::fromJson(const QJsonObject& object) {
    return {textOr(object.value("src")), textOr(object.value("tr")), textOr(object.value("dir"))};
}

JsonFields PastTranslation::toFields() const {
    return {{"src", src}, {"tr", tr}, {"dir", dir}};
}

} // namespace lg
