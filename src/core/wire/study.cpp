#include "core/wire/study.h"

namespace lg {

std::optional<PendingAnswer> PendingAnswer::fromJson(const QJsonObject& object) {
    const OptText cardId = optText(object.value("card_id"));
    if (!cardId) return std::nullopt;
    return PendingAnswer{
        *cardId,
        intOr(object.value("grade"), 3),
        textOr(object.value("exercise"), QStringLiteral("app")),
        textOr(object.value("at")),
        textOr(object.value("account")),
    };
}

JsonFields PendingAnswer::toFields() const {
    JsonFields fields{{"card_id", cardId}, {"grade", grade}, {"exercise", exercise}, {"at", at}};
    if (!account.isEmpty()) fields.append({"account", account});
    return fields;
}

Progress Progress::fromJson(const QJsonObject& object) {
    return {intOr(object.value("answers"), 0)};
}

StartLevel StartLevel::fromJson(const QJsonObject& object) {
    return {textOr(object.value("key")), textOr(object.value("label")), textOr(object.value("hint")),
            intOr(object.value("upTo"), 0), intOr(object.value("cards"), -1)};
}

Scenario Scenario::fromJson(const QJsonObject& object) {
    return {textOr(object.value("key")), textOr(object.value("label")), textOr(object.value("open"))};
}

CoachTurn CoachTurn::fromJson(const QJsonObject& object) {
    CoachTurn turn;
    turn.reply = textOr(object.value("reply"));
    turn.note = textOr(object.value("note"));
    turn.gloss = textOr(object.value("gloss"));
    turn.done = isTrue(object.value("done"));
    turn.youGloss = textOr(object.value("you_gloss"));
    turn.youFixed = textOr(object.value("you_fixed"));
    for (const QJsonObject& hint : _list(object.value("hints"))) {
        Hint h{textOr(hint.value("en")), textOr(hint.value("pt"))};
        if (!h.pt.isEmpty()) turn.hints.append(std::move(h));
    }
    return turn;
}

Bulletin Bulletin::fromJson(const QJsonObject& object) {
    Bulletin bulletin;
    bulletin.day = textOr(object.value("day"));
    bulletin.text = textOr(object.value("text"));
    for (const QJsonObject& word : _list(object.value("words"))) {
        Word w{textOr(word.value("gloss")), textOr(word.value("pt"))};
        if (!w.pt.isEmpty()) bulletin.words.append(std::move(w));
    }
    for (const QJsonObject& source : _list(object.value("sources"))) {
        Source s{textOr(source.value("link")), textOr(source.value("title")), textOr(source.value("feed"))};
        if (!s.title.isEmpty()) bulletin.sources.append(std::move(s));
    }
    return bulletin;
}

UnitStat UnitStat::fromJson(const QJsonObject& object) {
    return {textOr(object.value("unit"), QStringLiteral("other")), intOr(object.value("total"), 0),
            intOr(object.value("started"), 0), intOr(object.value("learned"), 0)};
}

} // namespace lg
