#include "levels.h"

#include "study/fsrs.h"
#include "study/schedule_store.h"

#include <algorithm>

namespace lg::service {

const QList<StartingLevel>& startingLevels() {
    // Rough vocabulary sizes of each level: about a thousand words at A2, two and a half thousand at
    // B1, five thousand at B2. The hints are texts the program knows how to translate.
    static const QList<StartingLevel> levels{
        {QStringLiteral("a2"), QStringLiteral("A2"), QStringLiteral("I know the basics"), 1000},
        {QStringLiteral("b1"), QStringLiteral("B1"), QStringLiteral("I get by day to day"), 2500},
        {QStringLiteral("b2"), QStringLiteral("B2"), QStringLiteral("I just want the gaps"), 5000},
    };
    return levels;
}

std::optional<StartingLevel> findStartingLevel(const QString& key) {
    for (const StartingLevel& level : startingLevels())
        if (level.key == key) return level;
    return std::nullopt;
}

int a2RankLimit() {
    return startingLevels().front().upTo;
}

int countCardsUpTo(Database& db, const QString& course, int upTo) {
    auto q = db.exec(QStringLiteral("SELECT COUNT(*) FROM cards WHERE course = ? AND owner IS NULL AND retired = 0 AND "
                                    "freq > 0 AND freq <= ?"),
                     {course, upTo});
    return q.next() ? q.value(0).toInt() : 0;
}

int bookKnownCards(Database& db, const QString& accountId, const QString& course, int upTo,
                   const QDateTime& now) {
    Transaction tx(db);
    auto q =
        db.exec(QStringLiteral("SELECT c.id FROM cards c WHERE c.course = ? AND c.owner IS NULL AND "
                               "c.retired = 0 AND c.freq > 0 AND c.freq <= ? AND NOT EXISTS (SELECT 1 FROM "
                               "schedule s WHERE s.account_id = ? AND s.card_id = c.id) ORDER BY c.freq, "
                               "c.position"),
                {course, upTo, accountId});
    QStringList ids;
    while (q.next())
        ids.append(q.value(0).toString());

    const fsrs::Scheduler scheduler;
    constexpr int kSpreadDays = 28;
    int booked = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // A known word is taken to be remembered at 90 % on its due day: stability = the wait.
        const int days = 1 + int(i * (kSpreadDays - 1) / std::max<qsizetype>(1, ids.size() - 1));
        fsrs::Memory m;
        m.state = fsrs::State::Review;
        m.stability = days;
        m.difficulty = scheduler.initialDifficulty(fsrs::Good);
        m.lastReview = now;
        m.due = now.addDays(days);
        // A card met meanwhile (an answer on another thread) keeps what the learner did with it.
        if (saveMemory(db, accountId, ids[i], m, std::nullopt)) ++booked;
    }
    tx.commit();
    return booked;
}

} // namespace lg::service
