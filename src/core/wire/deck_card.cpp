#include "core/wire/deck_card.h"

#include <QJsonArray>

namespace lg {

std::optional<DeckCard> DeckCard::fromJson(const QJsonObject& object) {
    const OptText id = optText(object.value("id"));
    if (!id) return std::nullopt;
    DeckCard card;
    card.id = *id;
    card.course = textOr(object.value("course"), QStringLiteral("pt"));
    card.term = textOr(object.value("term"));
    card.trans = textOr(object.value("trans"));
    card.transRu = _s(object.value("trans_ru"));
    card.transPt = _s(object.value("trans_pt"));
    card.pos = _s(object.value("pos"));
    card.gender = _s(object.value("gender"));
    card.note = _s(object.value("note"));
    card.exT = _s(object.value("ex_t"));
    card.exTrans = _s(object.value("ex_trans"));
    card.audio = _s(object.value("audio"));
    card.unit = _s(object.value("unit"));
    card.freq = intOr(object.value("freq"), 0);
    card.tags = _decodeList(object.value("tags"));
    card.entry = Entry::tryParse(object.value("entry"));
    return card;
}

JsonFields DeckCard::toFields() const {
    return {
        {"id", id},
        {"course", course},
        {"term", term},
        {"trans", trans},
        {"trans_ru", optToJson(transRu)},
        {"trans_pt", optToJson(transPt)},
        {"pos", optToJson(pos)},
        {"gender", optToJson(gender)},
        {"note", optToJson(note)},
        {"ex_t", optToJson(exT)},
        {"ex_trans", optToJson(exTrans)},
        {"audio", optToJson(audio)},
        {"unit", optToJson(unit)},
        {"freq", freq},
        {"tags", jsonToText(QJsonArray::fromStringList(tags))},
        {"entry", entry ? QJsonValue(jsonToText(entry->raw)) : QJsonValue(QJsonValue::Null)},
    };
}

std::optional<QString> DeckCard::audioUrl(const QString& serviceBase) const {
    if (!audio) return std::nullopt;
    return serviceBase + QStringLiteral("/lingrove/audio/") + *audio;
}

DeckCard DeckCard::withEntry(std::optional<Entry> newEntry) const {
    DeckCard copy = *this;
    copy.entry = std::move(newEntry);
    return copy;
}

std::optional<MineCard> MineCard::fromJson(const QJsonObject& object) {
    std::optional<DeckCard> card = DeckCard::fromJson(object);
    if (!card) return std::nullopt;
    MineCard mine{std::move(*card), std::nullopt, intOr(object.value("reps"), 0)};
    if (const OptText due = _s(object.value("due"))) {
        const QDateTime parsed = QDateTime::fromString(*due, Qt::ISODateWithMs);
        if (parsed.isValid()) mine.due = parsed;
    }
    return mine;
}

} // namespace lg
