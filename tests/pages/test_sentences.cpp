// The sentence drill: which word is blanked and how, how answers are compared, the score through
// right and wrong answers, refilling from the service and its failures, and the keyboard path.

#include "pages/sentences/sentences_controller.h"
#include "pages/sentences/sentences_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/tone_label.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Builds n copies of SentencesController::kBlank, the character a masked sentence holds in place
// of each letter of the hidden word; blanks(4) gives the four that stand for "bebo".
QString blanks(int n) {
    return QString(n, QChar(SentencesController::kBlank));
}

// Builds the compact JSON body the examples endpoint is scripted to send: one object whose
// "examples" array holds a {"src","dst"} object per pair, in the given order. An empty list gives
// an empty array, which the failure test uses as the "no sentences" reply.
QByteArray examplesReply(const QList<QPair<QString, QString>>& pairs) {
    QJsonArray list;
    for (const auto& [src, dst] : pairs) list.append(QJsonObject{{u"src"_s, src}, {u"dst"_s, dst}});
    return QJsonDocument(QJsonObject{{u"examples"_s, list}}).toJson(QJsonDocument::Compact);
}

// A service that hands out the scripted batches in turn, one per fetch, and speech for anything else.
struct Drill : AppFixture {
    // The handler captures this and a copy of the batches, so fetches keeps counting across every
    // request the server sees for the fixture's lifetime.
    explicit Drill(QList<QByteArray> batches, QString url = {}) : AppFixture(std::move(url)) {
        server.setHandler([this, batches](const RecordedRequest& r) {
            if (r.path.startsWith("/api/examples/random")) {
                // The index is clamped to the last batch, so once the script runs out each further
                // fetch repeats the final batch; with two batches the first fetch gets index 0,
                // the second index 1, and the third index 1 again.
                const QByteArray body = batches.value(std::min<qsizetype>(fetches++, batches.size() - 1));
                return ScriptedReply::json(200, body);
            }
            // Speech requests get a 200 with a short fixed body, enough for them to succeed
            // without real audio.
            if (r.path.startsWith("/api/tts")) return ScriptedReply::json(200, "ID3");
            // Any other path gets a 404 with an error body, so a request the test did not plan for
            // fails instead of passing silently.
            return ScriptedReply::json(404, "{\"error\":\"no script\"}");
        });
    }
    // Collects the "text" field of each recorded request whose path is exactly /api/tts, in the
    // order sent, so a test can check what was handed to speech.
    QStringList spoken() const {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            if (r.path == "/api/tts") out.append(QJsonDocument::fromJson(r.body).object().value(u"text"_s).toString());
        return out;
    }
    // Number of examples fetches so far; the handler post-increments it, so after two fetches it
    // reads 2.
    int fetches = 0;
};

} // namespace

// Each private slot is one test; slots ending in _data supply rows that QFETCH reads in the slot
// of the same name without the suffix.
class SentencesTest : public QObject {
    Q_OBJECT

  private slots:
    // In each row the masked text keeps spaces and punctuation and replaces only the letters of
    // the chosen word, one blank per letter, so "mercearia" gives nine.
    void choosesAndBlanksAWord_data() {
        QTest::addColumn<QString>("src");
        // Rows with an empty answer also leave masked empty, since the test stops before reading
        // the state.
        QTest::addColumn<QString>("answer");  // empty: the sentence is refused
        QTest::addColumn<QString>("masked");
        QTest::newRow("four letters, four blanks") << u"Eu bebo."_s << u"bebo"_s << u"Eu "_s + blanks(4) + u"."_s;
        QTest::newRow("nine letters, nine blanks")
            << u"Na mercearia."_s << u"mercearia"_s << u"Na "_s + blanks(9) + u"."_s;
        QTest::newRow("accented letters are word letters")
            << u"Não há açúcar!"_s << u"açúcar"_s << u"Não há "_s + blanks(6) + u"!"_s;
        QTest::newRow("only stop words and short words") << u"Para você, não é para nós."_s << QString() << QString();
        QTest::newRow("stop words in capitals") << u"Você? PARA!"_s << QString() << QString();
        QTest::newRow("nothing but punctuation") << u"... ?!"_s << QString() << QString();
    }
    // _prepare takes a source and translation pair and returns whether a word could be chosen;
    // only an accepted sentence has its answer and masked text compared.
    void choosesAndBlanksAWord() {
        QFETCH(QString, src);
        QFETCH(QString, answer);
        QFETCH(QString, masked);
        AppFixture f;
        // A fixed seed makes the choice among candidate words repeatable from run to run.
        SentencesController controller(*f.services, 3u);
        const bool accepted = controller._prepare({src, u"-"_s});
        QCOMPARE(accepted, !answer.isEmpty());
        if (!accepted) return;
        QCOMPARE(controller.state().answer, answer);
        QCOMPARE(controller.state().masked, masked);
    }

    // The expected list shows the ordering rules: longer words first, words of equal length kept
    // in sentence order (rapariga before manteiga, both eight letters), a hyphenated word split
    // into its parts, and short or stop words such as "A", "pão", "e", "na" and "ao" left out.
    void candidatesAreLongestFirstInSentenceOrder() {
        QCOMPARE(SentencesController::_candidates(u"A rapariga comprou pão e manteiga na mercearia ao pequeno-almoço."_s),
                 (QStringList{u"mercearia"_s, u"rapariga"_s, u"manteiga"_s, u"comprou"_s, u"pequeno"_s,
                              u"almoço"_s}));
    }

    // The word is one of the three longest, each of them in turn, never a shorter one.
    void picksAmongTheThreeLongest() {
        AppFixture f;
        const QString src = u"A rapariga comprou pão e manteiga na mercearia."_s;
        QSet<QString> picked;
        // Sixty seeds give the random choice enough tries to reach each of the three longest
        // words.
        for (quint32 seed = 1; seed <= 60; ++seed) {
            SentencesController controller(*f.services, seed);
            QVERIFY(controller._prepare({src, u"-"_s}));
            picked.insert(controller.state().answer);
        }
        // Comparing whole sets proves both sides of the rule: all three longest words are reached,
        // and "comprou", the fourth longest, is never chosen.
        QCOMPARE(picked, (QSet<QString>{u"mercearia"_s, u"rapariga"_s, u"manteiga"_s}));
    }

    // _mask matches a plain substring, not a whole word: in "A casaca e a casa." the first "casa"
    // is the start of "casaca", so the gap lands there and the later word stays.
    void masksTheFirstPlainOccurrence_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("masked");
        QTest::newRow("inside an earlier, longer word")
            << u"A casaca e a casa."_s << u"casa"_s << u"A "_s + blanks(4) + u"ca e a casa."_s;
        // Matching is case-sensitive, so "Casa" is passed over and the second, lower-case word is
        // masked.
        QTest::newRow("case-sensitive") << u"Casa, casa."_s << u"casa"_s << u"Casa, "_s + blanks(4) + u"."_s;
    }
    void masksTheFirstPlainOccurrence() {
        QFETCH(QString, src);
        QFETCH(QString, word);
        QFETCH(QString, masked);
        QCOMPARE(SentencesController::_mask(src, word), masked);
    }

    // The rows show what _fold does: it trims surrounding whitespace, ignores case, maps each
    // accented letter in its table to the bare letter, and drops a combining tilde written as a
    // separate code point. Letters outside the table, such as ü, keep their accent and stay
    // unequal.
    void foldsForComparison_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("same");
        QTest::newRow("no tilde") << u"nao"_s << u"não"_s << true;
        QTest::newRow("no cedilla, no acute") << u"acucar"_s << u"açúcar"_s << true;
        QTest::newRow("spaces around") << u"  casa \t"_s << u"casa"_s << true;
        QTest::newRow("capitals and accents") << u"AÇÃO"_s << u"acao"_s << true;
        QTest::newRow("every folded letter") << u"áàâãéêíóôõúç"_s << u"aaaaeeiooouc"_s << true;
        QTest::newRow("decomposed accents") << u"nao"_s << u"na\u0303o"_s << true;
        QTest::newRow("a different word") << u"casas"_s << u"casa"_s << false;
        QTest::newRow("a letter outside the table") << u"u"_s << u"ü"_s << false;
    }
    void foldsForComparison() {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(bool, same);
        // Both sides go through _fold, so it makes no difference whether the accents sit in the
        // typed text or in the answer.
        QCOMPARE(SentencesController::_fold(typed) == SentencesController::_fold(answer), same);
    }

    // Right, then a second check that changes nothing, then wrong; the queue refills when it runs out.
    void scoresRightThenWrong() {
        // The first batch opens with "Para você.", which has no usable word, followed by "Eu
        // bebo."; the second batch is served only when the queue has run dry.
        Drill f({examplesReply({{u"Para você."_s, u"For you."_s}, {u"Eu bebo."_s, u"I drink."_s}}),
                 examplesReply({{u"Na mercearia."_s, u"At the grocer's."_s}})});
        SentencesController controller(*f.services, 1u);
        // initState fetches the first batch and prepares sentences from it until one is accepted.
        QVERIFY(runTask(controller.initState()).ok());
        const auto& s = controller.state();
        QVERIFY(!s.error);
        QCOMPARE(s.current->src, u"Eu bebo."_s); // the sentence without a usable word was skipped
        // Skipping the first sentence and taking the second as current leaves nothing queued.
        QCOMPARE(s.queue.size(), 0);

        // " BEBO " folds to "bebo", so padding and capitals still count as right.
        controller.setTyped(u" BEBO "_s);
        controller._check();
        QCOMPARE(s.verdict, std::optional<bool>(true));
        QCOMPARE(s.right, 1);
        QCOMPARE(s.total, 1);
        // A second check on a sentence that already has a verdict leaves the verdict and both
        // counts as they were, even with a wrong word typed.
        controller.setTyped(u"outra"_s);
        controller._check();
        QCOMPARE(s.verdict, std::optional<bool>(true));
        QCOMPARE(s.total, 1);
        // QTRY waits for the speech request, sent asynchronously, whose text is the whole source
        // sentence rather than the hidden word.
        QTRY_COMPARE(f.spoken(), QStringList{u"Eu bebo."_s});

        // With the queue empty, moving on triggers the second fetch and clears both the verdict
        // and the typed text.
        QVERIFY(runTask(controller._next()).ok());
        QCOMPARE(f.fetches, 2);
        QCOMPARE(s.current->src, u"Na mercearia."_s);
        QVERIFY(!s.verdict);
        QCOMPARE(s.typed, QString());
        controller.setTyped(u"padaria"_s);
        controller._check();
        // A wrong answer raises total but not right, taking the score from 1/1 to 1/2.
        QCOMPARE(s.verdict, std::optional<bool>(false));
        QCOMPARE(s.right, 1);
        QCOMPARE(s.total, 2);
    }

    // The rows cover an address that never answers, a 429 refusal carrying an error body, an empty
    // examples list, and a batch whose only sentence never yields a word.
    void aStreamThatFailsShowsTheConnectionMessage_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("no connection") << false << QByteArray() << 200;
        QTest::newRow("refused") << true << QByteArray("{\"error\":\"quota\"}") << 429;
        QTest::newRow("no sentences") << true << examplesReply({}) << 200;
        QTest::newRow("never a usable word") << true << examplesReply({{u"Para você."_s, u"For you."_s}}) << 200;
    }
    void aStreamThatFailsShowsTheConnectionMessage() {
        QFETCH(bool, reachable);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        // deadAddress points the services at an address that does not answer, so the "no
        // connection" row fails before any reply exists.
        AppFixture f(reachable ? QString() : deadAddress());
        // The fallback sends the same reply to every request, so in the last row each refill
        // brings back the same unusable sentence.
        f.server.setFallback(ScriptedReply::json(status, reply));
        SentencesController controller(*f.services, 1u);
        QVERIFY(runTask(controller.initState()).ok());
        // Every failure row ends with this one message and no current sentence.
        QCOMPARE(controller.state().error, std::optional<QString>(u"The sentence stream needs a connection."_s));
        QVERIFY(!controller.state().current);
        // A stream of unusable sentences stops after a bounded number of tries.
        QVERIFY(f.server.requestCount() <= SentencesController::kMaxEmptyFetches);
    }

    // The sentence is shown as the service sent it, as plain text, its gap as spaced low lines.
    void theSentenceShowsAsItCameWithItsGap() {
        // shownSentence turns each kBlank into a low line and puts a thin space (U+2009) between
        // neighbouring ones; four blanks give four low lines with three thin spaces and none after
        // the last.
        QCOMPARE(SentencesPage::shownSentence(u"Eu "_s + blanks(4) + u"."_s), u"Eu _\u2009_\u2009_\u2009_."_s);
        // The source holds "<b>" tags, which show whether markup is rendered or kept as text.
        Drill f({examplesReply({{u"Um <b>bolo</b> grande."_s, u"A big cake."_s}})});
        FakePageHost host;
        SentencesPage page(*f.services, host, nullptr, 1u);
        page.resize(600, 500);
        page.show();
        // Showing the page starts loading, so QTRY waits for the fetch to produce a current
        // sentence.
        QTRY_VERIFY(page.controller().state().current.has_value());
        auto* text = page.findChild<TextBlock*>(u"sentencesText"_s);
        QVERIFY(text->text().contains(u"<b>"_s));
        QVERIFY(text->text().contains(u'_'));
        // None of the blank characters reaches the screen; each has been replaced by a low line.
        QVERIFY(!text->text().contains(QChar(SentencesController::kBlank)));
    }

    void enterChecksThenMovesOn() {
        Drill f({examplesReply({{u"Eu bebo."_s, u"I drink."_s}, {u"Na mercearia."_s, u"At the grocer's."_s}})});
        FakePageHost host;
        SentencesPage page(*f.services, host, nullptr, 1u);
        page.resize(760, 600);
        page.show();
        // The focus checks below only hold once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // The typed null pointer only picks T. The lambda returns the first child with that object
        // name that is visible within the page, or null, because several children can share a name
        // while only one is showing.
        const auto shown = [&page]<typename T>(T*, const QString& name) -> T* {
            for (T* w : page.findChildren<T*>(name))
                if (w->isVisibleTo(&page)) return w;
            return nullptr;
        };
        QTRY_VERIFY(shown((QLineEdit*)nullptr, u"sentencesAnswer"_s));
        QLineEdit* field = shown((QLineEdit*)nullptr, u"sentencesAnswer"_s);
        // The answer field takes the keyboard on its own after it appears, so the test types
        // without clicking it first.
        QTRY_VERIFY(field->hasFocus());
        // The score label reads right / total.
        QCOMPARE(page.findChild<QLabel*>(u"sentencesScore"_s)->text(), u"0 / 0"_s);

        QTest::keyClicks(field, u"bebo"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(page.findChild<QLabel*>(u"sentencesScore"_s)->text(), u"1 / 1"_s);
        // After a check the answer field is hidden and the verdict takes its place.
        QVERIFY(!shown((QLineEdit*)nullptr, u"sentencesAnswer"_s));
        QCOMPARE(shown((QLabel*)nullptr, u"sentencesVerdict"_s)->text(), u"Right!"_s);

        // A held Enter repeating from the check does not skip the verdict; a fresh Enter moves on,
        // and the new sentence's field has the keyboard.
        QPushButton* next = shown((QPushButton*)nullptr, u"sentencesAction"_s);
        QCOMPARE(next->text(), u"Next sentence"_s);
        // Focus moves to the action button after a check, so the next Enter lands there.
        QTRY_COMPARE(QApplication::focusWidget(), next);
        // The final argument marks the event as auto-repeat, standing in for an Enter key that is
        // still held down after the check.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s, true);
        QApplication::sendEvent(next, &repeat);
        // The short wait gives any queued move-on a chance to run before the test asserts that the
        // sentence is unchanged.
        QTest::qWait(50);
        QCOMPARE(page.controller().state().current->src, u"Eu bebo."_s);
        // A fresh Return, not a repeat, moves on to the next sentence.
        QTest::keyClick(next, Qt::Key_Return);
        QTRY_VERIFY(shown((QLineEdit*)nullptr, u"sentencesAnswer"_s));
        QCOMPARE(page.controller().state().current->src, u"Na mercearia."_s);
        QTRY_COMPARE(QApplication::focusWidget(), shown((QLineEdit*)nullptr, u"sentencesAnswer"_s));

        QTest::keyClicks(QApplication::focusWidget(), u"loja"_s);
        // Clicking the action button checks the answer just as Enter does.
        QTest::mouseClick(shown((QPushButton*)nullptr, u"sentencesAction"_s), Qt::LeftButton);
        QCOMPARE(page.findChild<QLabel*>(u"sentencesScore"_s)->text(), u"1 / 2"_s);
        // A wrong answer shows the hidden word in the verdict.
        QCOMPARE(shown((QLabel*)nullptr, u"sentencesVerdict"_s)->text(), u"It was: mercearia"_s);
    }
};

// QTEST_MAIN supplies main, creates the application and runs every private slot; the moc include
// is needed because this Q_OBJECT class is defined in the .cpp file.
QTEST_MAIN(SentencesTest)
#include "test_sentences.moc"
