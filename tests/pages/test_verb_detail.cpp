// The verb detail page on an offscreen screen: which mood blocks and tenses each time group shows,
// timelines, Russian tense titles, the jump chips and their scroll, forms spoken at normal speed and
// slowly on a long press, and the dictionary card looked up at the start (its failure included).

#include "data/notifiers.h"
#include "data/store/settings_store.h"
#include "pages/verbs/verb_detail_page.h"
#include "services/audio/audio.h"
#include "support/app_fixture.h"
#include "ui/conj_table.h"
#include "ui/entry_sheet.h"
#include "ui/pill_chip.h"
#include "ui/route_frame.h"
#include "ui/tone_label.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

// Registers `ScriptedReply` as a metatype so it can serve as a `QTest` data column in
// `examplesWithoutArticle_data`.
Q_DECLARE_METATYPE(lg::test::ScriptedReply)

namespace {

// Holds twelve tenses of five forms each, one per person. The imperative's first form is empty
// because it has no "eu" form, which is why the form-row test expects four rows for it.
Conjugation por() {
    Conjugation c;
    c.verb = u"pôr"_s;
    c.gloss = u"to put"_s;
    c.participio = u"posto"_s;
    c.gerundio = u"pondo"_s;
    c.tenses = {
        {u"presente"_s, {u"ponho"_s, u"pões"_s, u"põe"_s, u"pomos"_s, u"põem"_s}},
        {u"pps"_s, {u"pus"_s, u"puseste"_s, u"pôs"_s, u"pusemos"_s, u"puseram"_s}},
        {u"imperfeito"_s, {u"punha"_s, u"punhas"_s, u"punha"_s, u"púnhamos"_s, u"punham"_s}},
        {u"mais_que_perfeito"_s,
         {u"tinha posto"_s, u"tinhas posto"_s, u"tinha posto"_s, u"tínhamos posto"_s, u"tinham posto"_s}},
        {u"ppc"_s, {u"tenho posto"_s, u"tens posto"_s, u"tem posto"_s, u"temos posto"_s, u"têm posto"_s}},
        {u"imperfeito_conj"_s, {u"pusesse"_s, u"pusesses"_s, u"pusesse"_s, u"puséssemos"_s, u"pusessem"_s}},
        {u"presente_conj"_s, {u"ponha"_s, u"ponhas"_s, u"ponha"_s, u"ponhamos"_s, u"ponham"_s}},
        {u"condicional"_s, {u"poria"_s, u"porias"_s, u"poria"_s, u"poríamos"_s, u"poriam"_s}},
        {u"imperativo"_s, {QString(), u"põe"_s, u"ponha"_s, u"ponhamos"_s, u"ponham"_s}},
        {u"futuro_prox"_s, {u"vou pôr"_s, u"vais pôr"_s, u"vai pôr"_s, u"vamos pôr"_s, u"vão pôr"_s}},
        {u"futuro"_s, {u"porei"_s, u"porás"_s, u"porá"_s, u"poremos"_s, u"porão"_s}},
        {u"futuro_conj"_s, {u"puser"_s, u"puseres"_s, u"puser"_s, u"pusermos"_s, u"puserem"_s}},
    };
    return c;
}

// The conjugation without some tenses: "-key" drops the tense, "0key" leaves it with blanks only.
Conjugation porWithout(const QStringList& changes) {
    // Starts from the full conjugation. `mid(1)` strips the one-character prefix to get the key.
    // Any prefix other than '-' blanks the tense, not only '0'. The loop runs backwards so that
    // `removeAt` never skips the next entry. A key that matches no tense changes nothing. For
    // example, `{"-condicional", "0imperativo"}` removes the conditional and turns the
    // imperative's forms into five empty strings.
    Conjugation c = por();
    for (const QString& change : changes) {
        const QString key = change.mid(1);
        for (qsizetype i = c.tenses.size() - 1; i >= 0; --i) {
            if (c.tenses[i].first != key) continue;
            if (change.startsWith(u'-'))
                c.tenses.removeAt(i);
            else
                c.tenses[i].second = QStringList(5, QString());
        }
    }
    return c;
}

// Serialises to compact JSON for use as a scripted reply body.
QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A dictionary card of the verb with its article.
QJsonObject cardWithArticle() {
    // The article gives the page two meanings, two synonyms, a grammar note, one collocation and
    // one corpus line. The corpus line's tag is "pre-reform,br", which the page shows in readable
    // words.
    const QJsonObject article{
        {u"meanings"_s, QJsonArray{QJsonObject{{u"trans"_s, u"to put, to place"_s}, {u"note"_s, u"transitive"_s}},
                                   QJsonObject{{u"trans"_s, u"to lay (eggs)"_s}}}},
        {u"synonyms"_s, QJsonArray{u"colocar"_s, u"meter"_s}},
        {u"grammar"_s, u"Irregular; its family (compor, dispor) follows it."_s},
        {u"collocations"_s, QJsonArray{QJsonObject{{u"t"_s, u"pôr a mesa"_s}, {u"trans"_s, u"to set the table"_s}}}},
        {u"corpus"_s, QJsonArray{QJsonObject{{u"t"_s, u"Pôs o livro na mesa."_s}, {u"tag"_s, u"pre-reform,br"_s}}}},
    };
    // The article sits under "entry" inside "card". The "trans_ru" value is what a Russian
    // interface shows as the gloss.
    return QJsonObject{{u"card"_s, QJsonObject{{u"id"_s, u"lex:pôr|verb"_s},
                                               {u"term"_s, u"pôr"_s},
                                               {u"trans"_s, u"to put"_s},
                                               {u"trans_ru"_s, u"класть"_s},
                                               {u"pos"_s, u"verb"_s},
                                               {u"ex_t"_s, u"Ponho o casaco."_s},
                                               {u"ex_trans"_s, u"I put my coat on."_s},
                                               {u"entry"_s, article}}}};
}

struct Fixture : AppFixture {
    // The interface language is set to "en" before the page is built. The lookup reply is captured
    // by value, so every lookup request gets that same reply. Each speech request records its text
    // in `spoken` and gets a 200 with a short body.
    explicit Fixture(Conjugation conjugation = por(), ScriptedReply lookup = ScriptedReply::json(200, "{}")) {
        services->settings().loadSettings(u"en"_s);
        server.setHandler([this, lookup](const RecordedRequest& r) {
            if (r.path.startsWith("/api/lookup")) return lookup;
            if (r.path.startsWith("/api/tts")) {
                spoken.append(QJsonDocument::fromJson(r.body).object().value(u"text"_s).toString());
                return ScriptedReply{200, {}, QByteArray("ID3 sound"), 0, false, false, false};
            }
            return ScriptedReply::json(404, "{\"error\":\"none\"}");
        });
        page = std::make_unique<VerbDetailPage>(*services, std::move(conjugation));
        // The 480×640 window is small enough that the "Verb forms" section lies beyond the scroll
        // bar's maximum. The jump-chip test relies on this.
        page->resize(480, 640);
        page->show();
        page->start();
    }

    template <typename T = QWidget> T* child(const QString& name) const { return page->findChild<T*>(name); }
    bool shown(QWidget* w) const { return w && w->isVisibleTo(page.get()); }
    // Returns an empty string for a hidden or missing label, so a hidden label never matches
    // expected text.
    QString textOf(const QString& name) const {
        auto* l = child<QLabel>(name);
        return shown(l) ? l->text() : QString();
    }
    // Collects the paths of lookup requests. Tests use it both to count them and to check how the
    // query is encoded.
    QStringList lookups() const {
        QStringList paths;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith("/api/lookup")) paths.append(QString::fromUtf8(r.path));
        return paths;
    }
    // "CAPTION key key" per visible mood block, in the order they are laid out.
    QStringList blocks() const {
        // Only shown mood blocks count. They are sorted by `y` because `findChildren` order need
        // not match layout order. Within each block, the shown tense keys follow the caption, also
        // sorted by `y`.
        QList<QWidget*> moods;
        for (QWidget* w : page->findChildren<QWidget*>(u"moodBlock"_s))
            if (shown(w)) moods.append(w);
        std::sort(moods.begin(), moods.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList out;
        for (QWidget* mood : moods) {
            QString line = mood->findChild<QLabel*>(u"moodCaption"_s)->text();
            QList<QWidget*> tenses;
            for (QWidget* t : mood->findChildren<QWidget*>(u"tenseBlock"_s))
                if (shown(t)) tenses.append(t);
            std::sort(tenses.begin(), tenses.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
            for (QWidget* t : tenses) line += u' ' + t->property("tenseKey").toString();
            out.append(line);
        }
        return out;
    }
    // Finds a tense block by its `tenseKey` property whether it is shown or not. Returns `nullptr`
    // when no block has that key.
    QWidget* tense(const QString& key) const {
        for (QWidget* t : page->findChildren<QWidget*>(u"tenseBlock"_s))
            if (t->property("tenseKey").toString() == key) return t;
        return nullptr;
    }
    // Matches the chip's object name and one property. Tests match group chips by a string and
    // jump chips by a section integer. Returns `nullptr` when nothing matches.
    PillChip* chip(const QString& name, const char* property, const QVariant& value) const {
        for (PillChip* c : page->findChildren<PillChip*>(name))
            if (c->property(property) == value) return c;
        return nullptr;
    }

    QStringList spoken; // the texts the speech service was asked for
    std::unique_ptr<VerbDetailPage> page;
};

} // namespace

class VerbDetailTest : public QObject {
    Q_OBJECT

  private slots:
    // Each group shows its mood blocks in order, a tense only with a form, a mood only with a tense;
    // "ppc" never.
    void groupsShowOnlyTensesWithForms_data() {
        // Each row gives the tense changes passed to `porWithout`, the group chip to click, and
        // the mood lines `blocks()` must return.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("present, all") << QStringList() << u"Present"_s
                                      << QStringList{u"INDICATIVE presente"_s, u"SUBJUNCTIVE presente_conj"_s,
                                                     u"OTHER condicional imperativo"_s};
        // With the conditional removed and the imperative blank, the OTHER mood has no tense left
        // and its block disappears entirely.
        QTest::newRow("present, no conditional, blank imperative")
            << QStringList{u"-condicional"_s, u"0imperativo"_s} << u"Present"_s
            << QStringList{u"INDICATIVE presente"_s, u"SUBJUNCTIVE presente_conj"_s};
        // A blanked tense is hidden just like a removed one, so the imperative stands alone under
        // OTHER.
        QTest::newRow("present, only the imperative among the others")
            << QStringList{u"-presente_conj"_s, u"0condicional"_s} << u"Present"_s
            << QStringList{u"INDICATIVE presente"_s, u"OTHER imperativo"_s};
        // `por()` contains "ppc", yet the Past group never lists it.
        QTest::newRow("past, without ppc")
            << QStringList() << u"Past"_s
            << QStringList{u"INDICATIVE pps imperfeito mais_que_perfeito"_s, u"SUBJUNCTIVE imperfeito_conj"_s};
        QTest::newRow("future, no subjunctive") << QStringList{u"-futuro_conj"_s} << u"Future"_s
                                                << QStringList{u"INDICATIVE futuro_prox futuro"_s};
        // With every Past tense removed or blank, the group shows no mood block at all.
        QTest::newRow("past, nothing")
            << QStringList{u"-pps"_s, u"-imperfeito"_s, u"0mais_que_perfeito"_s, u"-imperfeito_conj"_s} << u"Past"_s
            << QStringList();
    }
    // The page opens on the Present group. A click switches the controller's group and leaves
    // exactly the clicked chip checked.
    void groupsShowOnlyTensesWithForms() {
        QFETCH(QStringList, changes);
        QFETCH(QString, group);
        QFETCH(QStringList, expected);
        Fixture f(porWithout(changes));
        QCOMPARE(f.page->controller().tenseGroup(), u"Present"_s);
        PillChip* chip = f.chip(u"groupChip"_s, "group", group);
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(f.page->controller().tenseGroup(), group);
        QVERIFY(chip->isChecked());
        for (PillChip* other : f.page->findChildren<PillChip*>(u"groupChip"_s))
            QCOMPARE(other->isChecked(), other == chip);
        QCOMPARE(f.blocks(), expected);
    }

    // A tense's panel lists its persons and forms; the imperative has no "eu" row to speak.
    void formRowsFollowThePersons() {
        Fixture f;
        // Pairs each shown row's first two labels, the person and its form. The imperative's empty
        // first form leaves its "eu" row hidden, so it has four rows.
        const auto rows = [&](const QString& key) {
            QStringList out;
            for (QWidget* row : f.tense(key)->findChildren<QWidget*>(u"formRow"_s)) {
                if (!f.shown(row)) continue;
                const auto labels = row->findChildren<ToneLabel*>();
                out.append(labels.value(0)->text() + u' ' + labels.value(1)->text());
            }
            return out;
        };
        QCOMPARE(rows(u"presente"_s),
                 (QStringList{u"eu ponho"_s, u"tu pões"_s, u"ele/ela põe"_s, u"nós pomos"_s, u"eles/elas põem"_s}));
        QCOMPARE(rows(u"imperativo"_s),
                 (QStringList{u"tu põe"_s, u"ele/ela ponha"_s, u"nós ponhamos"_s, u"eles/elas ponham"_s}));
        // The participle and gerund share one label, joined by " · ".
        QCOMPARE(f.textOf(u"verbVerbalForms"_s), u"particípio posto · gerúndio pondo"_s);
    }

    // The present subjunctive has no place on the axis; the imperative's bar is faded, the present's not.
    void timelines() {
        Fixture f;
        // The presente_conj tense has no span and its line is hidden. The imperative's span is
        // faded and the present's is not.
        const auto line = [&](const QString& key) { return f.tense(key)->findChild<TenseLine*>(); };
        QVERIFY(!f.shown(line(u"presente_conj"_s)));
        QVERIFY(!line(u"presente_conj"_s)->span());
        QVERIFY(f.shown(line(u"imperativo"_s)));
        QVERIFY(line(u"imperativo"_s)->span()->faded);
        QVERIFY(f.shown(line(u"presente"_s)));
        QVERIFY(!line(u"presente"_s)->span()->faded);
    }

    // Titles, hints and mood names follow the interface language; Russian readers get the Russian
    // tense name after the Portuguese one.
    void tenseTitlesInEachLanguage() {
        Fixture f;
        // Switching to Past shows the pps and imperfeito blocks whose labels are read below.
        QTest::mouseClick(f.chip(u"groupChip"_s, "group", u"Past"_s), Qt::LeftButton);
        const auto title = [&] { return f.tense(u"pps"_s)->findChild<QLabel*>(u"tenseTitle"_s)->text(); };
        const auto hint = [&] { return f.tense(u"imperfeito"_s)->findChild<QLabel*>(u"tenseHint"_s)->text(); };
        QCOMPARE(title(), u"Pretérito Perfeito Simples do Indicativo (PPS)"_s);
        QCOMPARE(hint(), u"ongoing or habitual back then: antigamente"_s);

        // The same lambdas read again after the language change. This shows the page relabels its
        // existing widgets rather than needing a new page. The tense keys in `blocks()` stay in
        // Portuguese, and only the mood caption changes.
        f.services->settings().setUiLanguage(u"ru"_s);
        QCOMPARE(title(), u"Pretérito Perfeito Simples do Indicativo (PPS) · простое прошедшее"_s);
        QCOMPARE(hint(), u"длилось или повторялось тогда: antigamente"_s);
        QCOMPARE(f.blocks().value(0), u"ИЗЪЯВИТЕЛЬНОЕ НАКЛОНЕНИЕ pps imperfeito mais_que_perfeito"_s);
        QCOMPARE(f.chip(u"jumpChip"_s, "section", 2)->text(), u"Формы глагола"_s);
        QCOMPARE(f.chip(u"groupChip"_s, "group", u"Past"_s)->text(), u"Прошедшее"_s);
    }

    // A jump chip is highlighted alone and brings its section to the top of the view (or scrolls as
    // far as the page goes), over a short animation.
    void jumpChipsHighlightAndScroll() {
        Fixture f;
        // Lets the layout settle first, so section positions and the scroll range are final before
        // they are read.
        QApplication::processEvents();
        QScrollBar* bar = f.child<QScrollArea>(u"verbDetailScroll"_s)->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QVERIFY(f.chip(u"jumpChip"_s, "section", 0)->isChecked());

        // The Examples target equals the top of `verbSection1`, which is the section chip 1 jumps
        // to.
        const auto target = f.page->scrollTarget(VerbDetailController::kExamples);
        QVERIFY(target);
        QCOMPARE(*target, f.child(u"verbSection1"_s)->y());
        QVERIFY(*target > 0);

        // The click sets the controller's jump index and leaves only chip 1 checked. Because the
        // scroll is animated, the bar is still short of the target right after the click, and
        // `QTRY_COMPARE` waits for it to arrive.
        QTest::mouseClick(f.chip(u"jumpChip"_s, "section", 1), Qt::LeftButton);
        QCOMPARE(f.page->controller().jumpIndex(), 1);
        for (PillChip* c : f.page->findChildren<PillChip*>(u"jumpChip"_s))
            QCOMPARE(c->isChecked(), c->property("section").toInt() == 1);
        QVERIFY(bar->value() < *target); // still on its way
        QTRY_COMPARE(bar->value(), *target);

        // "Verb forms" sits lower than the page can scroll in this window: it goes to the end.
        QTest::mouseClick(f.chip(u"jumpChip"_s, "section", 2), Qt::LeftButton);
        // When the section's top lies beyond the scroll range, the bar stops at its maximum, hence
        // the `std::min`.
        const int forms = f.child(u"verbSection2"_s)->y();
        QTRY_COMPARE(bar->value(), std::min(forms, bar->maximum()));
        QVERIFY(bar->value() > *target);

        QTest::mouseClick(f.chip(u"jumpChip"_s, "section", 0), Qt::LeftButton);
        QTRY_COMPARE(bar->value(), 0);
        QVERIFY(f.chip(u"jumpChip"_s, "section", 0)->isChecked());
    }

    // A tap on a form's speaker says it at normal speed; a long press says it slowly, and only once.
    void formSpeakerTapAndLongPress() {
        Fixture f;
        // Row 1 is the "tu" row of the present, whose form is "pões".
        QWidget* row = f.tense(u"presente"_s)->findChildren<QWidget*>(u"formRow"_s).value(1);
        auto* speaker = row->findChild<SpeakerButton*>(u"formSpeaker"_s);
        QVERIFY(speaker);
        QTest::qWait(50); // the nested layouts settle
        // Scrolls the speaker into view so the click lands on it.
        f.child<QScrollArea>(u"verbDetailScroll"_s)->ensureWidgetVisible(speaker);
        QTest::mouseClick(speaker, Qt::LeftButton);
        QTRY_COMPARE(f.spoken, QStringList{u"pões"_s});
        // Guards against `f.audio` being null on an early retry, so `QTRY_COMPARE` can keep
        // polling until it exists.
        QTRY_COMPARE(f.audio ? f.audio->rates : QList<double>(), QList<double>{Audio::kNormalRate});

        QTest::mousePress(speaker, Qt::LeftButton);
        // The hold lasts 150 ms longer than `SpeakerButton::kHoldMs`, so it counts as a long press
        // and asks for the slow rate.
        QTest::qWait(SpeakerButton::kHoldMs + 150);
        QTest::mouseRelease(speaker, Qt::LeftButton);
        QTRY_COMPARE(f.audio->rates, (QList<double>{Audio::kNormalRate, Audio::kSlowRate}));
        QTest::qWait(100);
        QCOMPARE(f.audio->rates.size(), 2); // the release after the hold is not also a tap
    }

    // The card is asked for once; what it brings fills the dictionary and examples sections.
    void cardFillsDictionaryAndExamples() {
        // The page looks the verb up once at start. The query percent-encodes "ô" as its UTF-8
        // bytes, `%C3%B4`.
        Fixture f(por(), ScriptedReply::json(200, jsonBytes(cardWithArticle())));
        QTRY_VERIFY(f.page->controller().card().has_value());
        QCOMPARE(f.lookups(), QStringList{u"/api/lookup?q=p%C3%B4r"_s});
        QCOMPARE(f.textOf(u"verbGloss"_s), u"to put"_s);
        QStringList meanings;
        for (QLabel* m : f.page->findChildren<QLabel*>(u"verbMeaning"_s))
            if (f.shown(m)) meanings.append(m->text());
        QCOMPARE(meanings, (QStringList{u"to put, to place"_s, u"to lay (eggs)"_s}));
        QStringList synonyms;
        for (PillChip* s : f.page->findChildren<PillChip*>(u"verbSynonym"_s))
            if (f.shown(s)) synonyms.append(s->text());
        QCOMPARE(synonyms, (QStringList{u"colocar"_s, u"meter"_s}));
        QVERIFY(f.textOf(u"verbGrammar"_s).startsWith(u"Irregular"_s));
        QCOMPARE(f.textOf(u"verbExample"_s), u"Ponho o casaco."_s);
        QCOMPARE(f.textOf(u"verbCollocation"_s), u"pôr a mesa"_s);
        auto* corpus = f.child<QLabel>(u"verbCorpusLine"_s);
        QCOMPARE(corpus->text(), u"Pôs o livro na mesa."_s);
        // The label after the corpus text shows the tag "pre-reform,br" rendered as readable
        // words.
        QCOMPARE(corpus->parentWidget()->findChildren<QLabel*>().value(1)->text(),
                 u"pre-1911 spelling, Brazilian usage"_s);
        QVERIFY(!f.shown(f.child(u"verbExamplesState"_s)));

        // The Russian reader sees the card's Russian meaning.
        f.services->settings().setUiLanguage(u"ru"_s);
        QCOMPARE(f.textOf(u"verbGloss"_s), u"класть"_s);
    }

    // What the examples section says without an article: "Loading…" until a card comes (and after a
    // failed look-up, which never brings one), "—" once the service has answered without one.
    void examplesWithoutArticle_data() {
        // The first two rows keep "Loading…": a 503 and a connection cut partway through the body.
        // The last two show "—": a valid card without "entry" and an empty object.
        QTest::addColumn<ScriptedReply>("lookup");
        QTest::addColumn<QString>("message");
        QTest::newRow("service error") << ScriptedReply::json(503, "{\"error\":\"busy\"}") << u"Loading…"_s;
        // The body stops partway through the JSON, and `closeMidBody` drops the connection before
        // the reply is complete.
        ScriptedReply cut;
        cut.body = "{\"card\":";
        cut.closeMidBody = true;
        QTest::newRow("no connection") << cut << u"Loading…"_s;
        QTest::newRow("card without article")
            << ScriptedReply::json(200, "{\"card\":{\"id\":\"lex:pôr|verb\",\"term\":\"pôr\",\"trans\":\"to put\"}}")
            << u"—"_s;
        QTest::newRow("no card") << ScriptedReply::json(200, "{}") << u"—"_s;
    }
    void examplesWithoutArticle() {
        QFETCH(ScriptedReply, lookup);
        QFETCH(QString, message);
        Fixture f(por(), lookup);
        // Before any reply arrives the state reads "Loading…". The test waits for the single
        // lookup, then 150 ms more for the reply to be handled. The gloss still comes from the
        // conjugation, and the meanings stay hidden.
        QCOMPARE(f.textOf(u"verbExamplesState"_s), u"Loading…"_s);
        QTRY_COMPARE(f.lookups().size(), 1);
        QTest::qWait(150);
        QCOMPARE(f.textOf(u"verbExamplesState"_s), message);
        QVERIFY(!f.shown(f.child(u"verbMeanings"_s)));
        QCOMPARE(f.textOf(u"verbGloss"_s), u"to put"_s);
        // The forms do not wait for the dictionary.
        QCOMPARE(f.blocks().size(), 3);
    }

    // Escape closes the page opened over a window.
    void escapeCloses() {
        // The page is opened inside a `RouteFrame` over a plain host widget. A single Escape on
        // the page must make the frame emit `finished` exactly once.
        AppFixture app;
        QWidget host;
        host.resize(600, 700);
        host.show();
        auto* page = new VerbDetailPage(*app.services, por());
        auto* frame = new RouteFrame(&host, page);
        QSignalSpy finished(frame, &RouteFrame::finished);
        frame->open();
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(VerbDetailTest)
#include "test_verb_detail.moc"
