#include "core/wire/stats.h"

#include "core/wire/readers.h"

namespace lg {

Ciple Ciple::fromJson(const QJsonObject& object) {
    return {intOr(object.value("vocabulary"), 0),  optInt(object.value("grammar")),
            optInt(object.value("listening")),     optInt(object.value("production")),
            intOr(object.value("overall"), 0),     intOr(object.value("words_learned"), 0),
            intOr(object.value("words_target"), 0)};
}

Stats Stats::fromJson(const QJsonObject& object) {
    Stats stats;
    const QJsonObject totals = objectOr(object.value("totals"));
    stats.ptWords = intOr(totals.value("pt_words"), 0);
    stats.enWords = intOr(totals.value("en_words"), 0);
    stats.drills = intOr(totals.value("drills"), 0);
    stats.learned = intOr(totals.value("learned"), 0);
    stats.dueNow = intOr(totals.value("due_now"), 0);
    stats.answers = intOr(totals.value("answers"), 0);

    for (const QJsonObject& day : _list(object.value("forecast")))
        stats.forecast.append({textOr(day.value("day")), intOr(day.value("n"), 0)});
    for (const QJsonObject& share : _list(object.value("by_exercise")))
        stats.byExercise.append(
            {textOr(share.value("exercise")), intOr(share.value("n"), 0), optInt(share.value("pct"))});
    for (const QJsonObject& card : _list(object.value("weakest")))
        stats.weakest.append({textOr(card.value("id")), intOr(card.value("lapses"), 0),
                              textOr(card.value("term")), textOr(card.value("trans"))});

    if (object.value("days").isArray()) {
        QList<Stats::StudyDay> days;
        for (const QJsonObject& day : _list(object.value("days")))
            days.append({textOr(day.value("date")), intOr(day.value("answers"), 0)});
        stats.days = days;
    }

    stats.retention30d = optInt(object.value("retention_30d"));
    stats.ciple = Ciple::fromJson(objectOr(object.value("ciple")));
    return stats;
}

} // namespace lg
