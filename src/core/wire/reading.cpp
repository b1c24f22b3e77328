#include "core/wire/reading.h"

namespace lg {

ReadWord ReadWord::fromJson(const QJsonObject& object) {
    return {textOr(object.value("surface")),
            textOr(object.value("lemma")),
            textOr(object.value("gloss")),
            _s(object.value("pos")),
            textOr(object.value("status"), QStringLiteral("new")),
            _s(object.value("audio"))};
}

ReadResult ReadResult::fromJson(const QJsonObject& object) {
    const QJsonObject counts = objectOr(object.value("counts"));
    return {textOr(object.value("text")), listOf<ReadWord>(object.value("words")),
            intOr(counts.value("new"), 0), intOr(counts.value("in_deck"), 0),
            intOr(counts.value("known"), 0)};
}

std::optional<WikiEntry> WikiEntry::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const OptText extract = _s(object.value("extract"));
    if (!extract) return std::nullopt;
    return WikiEntry{textOr(object.value("lang")), textOr(object.value("title")), *extract,
                     textOr(object.value("url"))};
}

LexHit LexHit::fromJson(const QJsonObject& object) {
    return {textOr(object.value("term")), textOr(object.value("trans")), _s(object.value("trans_ru")),
            _s(object.value("trans_pt")), _s(object.value("pos")),       _s(object.value("gender"))};
}

QJsonObject LexHit::toJson() const {
    return fieldsToObject({{"term", term},
                           {"trans", trans},
                           {"trans_ru", optToJson(transRu)},
                           {"trans_pt", optToJson(transPt)},
                           {"pos", optToJson(pos)},
                           {"gender", optToJson(gender)}});
}

ExamplePair ExamplePair::fromJson(const QJsonObject& object) {
    return {textOr(object.value("src")), textOr(object.value("dst"))};
}

QJsonObject ExamplePair::toJson() const {
    return {{"src", src}, {"dst", dst}};
}

VerbRef VerbRef::fromJson(const QJsonObject& object) {
    return {textOr(object.value("inf")), textOr(object.value("gloss"))};
}

FormHit FormHit::fromJson(const QJsonObject& object) {
    return {textOr(object.value("verb")), textOr(object.value("gloss")), textOr(object.value("tense")),
            intOr(object.value("person"), -1)};
}

} // namespace lg
