#pragma once
// The FSRS scheduler (version 5, nineteen weights): a memory model with stability (days until the
// chance of recall falls to 90 %), difficulty (1 easy … 10 hard) and retrievability (the chance of
// recall now), and the card states new → learning → review ⇄ relearning. Pure: no I/O, no clock.

#include <QDateTime>
#include <QList>
#include <array>

namespace lg::service::fsrs {

enum class State : int { New = 0, Learning = 1, Review = 2, Relearning = 3 };

enum Grade : int { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// The published default weights of FSRS-5 (the optimiser's starting point, fitted on a large
// collection of review logs). Kept until we have enough of our own answers to fit per learner.
inline constexpr std::array<double, 19> kDefaultWeights{
    0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046,  1.54575, 0.1192,
    1.01925, 1.9395,  0.11,  0.29605,  2.2698, 0.2315, 2.9898, 0.51655, 0.6621};

struct Parameters {
    std::array<double, 19> w = kDefaultWeights;
    double desiredRetention = 0.9;
    QList<qint64> learningSeconds{60, 600}; // a new card comes back after 1 min, then 10 min
    QList<qint64> relearningSeconds{600};   // a lapsed card after 10 min
    int maximumIntervalDays = 36500;
};

struct Memory {
    State state = State::New;
    int step = 0;          // position in the (re)learning steps
    double stability = 0;  // days; 0 before the first answer
    double difficulty = 0; // 1..10; 0 before the first answer
    int reps = 0;
    int lapses = 0;
    QDateTime due;        // invalid until scheduled
    QDateTime lastReview; // invalid until answered

    friend bool operator==(const Memory&, const Memory&) = default;
};

class Scheduler {
  public:
    explicit Scheduler(Parameters parameters = {});

    // The memory after answering with `grade` (1..4, checked by the caller) at `at`.
    [[nodiscard]] Memory review(const Memory& memory, int grade, const QDateTime& at) const;
    // The chance of recalling the card at `at`; 1 for a card never answered.
    [[nodiscard]] double retrievability(const Memory& memory, const QDateTime& at) const;

    // The model's formulas, for the scheduler and its tests.
    [[nodiscard]] static double forgettingCurve(double elapsedDays, double stability);
    [[nodiscard]] double initialStability(int grade) const;
    [[nodiscard]] double initialDifficulty(int grade) const;
    [[nodiscard]] double nextDifficulty(double difficulty, int grade) const;
    [[nodiscard]] double recallStability(double difficulty, double stability, double r, int grade) const;
    [[nodiscard]] double forgetStability(double difficulty, double stability, double r) const;
    [[nodiscard]] double shortTermStability(double stability, int grade) const;
    // Whole days until recall is expected to fall to the desired retention.
    [[nodiscard]] int intervalDays(double stability) const;

    [[nodiscard]] const Parameters& parameters() const { return m_p; }

  private:
    Memory stepOrGraduate(Memory next, int grade, const QList<qint64>& steps, const QDateTime& at) const;
    Memory graduate(Memory next, const QDateTime& at) const;

    Parameters m_p;
};

} // namespace lg::service::fsrs
