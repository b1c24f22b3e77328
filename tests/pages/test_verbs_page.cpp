// The Verbs page on an offscreen screen: the list's rows and its two headers for a typed form,
// "No verb matches.", Enter in the field or on a row opening the verb, the keyboard way from the
// field into the list, and Ctrl+F from the shell.

#include "data/notifiers.h"
#include "pages/verbs/verbs_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QUrlQuery>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

using Kind = VerbListRow::Kind;

struct Fixture : AppFixture {
    explicit Fixture(int listStatus = 200) {
        server.setHandler([this, listStatus](const RecordedRequest& r) {
            const QUrlQuery query(QUrl(QString::fromUtf8(r.path)));
            if (query.hasQueryItem(u"list"_s)) {
                if (listStatus != 200) return ScriptedReply::json(listStatus, "{\"error\":\"down\"}");
                QJsonArray verbs;
                for (const auto& [inf, gloss] : {std::pair{u"falar"_s, u"to speak"_s}, {u"pôr"_s, u"to put"_s},
                                                 {u"sussurrar"_s, u"to whisper (falo baixo)"_s},
                                                 {u"<b>negrito</b>"_s, u"<i>plain</i>"_s}})
                    verbs.append(QJsonObject{{u"inf"_s, inf}, {u"gloss"_s, gloss}});
                return ScriptedReply::json(200, jsonBytes({{u"verbs"_s, verbs}}));
            }
            if (query.hasQueryItem(u"form"_s)) {
                // "falo" and "fala" are forms of falar; nothing else is a form.
                const QString form = query.queryItemValue(u"form"_s, QUrl::FullyDecoded);
                const int person = form == u"falo" ? 0 : form == u"fala" ? 2 : -2;
                const QJsonArray matches{QJsonObject{{u"verb"_s, u"falar"_s},
                                                     {u"gloss"_s, u"to speak"_s},
                                                     {u"tense"_s, u"presente"_s},
                                                     {u"person"_s, person}}};
                ScriptedReply s =
                    ScriptedReply::json(200, jsonBytes({{u"matches"_s, person >= 0 ? matches : QJsonArray()}}));
                s.delayMs = formDelayMs;
                return s;
            }
            const QString verb = query.queryItemValue(u"v"_s, QUrl::FullyDecoded);
            if (verb != u"pôr" && verb != u"falar") return ScriptedReply::json(404, "{\"error\":\"unknown verb\"}");
            const QJsonObject conj{{u"presente"_s, QJsonArray{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}}};
            return ScriptedReply::json(200, jsonBytes({{u"verb"_s, verb}, {u"conj"_s, conj}}));
        });
        page = std::make_unique<VerbsPage>(*services, [this](Conjugation c) -> QCoro::Task<> {
            opened.append(c.verb);
            focusWhileOpen.append(QApplication::focusWidget());
            co_return;
        });
        page->resize(600, 800);
        page->show();
        QTRY_VERIFY(page->controller().listSettled());
    }

    template <typename T = QWidget> T* child(const QString& name) const { return page->findChild<T*>(name); }
    QLineEdit* field() const { return child<QLineEdit>(u"verbSearch"_s); }
    QListView* list() const { return child<QListView>(u"verbList"_s); }
    bool nothingShown(const QString& text = u"No verb matches."_s) const {
        auto* label = child<ToneLabel>(u"noVerbMatches"_s);
        return label->isVisibleTo(page.get()) && label->text() == text && !list()->isVisibleTo(page.get());
    }
    // Each row as "kind:headword|tagline|meaning".
    QStringList rows() const {
        QStringList out;
        VerbListModel& model = page->model();
        for (int i = 0; i < model.rowCount(); ++i) {
            const VerbListModel::Texts t = model.textsOf(i);
            const Kind kind = model.row(i)->kind;
            const QString name = kind == Kind::formsHeader      ? u"forms"_s
                                 : kind == Kind::prefixHeader   ? u"prefix"_s
                                 : kind == Kind::meaningsHeader ? u"meanings"_s
                                 : kind == Kind::form           ? u"form"_s
                                                                : u"verb"_s;
            out.append(name + u':' + t.headword + u'|' + t.tagline + u'|' + t.meaning);
        }
        return out;
    }

    int formDelayMs = 0;
    QList<QWidget*> focusWhileOpen; // the keyboard's widget while each verb was open
    QStringList opened;
    std::unique_ptr<VerbsPage> page;
};

} // namespace

class VerbsPageTest : public QObject {
    Q_OBJECT

  private slots:
    void listsVerbsAndAFormsVerbsUnderTheirHeaders() {
        Fixture f;
        QCOMPARE(f.rows(), (QStringList{u"verb:falar||to speak"_s, u"verb:pôr||to put"_s,
                                        u"verb:sussurrar||to whisper (falo baixo)"_s,
                                        u"verb:<b>negrito</b>||<i>plain</i>"_s}));
        QVERIFY(f.list()->isVisibleTo(f.page.get()));
        f.formDelayMs = 300;
        f.field()->setText(u"falo"_s);
        // While the service is asked, the meaning matches are listed alone.
        QCOMPARE(f.rows(), QStringList{u"verb:sussurrar||to whisper (falo baixo)"_s});
        QTRY_COMPARE(f.rows(), (QStringList{u"forms:A form, not an infinitive — it belongs to:||"_s,
                                            u"form:falar|to speak|Presente do Indicativo (PI) — eu"_s,
                                            u"meanings:Found in meanings:||"_s,
                                            u"verb:sussurrar||to whisper (falo baixo)"_s}));
        QCOMPARE(f.page->model().textsOf(1).lines, 3);
        // A form that also starts infinitives: those follow under their own header.
        f.formDelayMs = 0;
        f.field()->setText(u"fala"_s);
        QTRY_COMPARE(f.rows(), (QStringList{u"forms:A form, not an infinitive — it belongs to:||"_s,
                                            u"form:falar|to speak|Presente do Indicativo (PI) — ele/ela"_s,
                                            u"prefix:Infinitives starting with «fala»:||"_s,
                                            u"verb:falar||to speak"_s}));
        // The headers are not rows to stop on or open.
        QCOMPARE(f.page->model().flags(f.page->model().index(0)), Qt::NoItemFlags);
        QCOMPARE(f.page->model().verbOf(0), QString());
        QCOMPARE(f.page->model().verbOf(1), u"falar"_s);
        // Painted without trouble, headers and rows.
        QVERIFY(!f.page->grab().isNull());
    }

    void noVerbMatches() {
        Fixture f;
        f.field()->setText(u"xyzzy"_s);
        QTRY_COMPARE(f.page->controller().state().formQuery, u"xyzzy"_s);
        QVERIFY(f.nothingShown());
        // No list from the service: the empty page says the server did not answer; a query still finds
        // nothing.
        Fixture down(503);
        QVERIFY(down.nothingShown(u"The verb list needs the server, which did not answer."_s));
        down.field()->setText(u"fal"_s);
        QVERIFY(down.nothingShown());
    }

    void enterOpensTheTrimmedTextAndTheFocusedRow() {
        Fixture f;
        f.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        f.field()->setText(u"  pôr "_s);
        f.field()->setFocus();
        QTest::keyClick(f.field(), Qt::Key_Return);
        QTRY_COMPARE(f.opened, QStringList{u"pôr"_s});
        // The page lets go of the keyboard for the conjugation, and takes it back where it was when
        // the verb's page closes, so typing goes on.
        QVERIFY(f.focusWhileOpen.last() != f.field());
        QVERIFY(f.field()->hasFocus());

        // Down from the field to the first row, Enter opens it; Up goes back to the field.
        f.field()->setText(u"fal"_s);
        f.field()->setFocus();
        QTest::keyClick(f.field(), Qt::Key_Down);
        QVERIFY(f.list()->hasFocus());
        QCOMPARE(f.list()->currentIndex().row(), 0);
        QTest::keyClick(f.list(), Qt::Key_Return);
        QTRY_COMPARE(f.opened, (QStringList{u"pôr"_s, u"falar"_s}));
        QVERIFY(f.list()->hasFocus());
        QTest::keyClick(f.list(), Qt::Key_Up);
        QVERIFY(f.field()->hasFocus());

        // A verb the service does not know: the message, and the page stays.
        QSignalSpy notices(&f.page->controller(), &VerbsController::notice);
        f.field()->setText(u"xyz"_s);
        QTest::keyClick(f.field(), Qt::Key_Return);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"«xyz» is not a verb we can conjugate."_s);
        QCOMPARE(f.opened.size(), 2);
        // Nothing but spaces opens nothing.
        f.field()->setText(u"   "_s);
        QTest::keyClick(f.field(), Qt::Key_Return);
        QTest::qWait(100);
        int conjugations = 0;
        for (const RecordedRequest& r : f.server.requests()) conjugations += r.path.contains("?v=") ? 1 : 0;
        QCOMPARE(conjugations, 3);
    }

    void aClickOpensTheRowsVerbAndTheSpeakerSpeaksIt() {
        Fixture f;
        QApplication::processEvents();
        const QRect rect = f.list()->visualRect(f.page->model().index(1));
        // The speaker sits at the right of the row (the gap under it belongs to the row).
        const QPoint speaker = rect.topRight() + QPoint(-25, (rect.height() - 8) / 2);
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, speaker);
        QTRY_VERIFY(f.server.requests().last().path == "/api/tts");
        const QJsonObject body = QJsonDocument::fromJson(f.server.requests().last().body).object();
        QCOMPARE(body.value(u"text"_s).toString(), u"pôr"_s);
        QCOMPARE(body.value(u"course"_s).toString(), u"pt"_s);
        QVERIFY(f.opened.isEmpty());
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(30, 15));
        QTRY_COMPARE(f.opened, QStringList{u"pôr"_s});
    }

    void ctrlFFocusesTheField() {
        Fixture f;
        f.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        f.page->setFocus();
        f.services->notifiers().bumpFocusSearchTick();
        QVERIFY(f.field()->hasFocus());
    }
};

QTEST_MAIN(VerbsPageTest)
#include "test_verbs_page.moc"
