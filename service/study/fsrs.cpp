#include "fsrs.h"

#include <algorithm>
#include <cmath>

namespace lg::service::fsrs {

namespace {

// The power forgetting curve of FSRS-4.5 and 5: R(t, S) = (1 + F·t/S)^D, with F chosen so that
// R(S, S) = 0.9 — stability is exactly the 90 % point.
constexpr double kDecay = -0.5;
const double kFactor = std::pow(0.9, 1.0 / kDecay) - 1.0; // 19/81
constexpr double kMinStability = 0.01;

double clampDifficulty(double d) {
    return std::clamp(d, 1.0, 10.0);
}

double elapsedDays(const QDateTime& from, const QDateTime& to) {
    if (!from.isValid() || !to.isValid()) return 0;
    return std::max<qint64>(0, from.msecsTo(to)) / 86'400'000.0;
}

} // namespace

Scheduler::Scheduler(Parameters parameters) : m_p(std::move(parameters)) {}

double Scheduler::forgettingCurve(double elapsed, double stability) {
    if (stability <= 0) return 0;
    return std::pow(1.0 + kFactor * elapsed / stability, kDecay);
}

double Scheduler::initialStability(int grade) const {
    return std::max(kMinStability, m_p.w[std::clamp(grade, 1, 4) - 1]);
}

double Scheduler::initialDifficulty(int grade) const {
    return clampDifficulty(m_p.w[4] - std::exp(m_p.w[5] * (grade - 1)) + 1.0);
}

double Scheduler::nextDifficulty(double difficulty, int grade) const {
    const double delta = -m_p.w[6] * (grade - 3);
    // The step shrinks as difficulty nears 10, so a run of "again" cannot pin a card at the top.
    const double damped = difficulty + delta * (10.0 - difficulty) / 9.0;
    // A little pull back towards the difficulty of an easy first answer.
    return clampDifficulty(m_p.w[7] * initialDifficulty(Easy) + (1.0 - m_p.w[7]) * damped);
}

double Scheduler::recallStability(double d, double s, double r, int grade) const {
    const double hardPenalty = grade == Hard ? m_p.w[15] : 1.0;
    const double easyBonus = grade == Easy ? m_p.w[16] : 1.0;
    const double growth = std::exp(m_p.w[8]) * (11.0 - d) * std::pow(s, -m_p.w[9]) *
                          (std::exp(m_p.w[10] * (1.0 - r)) - 1.0) * hardPenalty * easyBonus;
    return std::max(kMinStability, s * (1.0 + growth));
}

double Scheduler::forgetStability(double d, double s, double r) const {
    const double longTerm = m_p.w[11] * std::pow(d, -m_p.w[12]) * (std::pow(s + 1.0, m_p.w[13]) - 1.0) *
                            std::exp(m_p.w[14] * (1.0 - r));
    // Forgetting never leaves a memory stronger than it was.
    const double ceiling = s / std::exp(m_p.w[17] * m_p.w[18]);
    return std::max(kMinStability, std::min(longTerm, ceiling));
}

double Scheduler::shortTermStability(double s, int grade) const {
    return std::max(kMinStability, s * std::exp(m_p.w[17] * (grade - 3 + m_p.w[18])));
}

int Scheduler::intervalDays(double stability) const {
    const double days = stability / kFactor * (std::pow(m_p.desiredRetention, 1.0 / kDecay) - 1.0);
    return std::clamp(static_cast<int>(std::lround(days)), 1, m_p.maximumIntervalDays);
}

double Scheduler::retrievability(const Memory& memory, const QDateTime& at) const {
    if (memory.state == State::New || !memory.lastReview.isValid()) return 1.0;
    return forgettingCurve(elapsedDays(memory.lastReview, at), memory.stability);
}

Memory Scheduler::graduate(Memory next, const QDateTime& at) const {
    next.state = State::Review;
    next.step = 0;
    next.due = at.addSecs(qint64(intervalDays(next.stability)) * 86400);
    return next;
}

Memory Scheduler::stepOrGraduate(Memory next, int grade, const QList<qint64>& steps,
                                 const QDateTime& at) const {
    const int count = int(steps.size());
    if (count == 0 || grade == Easy || (next.step >= count && grade != Again)) return graduate(next, at);
    switch (grade) {
    case Again:
        next.step = 0;
        next.due = at.addSecs(steps[0]);
        return next;
    case Hard: {
        // Hard repeats the current step; on the first one it waits halfway to the next.
        qint64 wait = steps[next.step];
        if (next.step == 0) wait = count == 1 ? steps[0] * 3 / 2 : (steps[0] + steps[1]) / 2;
        next.due = at.addSecs(wait);
        return next;
    }
    default: // Good
        if (next.step + 1 >= count) return graduate(next, at);
        ++next.step;
        next.due = at.addSecs(steps[next.step]);
        return next;
    }
}

Memory Scheduler::review(const Memory& memory, int grade, const QDateTime& at) const {
    grade = std::clamp(grade, 1, 4);
    Memory next = memory;
    next.reps = memory.reps + 1;
    next.lastReview = at;

    if (memory.state == State::New) {
        next.stability = initialStability(grade);
        next.difficulty = initialDifficulty(grade);
        next.state = State::Learning;
        next.step = 0;
        return stepOrGraduate(next, grade, m_p.learningSeconds, at);
    }

    const double elapsed = elapsedDays(memory.lastReview, at);
    if (memory.lastReview.isValid() && elapsed < 1.0) {
        // Answers within a day say little about long-term memory: a gentler update.
        next.stability = shortTermStability(memory.stability, grade);
    } else {
        const double r = forgettingCurve(elapsed, memory.stability);
        next.stability = grade == Again ? forgetStability(memory.difficulty, memory.stability, r)
                                        : recallStability(memory.difficulty, memory.stability, r, grade);
    }
    next.difficulty = nextDifficulty(memory.difficulty, grade);

    switch (memory.state) {
    case State::Learning:
        return stepOrGraduate(next, grade, m_p.learningSeconds, at);
    case State::Relearning:
        return stepOrGraduate(next, grade, m_p.relearningSeconds, at);
    case State::Review:
    case State::New:
        break;
    }
    if (grade == Again) {
        ++next.lapses;
        if (m_p.relearningSeconds.isEmpty()) return graduate(next, at);
        next.state = State::Relearning;
        next.step = 0;
        next.due = at.addSecs(m_p.relearningSeconds[0]);
        return next;
    }
    return graduate(next, at);
}

} // namespace lg::service::fsrs
