// The Cards page on an offscreen screen: what it shows for each state, the pointer and keyboard
// paths through one card, the keys a focused control keeps, and widgets that outlive the states.

#include "core/study/study_sets.h"
#include "pages/cards/cards_page.h"
#include "pages/cards/cards_widgets.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/pair_prompt.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QJsonObject cardJson(const QString& id, const QString& trans, bool example = false) {
    QJsonObject card{{u"id"_s, id}, {u"term"_s, u"t_"_s + id}, {u"trans"_s, trans}, {u"pos"_s, u"noun"_s}};
    if (example) {
        card.insert(u"ex_t"_s, u"A casa da minha avó fica perto do mar, numa rua estreita."_s);
        card.insert(u"ex_trans"_s, u"My grandmother's house is near the sea, on a narrow street."_s);
    }
    return card;
}

struct Fixture : AppFixture {
    explicit Fixture(bool linked, Settings::Changes changes = {}, bool examples = false) {
        services->settings().saveSettings(Settings{}.copyWith(changes));
        if (linked) runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this, examples](const RecordedRequest& r) {
            if (r.path.startsWith("/api/next")) {
                ++served;
                const QJsonObject body{{u"card"_s, cardJson(u"c%1"_s.arg(served), u"house"_s, examples)}};
                return ScriptedReply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
            }
            if (r.path.startsWith("/api/progress")) return ScriptedReply::json(200, R"({"answers":9})");
            return ScriptedReply::json(200, R"({})");
        });
        QList<DeckCard> deck;
        for (int i = 1; i <= 6; ++i)
            deck.append(*DeckCard::fromJson(cardJson(u"d%1"_s.arg(i), u"meaning %1"_s.arg(i))));
        services->decks().saveDeck(u"pt"_s, deck);
        page = std::make_unique<CardsPage>(*services, host, nullptr, 5u);
        page->resize(760, 700);
        page->show();
        page->start();
    }

    // A shown widget of the current drawing (earlier drawings wait hidden for deletion).
    template <typename T = QWidget> T* shown(const QString& name) const {
        for (T* w : page->findChildren<T*>(name))
            if (w->isVisibleTo(page.get())) return w;
        return nullptr;
    }
    bool asked(const QByteArray& path) const {
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(path)) return true;
        return false;
    }
    QStringList answers() const {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith("/api/answer"))
                out.append(QString::number(QJsonDocument::fromJson(r.body).object().value(u"grade").toInt()));
        return out;
    }

    FakePageHost host;
    std::unique_ptr<CardsPage> page;
    int served = 0;
};

} // namespace

class CardsPageTest : public QObject {
    Q_OBJECT

  private slots:
    void anUnlinkedDeviceSeesOnlyThePairingPrompt() {
        Fixture f(false);
        QTRY_VERIFY(f.shown<PairPrompt>(u"pairPrompt"_s));
        QVERIFY(!f.shown(u"promptPanel"_s));
        QVERIFY(!f.shown(u"cardsSpinner"_s));
    }

    void flipByPointer() {
        Fixture f(true, {.quizMode = false});
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        QVERIFY(!f.shown(u"resultPanel"_s));
        QVERIFY(!f.shown(u"nextBar"_s));
        QCOMPARE(f.shown<QLabel>(u"promptText"_s)->text().isEmpty(), false);

        QTest::mouseClick(f.shown<QAbstractButton>(u"showAnswer"_s), Qt::LeftButton);
        QVERIFY(f.shown(u"resultPanel"_s));
        QVERIFY(f.shown(u"nextButton"_s));
        QVERIFY(f.shown(u"moreButton"_s)); // also when the card carries no article yet
        QTest::mouseClick(f.shown<QLabel>(u"resultTerm"_s), Qt::LeftButton);
        QCOMPARE(f.host.entries.size(), 1); // the answer's word opens its article
        for (const QString& grade : {u"again"_s, u"hard"_s, u"good"_s, u"easy"_s})
            QVERIFY2(f.shown(u"grade_"_s + grade), qPrintable(grade));

        QTest::mouseClick(f.shown<QAbstractButton>(u"grade_easy"_s), Qt::LeftButton);
        QVERIFY(!f.shown(u"grade_easy"_s));
        QVERIFY(f.shown(u"resultPanel"_s));
        QTRY_COMPARE(f.answers(), QStringList{u"4"_s});

        QTest::mouseClick(f.shown<QAbstractButton>(u"nextButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.served, 2);
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        QCOMPARE(f.answers().size(), 1);
    }

    void flipByKeyboard() {
        Fixture f(true, {.quizMode = false});
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        // Grades mean nothing before the answer shows.
        QTest::keyClick(f.page.get(), Qt::Key_3);
        QTest::keyClick(f.page.get(), Qt::Key_Space);
        QVERIFY(f.shown(u"resultPanel"_s));
        QTest::keyClick(f.page.get(), Qt::Key_2);
        QVERIFY(!f.shown(u"grade_hard"_s));
        // A second key for the same card sends nothing more.
        QTest::keyClick(f.page.get(), Qt::Key_4);
        QTRY_COMPARE(f.answers(), QStringList{u"2"_s});
        QTest::keyClick(f.page.get(), Qt::Key_Return);
        QTRY_COMPARE(f.served, 2);
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        QCOMPARE(f.answers(), QStringList{u"2"_s});
    }

    // The answer and the Next bar make the list scroll: the header keeps its place and the example's
    // translation is in view above the bar.
    void revealingKeepsTheHeaderAndShowsTheExample() {
        Fixture f(true, {.quizMode = false}, true);
        f.page->resize(700, 430);
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        QWidget* refresh = f.shown(u"cardsRefresh"_s);
        const auto rightEdge = [&] { return refresh->mapTo(f.page.get(), QPoint(refresh->width(), 0)).x(); };
        QTest::qWait(200); // the resize above laid out
        const int before = rightEdge();
        QTest::keyClick(f.page.get(), Qt::Key_Space);
        QVERIFY(f.shown(u"nextBar"_s));
        auto* list = f.page->findChild<QScrollArea*>(u"cardsList"_s);
        QTRY_VERIFY(list->verticalScrollBar()->isVisible()); // the fixture does make the list scroll
        QTRY_COMPARE(rightEdge(), before); // once the layout has taken the bar in
        QWidget* translation = f.shown(u"resultExampleTrans"_s);
        QVERIFY(translation);
        const auto inView = [&] {
            const QRect shown(translation->mapTo(list->viewport(), QPoint(0, 0)), translation->size());
            return list->viewport()->rect().contains(shown);
        };
        QTRY_VERIFY(inView());
    }

    void multipleChoiceByKeyboard() {
        Fixture f(true);
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        QTRY_VERIFY(f.shown(u"option_3"_s));
        QVERIFY(!f.shown(u"showAnswer"_s));
        // Space is for flipping only.
        QTest::keyClick(f.page.get(), Qt::Key_Space);
        QVERIFY(!f.shown(u"resultPanel"_s));

        const auto* picked = f.shown<OptionTile>(u"option_1"_s);
        const bool right = picked->text() == u"house"_s;
        QTest::keyClick(f.page.get(), Qt::Key_2);
        QVERIFY(f.shown(u"resultPanel"_s));
        QTRY_COMPARE(f.answers(), QStringList{right ? u"3"_s : u"1"_s});
        // Taps are over: one tile is right, the picked one wrong unless it was right, the rest dim.
        int rights = 0, wrongs = 0, dims = 0;
        for (int i = 0; i < 4; ++i) {
            const auto* tile = f.shown<OptionTile>(u"option_%1"_s.arg(i));
            QVERIFY(!tile->isEnabled());
            rights += tile->state() == OptionState::right;
            wrongs += tile->state() == OptionState::wrong;
            dims += tile->state() == OptionState::dim;
        }
        QCOMPARE(rights, 1);
        QCOMPARE(wrongs, right ? 0 : 1);
        QCOMPARE(dims, right ? 3 : 2);
        QCOMPARE(f.shown<OptionTile>(u"option_1"_s)->state(), right ? OptionState::right : OptionState::wrong);
    }

    // A focused control keeps its keys: Space presses a focused chip (it does not show the answer),
    // Enter presses a focused grade button (it does not skip to the next card), and a text field
    // takes digits, Space and Enter as text.
    void aFocusedControlKeepsItsKeys() {
        Fixture f(true, {.courses = QStringList{u"pt"_s, u"en"_s}, .quizMode = false});
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        QTRY_VERIFY(f.shown(u"showAnswer"_s));

        auto* english = f.shown<QAbstractButton>(u"courseChip_en"_s);
        english->setFocus();
        QTest::keyClick(english, Qt::Key_Space);
        QTRY_VERIFY(f.asked("/api/next?course=en"));
        QVERIFY(!f.page->controller().state().revealed);

        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        f.page->setFocus();
        QTest::keyClick(f.page.get(), Qt::Key_Space);
        QVERIFY(f.shown(u"resultPanel"_s));
        auto* hard = f.shown<QAbstractButton>(u"grade_hard"_s);
        hard->setFocus();
        const int served = f.served;
        QTest::keyClick(hard, Qt::Key_Return);
        QTRY_COMPARE(f.answers(), QStringList{u"2"_s});
        QTest::qWait(50);
        QCOMPARE(f.served, served); // Enter pressed the button; it did not go on

        auto* field = new QLineEdit(f.page.get());
        field->show();
        field->setFocus();
        QTest::keyClicks(field, u"1 2"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), u"1 2"_s);
        QTest::qWait(50);
        QCOMPARE(f.served, served);
        QCOMPARE(f.answers(), QStringList{u"2"_s});
    }

    // The page's widgets outlive its states: revealing, grading and the next card update them in
    // place, so the focused control keeps the focus and a control that goes away gives it back to the
    // page, never to a grade button.
    void widgetsAreUpdatedInPlace() {
        Fixture f(true, {.quizMode = false});
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        QLabel* prompt = f.shown<QLabel>(u"promptText"_s);
        QWidget* result = f.page->findChild<QWidget*>(u"resultPanel"_s);
        auto* level = f.shown<QAbstractButton>(u"cardsLevel"_s);
        level->setFocus();

        f.page->controller().reveal();
        QVERIFY(f.shown(u"resultPanel"_s) == result);
        QVERIFY(level->hasFocus());

        auto* again = f.shown<QAbstractButton>(u"grade_again"_s);
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_VERIFY(!f.shown(u"grades"_s));
        QVERIFY(f.page->hasFocus()); // not the next grade button

        QTest::keyClick(f.page.get(), Qt::Key_Return);
        QTRY_COMPARE(f.served, 2);
        QTRY_VERIFY(f.shown(u"showAnswer"_s));
        QCOMPARE(f.shown<QLabel>(u"promptText"_s), prompt);
        QVERIFY(!prompt->text().isEmpty());
    }

    void aNarrowPageFitsItsWidth() {
        Fixture f(true, {.courses = QStringList{u"pt"_s, u"en"_s}});
        QTRY_VERIFY(f.shown(u"option_0"_s));
        for (const int width : {760, 400}) {
            f.page->resize(width, 700);
            auto* list = f.shown<QScrollArea>(u"cardsList"_s);
            QVERIFY(list);
            // Nothing is cut off at the right edge: the list never scrolls sideways.
            QVERIFY2(list->widget()->minimumSizeHint().width() <= list->viewport()->width(),
                     qPrintable(QString::number(width)));
            QVERIFY(f.shown(u"courseChip_en"_s));
        }
    }

    void theStripOpensPagesAndTheSetSheet() {
        Fixture f(true, {.courses = QStringList{u"pt"_s, u"en"_s}, .ui = u"pt"_s});
        QTRY_VERIFY(f.shown(u"promptPanel"_s));
        // The deck's grammar label is named in the interface language.
        QCOMPARE(f.shown<QLabel>(u"promptPos"_s)->text(), u"nome"_s);
        QVERIFY(f.shown(u"courseChip_pt"_s) && f.shown(u"courseChip_en"_s));
        QTest::mouseClick(f.shown<QAbstractButton>(u"lane_reader"_s), Qt::LeftButton);
        QCOMPARE(f.host.routes, QStringList{u"reader"_s});

        QTest::mouseClick(f.shown<QAbstractButton>(u"setChip"_s), Qt::LeftButton);
        auto* verbos = f.page->findChild<QAbstractButton*>(u"set_verbos"_s);
        QVERIFY(verbos);
        // Sets are shown by their titles, never by the ids the service knows them by.
        QWidget* sheet = f.page->window()->findChild<QWidget*>(u"setSheet"_s);
        QVERIFY(sheet);
        QStringList texts;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            texts << label->text();
        for (const QString& id : studySets(u"pt"_s))
            QVERIFY2(!texts.contains(id), qPrintable(id));
        for (const QString& title : {u"Números"_s, u"Gramática"_s, u"Referência"_s})
            QVERIFY2(texts.contains(title), qPrintable(title));
        QTest::mouseClick(verbos, Qt::LeftButton);
        QTRY_COMPARE(f.services->settings().settings().studySet, std::optional(u"verbos"_s));
        QTRY_VERIFY(f.server.requests().last().path.endsWith("&unit=verbos"));
        QTRY_COMPARE(f.page->findChild<QAbstractButton*>(u"setChip"_s)->text(), u"Verbos"_s);
    }
};

QTEST_MAIN(CardsPageTest)
#include "test_cards_page.moc"
