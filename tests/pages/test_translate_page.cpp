// The Translate page on an offscreen screen: the Translate button's progress, the Reader link's two
// wordings, the language menus, the result's controls, and the clear button.

#include "pages/translate/translate_page.h"
#include "pages/translate/translate_widgets.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/list_row.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Settings are saved before the page is built, so the page starts with the given changes applied
// over the defaults. The fake server answers only `/api/translate`, and any other path gets a 404.
// The handler reads `direction` and `translated` through `this` when each request arrives. A test
// can change them between two translations, and the next reply will carry the new values.
struct Fixture : AppFixture {
    explicit Fixture(Settings::Changes changes = {}) {
        services->settings().saveSettings(Settings{}.copyWith(changes));
        server.setHandler([this](const RecordedRequest& r) {
            const QString text = QJsonDocument::fromJson(r.body).object().value(u"text").toString();
            if (r.path == "/api/translate") {
                // A text with no entry in `translated` comes back upper-cased. For example, "gato"
                // returns "GATO" in the current `direction`.
                QJsonObject reply{{u"source"_s, text}, {u"translation"_s, translated.value(text, text.toUpper())},
                                  {u"direction"_s, direction}};
                // The delay set just below keeps the second request open for 700 ms. That gives
                // the button test time to see "1/2" and the disabled buttons before the result
                // arrives.
                ScriptedReply s = ScriptedReply::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
                // The second piece of a long text takes its time.
                if (text == u"Dois.") s.delayMs = 700;
                return s;
            }
            return ScriptedReply::json(404, "{\"error\":\"none\"}");
        });
        // The page is 760 wide, which is the wide layout. It is shown before `start()` so that the
        // checks made with `isVisibleTo` reflect the real layout.
        page = std::make_unique<TranslatePage>(*services, host);
        page->resize(760, 900);
        page->show();
        page->start();
    }

    template <typename T = QWidget> T* child(const QString& name) const {
        return page->findChild<T*>(name);
    }
    // Visibility is measured relative to the page, not the screen. A missing child counts as not
    // visible.
    bool visible(const QString& name) const {
        QWidget* w = child(name);
        return w && w->isVisibleTo(page.get());
    }
    // The text is set directly, not typed key by key. Tests that check the page straight
    // afterwards rely on the page reacting to the text change.
    void type(const QString& text) const {
        child<QPlainTextEdit>(u"translateInput"_s)->setPlainText(text);
    }
    // Runs the controller's translate task to completion through `runTask`, skipping the button.
    // The test fails unless the task reports ok.
    void translateNow(const QString& text) {
        type(text);
        QVERIFY(runTask(page->controller()._translate()).ok());
    }
    // Returns an empty string while the label is hidden. This way, waiting for "Translate" cannot
    // succeed early on a hidden label.
    QString buttonText() const {
        const ToneLabel* label = child<ToneLabel>(u"translateButtonText"_s);
        return label->isVisibleTo(page.get()) ? label->text() : QString();
    }

    FakePageHost host;
    QString direction = u"pt->en"_s;
    QHash<QString, QString> translated;
    std::unique_ptr<TranslatePage> page;
};

// Flattens a menu into its action texts, with each separator shown as "—". The whole menu can then
// be compared as one list.
QStringList menuEntries(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) out.append(action->isSeparator() ? u"—"_s : action->text());
    return out;
}

} // namespace

class TranslatePageTest : public QObject {
    Q_OBJECT

  private slots:
    // The blank line splits "Um.\n\nDois." into two requests. The first returns at once, and the
    // second is held 700 ms by the fixture. During that wait the button reads "1/2", and both it
    // and the photo button are disabled. The joined result keeps the paragraph break, with each
    // piece upper-cased by the handler.
    void translateButtonCountsThePiecesOfALongText() {
        Fixture f;
        QCOMPARE(f.buttonText(), u"Translate"_s);
        f.type(u"Um.\n\nDois."_s);
        auto* button = f.child<QPushButton>(u"translateButton"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return f.buttonText() == u"1/2"_s; }, 3000));
        QVERIFY(!button->isEnabled());
        QVERIFY(!f.child<QToolButton>(u"photoButton"_s)->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return f.buttonText() == u"Translate"_s; }, 3000));
        QVERIFY(button->isEnabled());
        QCOMPARE(f.child<ToneLabel>(u"translationText"_s)->text(), u"UM.\n\nDOIS."_s);
    }

    // The wording switches between 80 and 81 characters. Eighty gives the muted short wording, and
    // the padded 81-character text gives the accent wording. A click hands the text to the host
    // exactly as typed, surrounding spaces included.
    void readerLinkSaysMoreForALongText() {
        Fixture f;
        auto* text = f.child<ListRow>(u"readerLink"_s)->line(0);
        f.type(QString(80, u'a'));
        QCOMPARE(text->text(), u"Longer text? Read it word by word instead"_s);
        QCOMPARE(text->tone(), Tone::muted);
        f.type(u"  "_s + QString(81, u'a') + u"  "_s);
        QCOMPARE(text->text(), u"Open this text in the reader — word by word"_s);
        QCOMPARE(text->tone(), Tone::accent);
        QTest::mouseClick(f.child<ListRow>(u"readerLink"_s), Qt::LeftButton);
        QCOMPARE(f.host.readerTexts, QStringList{u"  "_s + QString(81, u'a') + u"  "_s});
    }

    // While Russian is off, both menus end with a separator and "More languages". Only the source
    // menu offers "Auto".
    void menusEndWithMoreLanguagesWhileRussianIsOff() {
        Fixture off;
        QCOMPARE(menuEntries(off.page->buildLanguageMenu(true)),
                 (QStringList{u"Auto"_s, u"PT"_s, u"EN"_s, u"—"_s, u"More languages"_s}));
        QCOMPARE(menuEntries(off.page->buildLanguageMenu(false)),
                 (QStringList{u"PT"_s, u"EN"_s, u"—"_s, u"More languages"_s}));
        // Swap waits for a chosen source language.
        QVERIFY(!off.child<QToolButton>(u"swapLanguages"_s)->isEnabled());

        // With Russian on, RU joins the list and "More languages" is gone. After "en" is picked as
        // the source, the target menu leaves EN out and the swap button becomes enabled.
        Fixture on({.ruEnabled = true});
        QCOMPARE(menuEntries(on.page->buildLanguageMenu(true)),
                 (QStringList{u"Auto"_s, u"PT"_s, u"EN"_s, u"RU"_s}));
        QVERIFY(runTask(on.page->controller().pickSource(u"en"_s)).ok());
        QCOMPARE(menuEntries(on.page->buildLanguageMenu(false)), (QStringList{u"PT"_s, u"RU"_s}));
        QVERIFY(on.child<QToolButton>(u"swapLanguages"_s)->isEnabled());
    }

    void translateButtonGoesUnderTheLanguagesOnANarrowWindow() {
        Fixture f;
        auto* button = f.child<QPushButton>(u"translateButton"_s);
        auto* source = f.child<QWidget>(u"sourceLanguage"_s);
        // Measures a widget's vertical centre in page coordinates, so widgets in different parents
        // can be compared by row.
        const auto rowOf = [&](QWidget* w) { return w->mapTo(f.page.get(), QPoint(0, w->height() / 2)).y(); };
        // `QTRY_*` is used because the layout rearranges through the event loop after a resize. At
        // 760 wide the button shares the source language's row, while at 360 its centre falls
        // below that row.
        QTRY_COMPARE(rowOf(button), rowOf(source));
        f.page->resize(360, 900);
        QTRY_VERIFY(rowOf(button) > rowOf(source) + source->height() / 2);
        // Nothing sticks out of the page.
        auto* panel = f.child(u"inputPanel"_s);
        // At 360 wide, the input panel's right edge must stay within the page width.
        QTRY_VERIFY(panel->mapTo(f.page.get(), QPoint(panel->width(), 0)).x() <= 360);
        f.page->resize(760, 900);
        QTRY_COMPARE(rowOf(button), rowOf(source));
    }

    // The reply's markup must show literally, both in the label (plain text format) and on the
    // clipboard. With an en->ru direction the speak button is hidden.
    void resultShowsAsPlainTextWithItsControls() {
        Fixture f;
        // This is set before `translateNow` because the handler reads the direction only when the
        // request arrives.
        f.direction = u"en->ru"_s;
        f.translated.insert(u"bold"_s, u"<b>жирный</b>"_s);
        f.translateNow(u"bold"_s);
        QCOMPARE(f.child<ToneLabel>(u"translationText"_s)->text(), u"<b>жирный</b>"_s);
        QCOMPARE(f.child<ToneLabel>(u"translationText"_s)->textFormat(), Qt::PlainText);
        // No Russian voice.
        QVERIFY(!f.visible(u"speakTranslation"_s));
        QTest::mouseClick(f.child<QToolButton>(u"copyTranslation"_s), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), u"<b>жирный</b>"_s);
        // With a result showing, "paste and translate" is hidden, "learn this" shows and "learning
        // this" does not. Clearing brings "paste and translate" back and hides the clear button
        // itself.
        QVERIFY(!f.visible(u"pasteAndTranslate"_s));
        QVERIFY(f.visible(u"learnThis"_s) && !f.visible(u"learningThis"_s));

        f.direction = u"pt->en"_s;
        f.translateNow(u"gato"_s);
        QVERIFY(f.visible(u"speakTranslation"_s));

        // The clear button leaves an empty page.
        QTest::mouseClick(f.child<QToolButton>(u"clearInput"_s), Qt::LeftButton);
        QVERIFY(f.child<QPlainTextEdit>(u"translateInput"_s)->toPlainText().isEmpty());
        QVERIFY(!f.visible(u"resultPanel"_s));
        QVERIFY(f.visible(u"pasteAndTranslate"_s));
        QVERIFY(!f.visible(u"clearInput"_s));
    }
};

QTEST_MAIN(TranslatePageTest)
#include "test_translate_page.moc"
