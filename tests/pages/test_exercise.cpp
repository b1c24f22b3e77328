// How a card is asked: the exercise kind, the wrong options drawn from the deck and the tile
// states after an answer. Every draw uses a seeded source, so failures repeat.

#include "pages/cards/exercise.h"

#include <QSet>
#include <QtTest>

using namespace lg;
using namespace Qt::StringLiterals;

namespace {

// Builds a bare card whose term is derived from its id, so id "b" gives term "t_b"; two cards made
// here share a term only if they share an id. Unit and part of speech are absent unless given.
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
    // For prefix "g" and count 3 this yields ids g0, g1 and g2 with meanings "g meaning 0" to "g
    // meaning 2". They share one unit and part of speech, so each scores the same against any
    // asked card.
    for (int i = 0; i < count; ++i)
        out.append(card(prefix + QString::number(i), prefix + u" meaning "_s + QString::number(i), unit, pos));
    return out;
}

// Reduces a draw to its ids in order, so two draws can be compared by which cards came up and
// where.
QStringList ids(const QList<DeckCard>& cards) {
    QStringList out;
    for (const DeckCard& c : cards) out.append(c.id);
    return out;
}

} // namespace

class ExerciseTest : public QObject {
    Q_OBJECT

  private slots:
    // A new card only ever gets recognise. A seen card adds recall, and adds listen only when it
    // has audio.
    void kindsFollowNewnessAndAudio_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QSet<int>>("expected");
        // Kinds go into the table as plain ints so each row's expectation fits a QSet<int> column.
        const int recognise = int(ExerciseKind::recognise), recall = int(ExerciseKind::recall), listen = int(ExerciseKind::listen);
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
        // Only the audio rows fill the field; in the other rows the card keeps no audio.
        if (audio) c.audio = u"casa.mp3"_s;
        // A fixed seed makes the 300 draws the same on every run.
        QRandomGenerator random(11);
        QSet<int> seen;
        // Three hundred draws give every allowed kind ample chance to appear. Only the set is
        // compared, so how often each kind comes up does not matter.
        for (int i = 0; i < 300; ++i) seen.insert(int(pickKind(c, isNew, random)));
        // Set equality fails both on a kind that should never occur and on an allowed kind that
        // never came up.
        QCOMPARE(seen, expected);
    }

    void kindsCarryTheirExerciseCodes() {
        QCOMPARE(exerciseCode(ExerciseKind::recognise), u"app_term_trans"_s);
        QCOMPARE(exerciseCode(ExerciseKind::recall), u"app_trans_term"_s);
        QCOMPARE(exerciseCode(ExerciseKind::listen), u"app_listen"_s);
        const DeckCard c = card(u"c"_s, u"house"_s);
        // For card "c" the recall tile shows its term "t_c" and the listen tile its meaning
        // "house".
        QCOMPARE(optionText(ExerciseKind::recall, c), c.term);
        QCOMPARE(optionText(ExerciseKind::listen, c), c.trans);
    }

    // The expected numbers fit a unit match worth 2 and a part-of-speech match worth 1. Both
    // matching gives 3, unit only gives 2, part of speech only gives 1.
    void scoreCountsUnitTwiceAndPartOfSpeechOnce_data() {
        QTest::addColumn<OptText>("unit");
        QTest::addColumn<OptText>("pos");
        QTest::addColumn<int>("expected");
        QTest::newRow("same unit, same pos") << OptText(u"casa"_s) << OptText(u"noun"_s) << 3;
        QTest::newRow("same unit, other pos") << OptText(u"casa"_s) << OptText(u"verb"_s) << 2;
        QTest::newRow("other unit, same pos") << OptText(u"fado"_s) << OptText(u"noun"_s) << 1;
        // The candidate's absent part of speech against the asked card's "noun" counts as
        // different, so this row scores 0.
        QTest::newRow("nothing shared") << OptText(u"fado"_s) << OptText() << 0;
    }
    void scoreCountsUnitTwiceAndPartOfSpeechOnce() {
        QFETCH(OptText, unit);
        QFETCH(OptText, pos);
        QFETCH(int, expected);
        const DeckCard asked = card(u"a"_s, u"x"_s, u"casa"_s, u"noun"_s);
        // Each row scores one candidate "b" against the asked card "a", which is unit casa and a
        // noun.
        QCOMPARE(score(asked, card(u"b"_s, u"y"_s, unit, pos)), expected);
        // Two absent values count as the same.
        QCOMPARE(score(card(u"a"_s, u"x"_s), card(u"b"_s, u"y"_s)), 3);
    }

    // Each row leaves fewer than three other cards with their own meanings, so buildOptions is
    // expected to give back only the asked card.
    void tooSmallADeckGivesTheCardAlone_data() {
        QTest::addColumn<QList<DeckCard>>("deck");
        const DeckCard asked = card(u"a"_s, u"house"_s);
        QTest::newRow("no deck") << QList<DeckCard>{};
        // The asked card is in this deck, leaving only two other cards, one short of three wrong
        // options.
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
        // A one-element list means the exercise falls back to the card alone, with no wrong
        // options.
        QCOMPARE(buildOptions(asked, ExerciseKind::recognise, deck, random), QList<DeckCard>{asked});
    }

    void optionsAreTheCardAndThreeOthersWithOtherMeanings() {
        const DeckCard asked = card(u"a"_s, u"house"_s, u"casa"_s, u"noun"_s);
        // Six cards with their own meanings and the asked card's unit and part of speech are
        // enough for three wrong options.
        QList<DeckCard> deck = group(u"g"_s, 6, u"casa"_s, u"noun"_s);
        // The asked card is in the deck itself, yet the check on count below expects it exactly
        // once in the options.
        deck.append(asked);
        // Closest of all, but meaning the same: never beside the asked card.
        deck.append(card(u"same1"_s, u"house"_s, u"casa"_s, u"noun"_s));
        deck.append(card(u"same2"_s, u"house"_s, u"casa"_s, u"noun"_s));
        QRandomGenerator random(5);
        // One generator runs through all 200 rounds, so each round checks a different draw.
        for (int round = 0; round < 200; ++round) {
            const QList<DeckCard> options = buildOptions(asked, ExerciseKind::recognise, deck, random);
            QCOMPARE(options.size(), 4);
            QCOMPARE(options.count(asked), 1);
            QSet<QString> meanings;
            for (const DeckCard& o : options) meanings.insert(o.trans);
            // Four different meanings among four tiles rules out both "house" copies as wrong
            // options.
            QCOMPARE(meanings.size(), 4);
        }
    }

    // No two tiles ever show the same text, and the tile that says what the card says is the one
    // right answer, in each kind. Cards are "id:term=meaning".
    void tilesNeverRepeatATextAndOneIsRight_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("deck");
        QTest::addColumn<QStringList>("possible"); // every tile text that may appear; empty: the card alone
        const int recognise = int(ExerciseKind::recognise), recall = int(ExerciseKind::recall),
                  listen = int(ExerciseKind::listen);
        // Two distractors mean "dog" and two mean "cat". At most one of each may show, since a
        // repeated text would fail the distinctness check.
        QTest::newRow("distractors sharing a meaning")
            << recognise << u"a:casa=house"_s
            << QStringList{u"b:cão=dog"_s, u"c:cachorro=dog"_s, u"d:gato=cat"_s, u"e:bichano=cat"_s, u"f:peixe=fish"_s}
            << QStringList{u"house"_s, u"dog"_s, u"cat"_s, u"fish"_s};
        // The expected texts are in folded form. "Dog" and "dog " both must count as "dog", and
        // "CAT" as "cat", so at most one of each pair can be drawn.
        QTest::newRow("case and spaces do not make another text")
            << listen << u"a:casa=house"_s
            << QStringList{u"b:cão=Dog"_s, u"c:cachorro=dog "_s, u"d:gato=cat"_s, u"e:x=CAT"_s, u"f:peixe=fish"_s,
                           u"g:ave=bird"_s}
            << QStringList{u"house"_s, u"dog"_s, u"cat"_s, u"fish"_s, u"bird"_s};
        // Card b's term "banco" equals the asked card's term, so only the asked card may supply
        // the "banco" tile.
        QTest::newRow("recall shows terms: a homonym's term is left out")
            << recall << u"a:banco=bank"_s
            << QStringList{u"b:banco=bench"_s, u"c:rio=river"_s, u"d:mar=sea"_s, u"e:sol=sun"_s}
            << QStringList{u"banco"_s, u"rio"_s, u"mar"_s, u"sol"_s};
        // The prompt shows the meaning "house", which "lar" also fits. The expected texts leave
        // "lar" out.
        QTest::newRow("recall: a synonym would be a second right answer")
            << recall << u"a:casa=house"_s
            << QStringList{u"b:lar=house"_s, u"c:rio=river"_s, u"d:mar=sea"_s, u"e:sol=sun"_s}
            << QStringList{u"casa"_s, u"rio"_s, u"mar"_s, u"sol"_s};
        // Two distractors have the term "rio" and two have "mar". Each text may appear on one tile
        // at most.
        QTest::newRow("recall: distractors sharing a term")
            << recall << u"a:casa=house"_s
            << QStringList{u"b:rio=river"_s, u"c:rio=stream"_s, u"d:mar=sea"_s, u"e:mar=ocean"_s, u"f:sol=sun"_s}
            << QStringList{u"casa"_s, u"rio"_s, u"mar"_s, u"sol"_s};
        // The prompt shows "banco", and "bench" fits that term too. The expected texts leave it
        // out.
        QTest::newRow("recognise: a homonym would be a second right answer")
            << recognise << u"a:banco=bank"_s
            << QStringList{u"b:banco=bench"_s, u"c:rio=river"_s, u"d:mar=sea"_s, u"e:sol=sun"_s}
            << QStringList{u"bank"_s, u"river"_s, u"sea"_s, u"sun"_s};
        // Besides "house" only "dog" and "cat" remain as different texts, because "lar" means
        // "house". Two texts are too few for three wrong options.
        QTest::newRow("too few different texts: the card alone")
            << recognise << u"a:casa=house"_s
            << QStringList{u"b:cão=dog"_s, u"c:cachorro=dog"_s, u"d:gato=cat"_s, u"e:lar=house"_s}
            << QStringList{};
    }
    void tilesNeverRepeatATextAndOneIsRight() {
        QFETCH(int, kind);
        QFETCH(QString, asked);
        QFETCH(QStringList, deck);
        QFETCH(QStringList, possible);
        // Parses a spec such as "b:cão=dog" into id "b", term "cão" and meaning "dog". The term is
        // the part after the colon, cut at the equals sign.
        const auto parse = [](const QString& spec) {
            DeckCard c;
            c.id = spec.section(u':', 0, 0);
            c.term = spec.section(u':', 1).section(u'=', 0, 0);
            c.trans = spec.section(u'=', 1);
            return c;
        };
        const auto k = ExerciseKind(kind);
        const DeckCard card = parse(asked);
        // The asked card is put into the deck, as it sits among the cards it is drawn from.
        QList<DeckCard> cards{card};
        for (const QString& spec : deck) cards.append(parse(spec));
        QRandomGenerator random(9);
        for (int round = 0; round < 100; ++round) {
            const QList<DeckCard> options = buildOptions(card, k, cards, random);
            // An empty list of possible texts marks the rows where only the asked card may come
            // back.
            if (possible.isEmpty()) {
                QCOMPARE(options, QList<DeckCard>{card});
                continue;
            }
            QCOMPARE(options.size(), 4);
            QSet<QString> shown;
            int right = 0;
            for (const DeckCard& o : options) {
                // The folded key serves both checks: it must be an allowed text and it must differ
                // from every other tile's key.
                const QString text = sameTextKey(optionText(k, o));
                QVERIFY2(possible.contains(text), qPrintable(text));
                shown.insert(text);
                // Counts the tiles the answer check accepts; exactly one must pass, and it must be
                // the asked card's own tile.
                if (isRightOption(k, o, card)) ++right;
            }
            QCOMPARE(shown.size(), 4);
            QCOMPARE(right, 1);
            QVERIFY(options.contains(card));
        }
    }

    // The check follows the tile's text: in recall the term, else the meaning, whatever the id.
    void theRightOptionIsTheOneThatSaysWhatTheCardSays_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("trans");
        QTest::addColumn<bool>("right");
        const int recognise = int(ExerciseKind::recognise), recall = int(ExerciseKind::recall);
        // "House " and "house" fold to the same key, so card b counts as right although its id
        // differs from the asked card's.
        QTest::newRow("recognise, same meaning") << recognise << u"lar"_s << u"House "_s << true;
        // Recognise compares meanings, so a matching term alone does not make the option right.
        QTest::newRow("recognise, same term only") << recognise << u"casa"_s << u"home"_s << false;
        // Recall compares terms, and "Casa" matches "casa" despite the capital letter.
        QTest::newRow("recall, same term") << recall << u"Casa"_s << u"home"_s << true;
        QTest::newRow("recall, same meaning only") << recall << u"lar"_s << u"house"_s << false;
    }
    void theRightOptionIsTheOneThatSaysWhatTheCardSays() {
        QFETCH(int, kind);
        QFETCH(QString, term);
        QFETCH(QString, trans);
        QFETCH(bool, right);
        // The asked card is "casa" meaning "house". Option "b" gets the row's term and meaning.
        DeckCard asked = card(u"a"_s, u"house"_s);
        asked.term = u"casa"_s;
        DeckCard option = card(u"b"_s, trans);
        option.term = term;
        QCOMPARE(isRightOption(ExerciseKind(kind), option, asked), right);
        // Once revealed, with nothing picked, the right tile shows right and every other tile dim.
        QCOMPARE(optionState(ExerciseKind(kind), option, asked, true, std::nullopt),
                 right ? OptionState::right : OptionState::dim);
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
        // Four groups score against the asked card as follows. "far" (fado, verb) scores 0. "u"
        // (casa, verb) scores 2. "s" (casa, noun) scores 3. "far2_" has neither, which counts as
        // different, so it scores 0.
        QList<DeckCard> deck = group(u"far"_s, 30, u"fado"_s, u"verb"_s);
        deck += group(u"u"_s, sameUnit, u"casa"_s, u"verb"_s);
        deck += group(u"s"_s, sameUnitAndPos, u"casa"_s, u"noun"_s);
        deck += group(u"far2_"_s, 30, std::nullopt, std::nullopt);
        // In the second row five "s" and three "u" cards make exactly eight, so all eight are
        // expected and none of the others.
        const QStringList allowed = allowedPrefixes.split(u',');
        QRandomGenerator random(17);
        QSet<QString> drawn;
        for (int round = 0; round < 300; ++round) {
            for (const DeckCard& o : buildOptions(asked, ExerciseKind::recognise, deck, random)) {
                // The asked card is always among the options, so it is left out of the check.
                if (o.id == asked.id) continue;
                const QString prefix = o.id.left(1);
                // The "far" test rejects both far groups, whatever their first letter.
                QVERIFY2(allowed.contains(prefix) && !o.id.startsWith(u"far"), qPrintable(o.id));
                drawn.insert(o.id);
            }
        }
        // Every card of the pool gets its turn: the draw is random within it.
        QCOMPARE(drawn.size(), everDrawn);
    }

    // Two generators with the same seed must produce the same ids in the same order, so a draw can
    // be replayed.
    void theSameSeedGivesTheSameOptions() {
        const DeckCard asked = card(u"a"_s, u"house"_s, u"casa"_s, u"noun"_s);
        const QList<DeckCard> deck = group(u"g"_s, 20, u"casa"_s, u"noun"_s);
        QRandomGenerator first(42);
        QRandomGenerator second(42);
        QCOMPARE(ids(buildOptions(asked, ExerciseKind::recognise, deck, first)), ids(buildOptions(asked, ExerciseKind::recognise, deck, second)));
    }

    // The arguments are kind, tile card, asked card, whether the answer is revealed, and the
    // picked card if any.
    void tilesShowTheOutcomeOnceRevealed() {
        const DeckCard asked = card(u"a"_s, u"house"_s);
        const DeckCard other = card(u"b"_s, u"dog"_s);
        const DeckCard third = card(u"c"_s, u"cat"_s);
        // Before the answer every tile is idle, also the picked one.
        QCOMPARE(optionState(ExerciseKind::recognise, asked, asked, false, other), OptionState::idle);
        // A right pick: the card right, the rest dim.
        QCOMPARE(optionState(ExerciseKind::recognise, asked, asked, true, asked), OptionState::right);
        QCOMPARE(optionState(ExerciseKind::recognise, other, asked, true, asked), OptionState::dim);
        // A wrong pick: that tile wrong, the card right, the rest dim.
        QCOMPARE(optionState(ExerciseKind::recognise, other, asked, true, other), OptionState::wrong);
        QCOMPARE(optionState(ExerciseKind::recognise, asked, asked, true, other), OptionState::right);
        // A tile that is neither the pick nor the right answer stays dim after a wrong pick.
        QCOMPARE(optionState(ExerciseKind::recognise, third, asked, true, other), OptionState::dim);
    }
};

// No window is shown here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ExerciseTest)
#include "test_exercise.moc"
