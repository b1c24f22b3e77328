#pragma once
// The Progress page's statistics.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace lg {

// Readiness for the CIPLE (Portuguese A2) examination, in percent.
struct Ciple {
    int vocabulary = 0;
    std::optional<int> grammar;
    std::optional<int> listening;
    std::optional<int> production;
    int overall = 0;
    int wordsLearned = 0;
    int wordsTarget = 0;

    [[nodiscard]] static Ciple fromJson(const QJsonObject& object);
    friend bool operator==(const Ciple&, const Ciple&) = default;
};

struct Stats {
    struct ForecastDay {
        QString day;
        int n = 0; // cards due that day
        friend bool operator==(const ForecastDay&, const ForecastDay&) = default;
    };
    struct ExerciseShare {
        QString exercise;
        int n = 0;
        std::optional<int> pct; // share answered correctly, when the service knows it
        friend bool operator==(const ExerciseShare&, const ExerciseShare&) = default;
    };
    // Answers given on one calendar day of the learner's time zone.
    struct StudyDay {
        QString date; // "2026-12-16"
        int answers = 0;
        friend bool operator==(const StudyDay&, const StudyDay&) = default;
    };
    struct WeakCard {
        QString id;
        int lapses = 0;
        QString term;
        QString trans;
        friend bool operator==(const WeakCard&, const WeakCard&) = default;
    };

    // "totals"
    int ptWords = 0;
    int enWords = 0;
    int drills = 0;
    int learned = 0;
    int dueNow = 0;
    int answers = 0;

    QList<ForecastDay> forecast;
    QList<ExerciseShare> byExercise;
    QList<WeakCard> weakest;
    std::optional<int> retention30d;
    Ciple ciple;
    // The last weeks' answers per day, oldest first; none from a service that does not send them.
    std::optional<QList<StudyDay>> days;

    [[nodiscard]] static Stats fromJson(const QJsonObject& object);
    friend bool operator==(const Stats&, const Stats&) = default;
};

} // namespace lg
