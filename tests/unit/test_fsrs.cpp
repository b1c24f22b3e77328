// The FSRS scheduler: first answers, learning steps, growth under good answers, lapses.

#include "study/fsrs.h"

#include <QtTest>

using namespace lg::service::fsrs;

namespace {

const QDateTime kStart(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

qint64 secondsUntilDue(const Memory& m, const QDateTime& from) {
    return from.secsTo(m.due);
}

// A card in review with the given stability, last answered `daysAgo` before kStart.
Memory reviewCard(double stability, double daysAgo) {
    Memory m;
    m.state = State::Review;
    m.stability = stability;
    m.difficulty = 5;
    m.reps = 3;
    m.lastReview = kStart.addSecs(qint64(-daysAgo * 86400));
    m.due = kStart;
    return m;
}

} // namespace

class FsrsTest : public QObject {
    Q_OBJECT

  private slots:
    void firstAnswer_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<double>("stability"); // the published initial stabilities w0..w3
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("again") << 1 << 0.40255 << int(State::Learning) << qint64(60);
        QTest::newRow("hard") << 2 << 1.18385 << int(State::Learning) << qint64(330); // halfway to 10 min
        QTest::newRow("good") << 3 << 3.173 << int(State::Learning) << qint64(600);
        QTest::newRow("easy") << 4 << 15.69105 << int(State::Review) << qint64(16 * 86400);
    }
    void firstAnswer() {
        QFETCH(int, grade);
        QFETCH(double, stability);
        QFETCH(int, state);
        QFETCH(qint64, wait);
        const Scheduler scheduler;
        const Memory m = scheduler.review(Memory{}, grade, kStart);
        QCOMPARE(m.stability, stability);
        QCOMPARE(int(m.state), state);
        QCOMPARE(secondsUntilDue(m, kStart), wait);
        QCOMPARE(m.reps, 1);
        QCOMPARE(m.lastReview, kStart);
        // Worse first answers mean a harder card.
        if (grade > 1) QVERIFY(m.difficulty < scheduler.review(Memory{}, grade - 1, kStart).difficulty);
    }

    void stabilityIsTheNinetyPercentPoint() {
        const Scheduler scheduler;
        for (double s : {0.5, 3.0, 40.0, 400.0}) {
            QVERIFY(qAbs(Scheduler::forgettingCurve(s, s) - 0.9) < 1e-12);
            QCOMPARE(scheduler.intervalDays(s), qMax(1, int(std::lround(s))));
        }
        // Forgetting goes on: half as likely to be recalled long after the interval.
        QVERIFY(Scheduler::forgettingCurve(100, 10) < 0.6);
        Parameters relaxed;
        relaxed.desiredRetention = 0.8;
        QVERIFY(Scheduler(relaxed).intervalDays(10) > scheduler.intervalDays(10));
    }

    void gradesOrderTheNextReview() {
        const Scheduler scheduler;
        const Memory due = reviewCard(10, 10);
        qint64 previous = -1;
        for (int grade = Again; grade <= Easy; ++grade) {
            const Memory m = scheduler.review(due, grade, kStart);
            QVERIFY2(secondsUntilDue(m, kStart) > previous, qPrintable(QString::number(grade)));
            previous = secondsUntilDue(m, kStart);
        }
        QCOMPARE(secondsUntilDue(scheduler.review(due, Again, kStart), kStart), qint64(600));
        // Recalling an almost forgotten card strengthens it more than recalling a fresh one.
        const double late = scheduler.review(reviewCard(10, 30), Good, kStart).stability;
        const double early = scheduler.review(reviewCard(10, 2), Good, kStart).stability;
        QVERIFY(late > early);
    }

    void learningSteps() {
        const Scheduler scheduler;
        Memory m = scheduler.review(Memory{}, Good, kStart); // step 1: 10 min
        QCOMPARE(m.step, 1);
        QDateTime at = m.due;
        const Memory forgot = scheduler.review(m, Again, at); // back to the first step
        QCOMPARE(int(forgot.state), int(State::Learning));
        QCOMPARE(forgot.step, 0);
        QCOMPARE(secondsUntilDue(forgot, at), qint64(60));
        QCOMPARE(forgot.lapses, 0); // a slip while learning is not a lapse

        m = scheduler.review(m, Good, at); // past the last step: graduates
        QCOMPARE(int(m.state), int(State::Review));
        QVERIFY(secondsUntilDue(m, at) >= 86400);
        // Same-day answers still move stability, gently.
        QVERIFY(m.stability > 3.173 && m.stability < 3.173 * 2);
    }

    void successiveGoodsGrowTheInterval() {
        const Scheduler scheduler;
        Memory m = scheduler.review(Memory{}, Good, kStart);
        m = scheduler.review(m, Good, m.due);
        qint64 interval = 0;
        for (int i = 0; i < 8; ++i) {
            const QDateTime at = m.due;
            m = scheduler.review(m, Good, at);
            QCOMPARE(int(m.state), int(State::Review));
            QVERIFY2(secondsUntilDue(m, at) > interval, qPrintable(QStringLiteral("review %1").arg(i)));
            interval = secondsUntilDue(m, at);
        }
        QCOMPARE(m.reps, 10);
        QVERIFY(interval > 365LL * 86400); // ten good answers: over a year
    }

    void lapsesReduceStability() {
        const Scheduler scheduler;
        const Memory due = reviewCard(30, 30);
        const Memory lapsed = scheduler.review(due, Again, kStart);
        QVERIFY(lapsed.stability < due.stability);
        QCOMPARE(lapsed.lapses, 1);
        QCOMPARE(int(lapsed.state), int(State::Relearning));
        QVERIFY(lapsed.difficulty > due.difficulty);

        const Memory relearned = scheduler.review(lapsed, Good, lapsed.due);
        QCOMPARE(int(relearned.state), int(State::Review));
        QCOMPARE(relearned.lapses, 1);
        QVERIFY(secondsUntilDue(relearned, lapsed.due) < 30LL * 86400);
    }

    void boundsHold() {
        const Scheduler scheduler;
        Memory hard = scheduler.review(Memory{}, Again, kStart);
        Memory easy = scheduler.review(Memory{}, Easy, kStart);
        qint64 longest = 0;
        for (int i = 0; i < 50; ++i) {
            hard = scheduler.review(hard, Again, hard.due);
            const QDateTime at = easy.due;
            easy = scheduler.review(easy, Easy, at);
            longest = secondsUntilDue(easy, at);
        }
        QVERIFY(hard.difficulty <= 10 && hard.difficulty > 9);
        QCOMPARE(hard.stability, 0.01);
        QCOMPARE(easy.difficulty, 1.0);
        QCOMPARE(longest, 36500LL * 86400); // the maximum interval
    }
};

QTEST_GUILESS_MAIN(FsrsTest)
#include "test_fsrs.moc"
