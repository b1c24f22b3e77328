// The Reader on an offscreen screen: a handed-over text read at once, the marked text (plain
// text, white space kept, words tappable, underlines painted), the word sheet, the button that adds
// all new words, the error panel and the text box's limit.

#include "pages/reader/read_page.h"
#include "pages/reader/read_widgets.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/bottom_sheet.h"
#include "ui/palette.h"
#include "ui/route_frame.h"
#include "ui/theme.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// The service marks "casa" new, "azul" known and "mesa" in the deck, whatever the text.
struct Fixture : AppFixture {
    // The light theme is applied at scale 1.0 before the page is built, and the palette colours
    // later tests compare with come from it. Every analysis answers the same three words. "new" is
    // 1 only when the text holds "casa", in_deck is always 0 and known always 1, so the legend
    // shows these counts rather than the marks.
    explicit Fixture(const QString& handedOver = {}) {
        applyTheme(*qApp, false, 1.0);
        runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) {
            const QString text = QJsonDocument::fromJson(r.body).object().value(u"text").toString();
            if (r.path == "/api/read") {
                if (readStatus != 200) return ScriptedReply::json(readStatus, "{\"error\":\"quota\"}");
                const QJsonArray words{
                    QJsonObject{{"surface", "casa"},
                                {"lemma", "casa"},
                                {"gloss", "house"},
                                {"pos", "noun"},
                                {"status", "new"}},
                    QJsonObject{
                        {"surface", "azul"}, {"lemma", "azul"}, {"gloss", "blue"}, {"status", "known"}},
                    QJsonObject{
                        {"surface", "mesa"}, {"lemma", "mesa"}, {"gloss", "table"}, {"status", "in_deck"}}};
                QJsonObject counts{{"new", text.contains(u"casa") ? 1 : 0}, {"in_deck", 0}, {"known", 1}};
                const QJsonObject reply{{"text", text}, {"words", words}, {"counts", counts}};
                ScriptedReply s =
                    ScriptedReply::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
                // readDelay holds the answer back so the busy state can be seen while a read is
                // pending.
                s.delayMs = readDelay;
                return s;
            }
            if (r.path == "/api/mine") return ScriptedReply::json(200, "{\"id\":\"m1\"}");
            if (r.path.startsWith("/api/deck")) return ScriptedReply::json(200, "{\"cards\":[]}");
            return ScriptedReply::json(404, "{\"error\":\"none\"}");
        });
        window.resize(760, 900);
        // The handed-over text is given at construction, and the window owns the page through its
        // parent.
        page = new ReadPage(*services, host, handedOver, &window);
        page->resize(760, 900);
        window.show();
    }

    // Searches all of the window's descendants by object name, the bottom sheet's widgets
    // included.
    template <typename T = QWidget> T* child(const QString& name) const { return window.findChild<T*>(name); }
    bool visible(const QString& name) const {
        QWidget* w = child(name);
        // A widget that is missing counts as hidden; isVisibleTo checks against the window, not
        // the screen.
        return w && w->isVisibleTo(&window);
    }
    QString label(const QString& name) const { return child<ToneLabel>(name)->text(); }
    int reads() const {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.path == "/api/read" ? 1 : 0;
        return n;
    }
    void read(const QString& text) {
        // Sets the box, then runs the controller directly instead of pressing the button.
        child<QPlainTextEdit>(u"readInput"_s)->setPlainText(text);
        QVERIFY(runTask(page->controller()._run()).ok());
    }
    MarkedText* body() const { return child<MarkedText>(u"readBody"_s); }
    // The index of the piece with this text.
    int piece(const QString& text) const {
        const QList<ReadController::Piece>& pieces = body()->pieces();
        for (int i = 0; i < pieces.size(); ++i)
            if (pieces[i].text == text) return i;
        return -1;
    }
    void tap(const QString& text) const {
        const QRect rect = body()->pieceRect(piece(text));
        // Clicks the centre of the piece's rectangle on the viewport, which receives the mouse
        // events of the text area.
        QTest::mouseClick(body()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The first bottom sheet under the window, or nullptr once it has closed.
    BottomSheet* sheet() const { return window.findChild<BottomSheet*>(); }

    FakePageHost host;
    QWidget window;
    ReadPage* page = nullptr;
    int readStatus = 200;
    int readDelay = 0;
};

} // namespace

class ReadPageTest : public QObject {
    Q_OBJECT

  private slots:
    void handedOverTextIsReadWithoutPressing() {
        Fixture f(u"\n  A casa azul.  "_s);
        // The handed-over text is trimmed into the box.
        QCOMPARE(f.child<QPlainTextEdit>(u"readInput"_s)->toPlainText(), u"A casa azul."_s);
        // The read is started without a press and finishes later, so the test waits for the body
        // to appear.
        QVERIFY(QTest::qWaitFor([&] { return f.visible(u"readBody"_s); }, 5000));
        QCOMPARE(f.reads(), 1);
        // The legend shows the counts from the answer: "new" 1 for the text with "casa", and known
        // 1.
        QCOMPARE(f.label(u"legendNew"_s), u"new 1"_s);
        QCOMPARE(f.label(u"legendKnown"_s), u"learned 1"_s);
        // casa (new), azul (learned): one of the two words to learn; "A" is not one.
        QCOMPARE(f.label(u"readCoverage"_s), u"50 % known"_s);
        QVERIFY(f.visible(u"readCollect"_s));
        // The button's count follows the middle dot, set between two no-break spaces.
        QCOMPARE(f.label(u"readCollectText"_s), u"Add the new words to my deck\u00a0·\u00a01"_s);

        // Opened empty, nothing is read.
        Fixture empty;
        // Gives a read that would start on its own time to reach the server before counting.
        QTest::qWait(100);
        QCOMPARE(empty.reads(), 0);
        QVERIFY(!empty.visible(u"readBody"_s));
        QVERIFY(!empty.visible(u"readLegend"_s));
    }

    void markedTextIsPlainAndKeepsItsSpaces() {
        Fixture f;
        // "Casa" opens a sentence: a capital inside one would be a name.
        const QString text = u"<b>Olá</b>!  Casa,\n\tazul  mesa (casa)"_s;
        f.read(text);
        QTextDocument* doc = f.body()->document();
        QCOMPARE(doc->toPlainText(), text);
        QCOMPARE(doc->blockCount(), 2);
        // The first block's line height is set to 190.
        QCOMPARE(doc->firstBlock().blockFormat().lineHeight(), 190.0);
        const auto formatOf = [&](const QString& piece) {
            QTextCursor cursor(doc);
            // QTextCursor::charFormat gives the format of the character before the cursor, so the
            // position one past the piece's start gives the piece's own first character.
            cursor.setPosition(f.body()->range(f.piece(piece)).first + 1);
            return cursor.charFormat();
        };
        QVERIFY(!formatOf(u"<b>Olá</b>!"_s).isAnchor());
        QVERIFY(formatOf(u"Casa,"_s).isAnchor());
        // The new word keeps the text colour and the learned word is muted; both can be tapped.
        QCOMPARE(formatOf(u"Casa,"_s).foreground().color(), kText());
        QCOMPARE(formatOf(u"azul"_s).foreground().color(), kMuted());
        QVERIFY(formatOf(u"azul"_s).isAnchor());

        // The underlines: red under the new word, gold under the one in the deck, none under the
        // learned one.
        const QImage picture = f.body()->viewport()->grab().toImage();
        const auto underlineColours = [&](const QString& piece) {
            const QRect rect = f.body()->pieceRect(f.piece(piece));
            QSet<QRgb> colours;
            // Scans one column from the piece's centre down to 14 px below its bottom, or to the
            // image's edge.
            for (int y = rect.center().y(); y < std::min(rect.bottom() + 14, picture.height()); ++y)
                colours.insert(picture.pixelColor(rect.center().x(), y).rgb());
            return colours;
        };
        QVERIFY(underlineColours(u"Casa,"_s).contains(kRed().rgb()));
        QVERIFY(underlineColours(u"mesa"_s).contains(kAccent2().rgb()));
        QVERIFY(!underlineColours(u"azul"_s).contains(kRed().rgb()));
        QVERIFY(!underlineColours(u"azul"_s).contains(kAccent2().rgb()));
        // No "Add" button without new words.
        f.read(u"azul mesa"_s);
        QVERIFY(!f.visible(u"readCollect"_s));
        QVERIFY(f.visible(u"readLegend"_s));
    }

    void tappedWordOpensItsSheet() {
        Fixture f;
        f.read(u"A mesa. A casa é azul."_s);
        QTest::mouseMove(f.body()->viewport(), f.body()->pieceRect(f.piece(u"azul."_s)).center());
        // The cursor shape changes once the move event is processed, so the comparison retries.
        QTRY_COMPARE(f.body()->viewport()->cursor().shape(), Qt::PointingHandCursor);
        f.tap(u"azul."_s);
        QVERIFY(QTest::qWaitFor([&] { return f.sheet() != nullptr; }, 2000));
        QCOMPARE(f.label(u"readWordLemma"_s), u"azul"_s);
        // The keyboard is in the sheet once the click is over, so Escape closes it.
        QTRY_VERIFY(f.sheet()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f.sheet());
        QCOMPARE(f.label(u"readWordLine"_s), u"You have already learned this one."_s);
        // A learned word has no learn button, and "azul" has no part of speech in the answer, so
        // that line is hidden.
        QVERIFY(!f.visible(u"readWordLearn"_s));
        QVERIFY(!f.visible(u"readWordPos"_s));
        // Escape closes it even with the keyboard back on the text, as a real click can leave it.
        f.body()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(f.body(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return f.sheet() == nullptr; }, 2000));

        f.tap(u"casa"_s);
        QVERIFY(QTest::qWaitFor([&] { return f.sheet() != nullptr; }, 2000));
        QCOMPARE(f.label(u"readWordGloss"_s), u"house"_s);
        QCOMPARE(f.label(u"readWordPos"_s), u"noun"_s);
        auto* learn = f.child<QPushButton>(u"readWordLearn"_s);
        QVERIFY(f.visible(u"readWordLearn"_s));
        QCOMPARE(learn->text(), u"Learn this word"_s);
        QTest::mouseClick(learn, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return f.visible(u"readWordLine"_s); }, 3000));
        QCOMPARE(f.label(u"readWordLine"_s), u"Added to your deck"_s);
        const QList<RecordedRequest> requests = f.server.requests();
        const auto mine = std::find_if(requests.cbegin(), requests.cend(),
                                       [](const RecordedRequest& r) { return r.path == "/api/mine"; });
        QVERIFY(mine != requests.cend());
        // The example is the second sentence, the first one holding "casa".
        QCOMPARE(QJsonDocument::fromJson(mine->body).object().value("ex_t").toString(), u"A casa é azul."_s);
        f.sheet()->dismiss();
        QVERIFY(QTest::qWaitFor([&] { return f.sheet() == nullptr; }, 2000));

        // From the keyboard: Tab to the first word, Enter.
        f.body()->setFocus(Qt::OtherFocusReason);
        // From the start of the text, Tab passes over the plain "A" to "mesa", the first tappable
        // word.
        f.body()->moveCursor(QTextCursor::Start);
        QTest::keyClick(f.body(), Qt::Key_Tab);
        QTest::keyClick(f.body(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return f.sheet() != nullptr; }, 2000));
        QCOMPARE(f.label(u"readWordLemma"_s), u"mesa"_s);
        // "mesa" is marked in the deck, so its sheet gives the waiting line.
        QCOMPARE(f.label(u"readWordLine"_s), u"Already in your deck, waiting to come round."_s);
    }

    void busyAndFailingAnalysis() {
        Fixture f;
        f.read(u"A casa."_s);
        // The second read is held for 400 ms so the disabled buttons can be checked while it runs.
        f.readDelay = 400;
        f.child<QPlainTextEdit>(u"readInput"_s)->setPlainText(u"Outra casa."_s);
        QTest::keyClick(f.child<QPlainTextEdit>(u"readInput"_s), Qt::Key_Return, Qt::ControlModifier);
        // Ctrl+Enter reads; the box got no line break.
        QCOMPARE(f.child<QPlainTextEdit>(u"readInput"_s)->toPlainText(), u"Outra casa."_s);
        QVERIFY(!f.child<QPushButton>(u"readButton"_s)->isEnabled());
        QVERIFY(!f.child<QToolButton>(u"readCamera"_s)->isEnabled());
        QVERIFY(!f.child<QToolButton>(u"readGallery"_s)->isEnabled());
        // The read button comes back once the delayed answer arrives.
        QVERIFY(QTest::qWaitFor([&] { return f.child<QPushButton>(u"readButton"_s)->isEnabled(); }, 3000));
        QCOMPARE(f.reads(), 2);

        f.readStatus = 429;
        f.readDelay = 0;
        // This answer is a 429 with "quota" as its text; the status alone picks the message shown.
        QTest::mouseClick(f.child<QPushButton>(u"readButton"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return f.visible(u"readError"_s); }, 3000));
        QCOMPARE(f.label(u"readError"_s), u"Daily free limit reached — try again tomorrow."_s);
        QVERIFY(f.visible(u"readBody"_s)); // the last result stays
        // The body still shows the second, successful read.
        QCOMPARE(f.body()->document()->toPlainText(), u"Outra casa."_s);
    }

    // Uses no Fixture: a page with no handed-over text is opened in a route frame, and Alt+Left in
    // the box must end that route.
    void altLeftGoesBack() {
        AppFixture f;
        FakePageHost host;
        QWidget window;
        window.resize(760, 700);
        window.show();
        // Waits for the window to be active so that focus can land in the box.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* page = new ReadPage(*f.services, host);
        QCoro::Task<bool> route = openRouteFrame(&window, page);
        auto* box = page->findChild<QPlainTextEdit*>(u"readInput"_s);
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Left, Qt::AltModifier);
        // The route task must finish within 2000 ms after Alt+Left.
        QVERIFY(runTask(std::move(route), 2000).ok());
    }

    void textBoxHoldsAtMost4000Characters() {
        Fixture f;
        auto* box = f.child<QPlainTextEdit>(u"readInput"_s);
        box->setPlainText(QString(3990, u'a'));
        // The counter writes thousands with a comma separator.
        QCOMPARE(f.label(u"readCounter"_s), u"3,990 / 4,000"_s);
        box->moveCursor(QTextCursor::Start);
        // Inserted at the start, only the first 10 of the 16 characters fit in the 10 free places,
        // so the box starts with "0123456789" and then the a's.
        box->insertPlainText(u"0123456789ABCDEF"_s); // a paste past the limit keeps what fits
        QCOMPARE(box->toPlainText().size(), 4000);
        QVERIFY(box->toPlainText().startsWith(u"0123456789a"_s));
        // Once the box is full, typing adds nothing.
        QTest::keyClicks(box, u"xyz"_s);
        QCOMPARE(box->toPlainText().size(), 4000);
        QCOMPARE(f.label(u"readCounter"_s), u"4,000 / 4,000"_s);
        // The controller's input follows the box as it is edited.
        QCOMPARE(f.page->controller().state().input, box->toPlainText());
    }

    // A paste or a handed-over text longer than the box ends at its last whole word, and the
    // counter line says it was cut until the text is edited.
    void longTextIsCutAtAWordAndSaysSo() {
        const QString words = u"palavra "_s.repeated(600);            // 4,800 characters
        // 500 copies are exactly 4,000 characters ending in a space; cutting at the last whole
        // word drops that space.
        const QString fitted = u"palavra "_s.repeated(500).trimmed(); // 3,999: "palavra" ends at 3,999
        Fixture f;
        auto* box = f.child<QPlainTextEdit>(u"readInput"_s);
        QGuiApplication::clipboard()->setText(words);
        // A paste of 4,800 characters is cut the same way as a handed-over text.
        box->paste();
        QCOMPARE(box->toPlainText(), fitted);
        QCOMPARE(f.label(u"readCounter"_s), u"3,999 / 4,000 · cut at a whole word"_s);
        QTest::keyClick(box, Qt::Key_Backspace);
        // One edit removes the "cut" note from the counter.
        QCOMPARE(f.label(u"readCounter"_s), u"3,998 / 4,000"_s);

        // The same cut applies to text given when the page is built.
        Fixture handed(words);
        QCOMPARE(handed.child<QPlainTextEdit>(u"readInput"_s)->toPlainText(), fitted);
        QCOMPARE(handed.label(u"readCounter"_s), u"3,999 / 4,000 · cut at a whole word"_s);
    }
};

QTEST_MAIN(ReadPageTest)
#include "test_read_page.moc"
