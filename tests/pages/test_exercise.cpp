// How a card is asked: the exercise kind, the wrong options drawn from the deck and the tile
// states after an answer. Every draw uses a seeded source, so failures repeat.

#include "pages/cards/exercise.h"

#include <QSet>
#include <QtTest>

using namespace lg;
using namespace Qt::StringLiterals;

namespace {

DeckCard card(const QString& id, const QString& trans, OptText unit = std::nullopt, OptText pos = std::nullopt) {
    DeckCard c;
    c.id = id;
    c.term = u"t_"_s + id;
    c.trans = trans;
    c.unit = std::move(unit);
    c.pos = std::move(pos);
    return c;
}

// `count` cards of one unit and part of speech, each with its own meaning.
QList<DeckCard> group(const QString& prefix, int count, OptText unit, OptText pos) {
    QList<DeckCard> out;
    for (int i = 0; i < count; ++i)
        out.append(card(prefix + QString::number(i), prefix + u" meaning "_s + QString::number(i), unit, pos));
    return out;
}

QStringList ids(const QList<DeckCard>& cards) {
    QStringList out;
    for (const DeckCard& c : cards) out.append(c.id);
    return out;
}

} // namespace

class ExerciseTest : public QObject {
    Q_OBJECT

  private slots:
    void kindsFollowNewnessAndAudio_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QSet<int>>("expected");
        const int recognise = int(_Kind::recognise), recall = int(_Kind::recall), listen = int(_Kind::listen);
        QTest::newRow("new card with audio") << true << true << QSet<int>{recognise};
        QTest::newRow("new card without audio") << true << false << QSet<int>{recognise};
        QTest::newRow("seen card without audio") << false << false << QSet<int>{recognise, recall};
        QTest::newRow("seen card with audio") << false << true << QSet<int>{recognise, recall, listen};
    }
    void kindsFollowNewnessAndAudio() {
        QFETCH(bool, isNew);
        QFETCH(bool, audio);
        QFETCH(QSet<int>, expected);
        DeckCard c = card(u"c"_s, u"house"_s);
        if (audio) c.audio = u"casa.mp3"_s;
        QRandomGenerator random(11);
        QSet<int> seen;
        for (int i = 0; i < 300; ++i) seen.insert(int(_pickKind(c, isNew, random)));
        QCOMPARE(seen, expected);
    }

    void kindsCarryTheirExerciseCodes() {
        QCOMPARE(exerciseCode(_Kind::recognise), u"app_term_trans"_s);
        QCOMPARE(exerciseCode(_Kind::recall), u"app_trans_term"_s);
        QCOMPARE(exerciseCode(_Kind::listen), u"app_listen"_s);
        const DeckCard c = card(u"c"_s, u"house"_s);
        QCOMPARE(optionText(_Kind::recall, c), c.term);
        QCOMPARE(optionText(_Kind::listen, c), c.trans);
    }

    void scoreCountsUnitTwiceAndPartOfSpeechOnce_data() {
        QTest::addColumn<OptText>("unit");
        QTest::addColumn<OptText>("pos");
        QTest::addColumn<int>("expected");
        QTest::newRow("same unit, same pos") << OptText(u"casa"_s) << OptText(u"noun"_s) << 3;
        QTest::newRow("same unit, other pos") << OptText(u"casa"_s) << OptText(u"verb"_s) << 2;
        QTest::newRow("other unit, same pos") << OptText(u"fado"_s) << OptText(u"noun"_s) << 1;
        QTest::newRow("nothing shared") << OptText(u"fado"_s) << OptText() << 0;
    }
    void scoreCountsUnitTwiceAndPartOfSpeechOnce() {
        QFETCH(OptText, unit);
        QFETCH(OptText, pos);
        QFETCH(int, expected);
        const DeckCard asked = card(u"a"_s, u"x"_s, u"casa"_s, u"noun"_s);
        QCOMPARE(score(asked, card(u"b"_s, u"y"_s, unit, pos)), expected);
        // Two absent values count as the same.
        QCOMPARE(score(card(u"a"_s, u"x"_s), card(u"b"_s, u"y"_s)), 3);
    }

    void tooSmallADeckGivesTheCardAlone_data() {
        QTest::addColumn<QList<DeckCard>>("deck");
        const DeckCard asked = card(u"a"_s, u"house"_s);
        QTest::newRow("no deck") << QList<DeckCard>{};
        QTest::newRow("three cards, the card among them")
            << QList<DeckCard>{asked, card(u"b"_s, u"dog"_s), card(u"c"_s, u"cat"_s)};
        // Four other ids, but two of them mean the same as the asked card.
        QTest::newRow("same meanings left out")
            << QList<DeckCard>{card(u"b"_s, u"dog"_s), card(u"c"_s, u"cat"_s), card(u"d"_s, u"house"_s),
                               card(u"e"_s, u"house"_s)};
    }
    void tooSmallADeckGivesTheCardAlone() {
        QFETCH(QList<DeckCard>, deck);
        QRandomGenerator random(3);
        const DeckCard asked = card(u"a"_s, u"house"_s);
        QCOMPARE(_buildOptions(asked, deck, random), QList<DeckCard>{asked});
    }

    void optionsAreTheCardAndThreeOthersWithOtherMeanings() {
        const DeckCard asked = card(u"a"_s, u"house"_s, u"casa"_s, u"noun"_s);
        QList<DeckCard> deck = group(u"g"_s, 6, u"casa"_s, u"noun"_s);
        deck.append(asked);
        // Closest of all, but meaning the same: never beside the asked card.
        deck.append(card(u"same1"_s, u"house"_s, u"casa"_s, u"noun"_s));
        deck.append(card(u"same2"_s, u"house"_s, u"casa"_s, u"noun"_s));
        QRandomGenerator random(5);
        for (int round = 0; round < 200; ++round) {
            const QList<DeckCard> options = _buildOptions(asked, deck, random);
            QCOMPARE(options.size(), 4);
            QCOMPARE(options.count(asked), 1);
            QSet<QString> meanings;
            for (const DeckCard& o : options) meanings.insert(o.trans);
            QCOMPARE(meanings.size(), 4);
        }
    }

    void wrongOptionsComeFromTheEightClosest_data() {
        QTest::addColumn<int>("sameUnitAndPos");
        QTest::addColumn<int>("sameUnit");
        QTest::addColumn<QString>("allowedPrefixes");
        QTest::addColumn<int>("everDrawn");
        // With eight or more of the closest kind, only they are drawn; which eight is random.
        QTest::newRow("ten of the same unit and pos") << 10 << 5 << u"s"_s << 10;
        // With five, the pool is filled up with the next best score (same unit), never further.
        QTest::newRow("five of the same unit and pos") << 5 << 3 << u"s,u"_s << 8;
    }
    void wrongOptionsComeFromTheEightClosest() {
        QFETCH(int, sameUnitAndPos);
        QFETCH(int, sameUnit);
        QFETCH(QString, allowedPrefixes);
        QFETCH(int, everDrawn);
        const DeckCard asked = card(u"a"_s, u"house"_s, u"casa"_s, u"noun"_s);
        QList<DeckCard> deck = group(u"far"_s, 30, u"fado"_s, u"verb"_s);
        deck += group(u"u"_s, sameUnit, u"casa"_s, u"verb"_s);
        deck += group(u"s"_s, sameUnitAndPos, u"casa"_s, u"noun"_s);
        deck += group(u"far2_"_s, 30, std::nullopt, std::nullopt);
        const QStringList allowed = allowedPrefixes.split(u',');
        QRandomGenerator random(17);
        QSet<QString> drawn;
        for (int round = 0; round < 300; ++round) {
            for (const DeckCard& o : _buildOptions(asked, deck, random)) {
                if (o.id == asked.id) continue;
                const QString prefix = o.id.left(1);
                QVERIFY2(allowed.contains(prefix) && !o.id.startsWith(u"far"), qPrintable(o.id));
                drawn.insert(o.id);
            }
        }
        // Every card of the pool gets its turn: the draw is random within it.
        QCOMPARE(drawn.size(), everDrawn);
    }

    void theSameSeedGivesTheSameOptions() {
        const DeckCard asked = card(u"a"_s, u"house"_s, u"casa"_s, u"noun"_s);
        const QList<DeckCard> deck = group(u"g"_s, 20, u"casa"_s, u"noun"_s);
        QRandomGenerator first(42);
        QRandomGenerator second(42);
        QCOMPARE(ids(_buildOptions(asked, deck, first)), ids(_buildOptions(asked, deck, second)));
    }

    void tilesShowTheOutcomeOnceRevealed() {
        const DeckCard asked = card(u"a"_s, u"house"_s);
        const DeckCard other = card(u"b"_s, u"dog"_s);
        const DeckCard third = card(u"c"_s, u"cat"_s);
        // Before the answer every tile is idle, also the picked one.
        QCOMPARE(optionState(asked, asked, false, other), _OptionState::idle);
        // A right pick: the card right, the rest dim.
        QCOMPARE(optionState(asked, asked, true, asked), _OptionState::right);
        QCOMPARE(optionState(other, asked, true, asked), _OptionState::dim);
        // A wrong pick: that tile wrong, the card right, the rest dim.
        QCOMPARE(optionState(other, asked, true, other), _OptionState::wrong);
        QCOMPARE(optionState(asked, asked, true, other), _OptionState::right);
        QCOMPARE(optionState(third, asked, true, other), _OptionState::dim);
    }
};

QTEST_GUILESS_MAIN(ExerciseTest)
#include "test_exercise.moc"
