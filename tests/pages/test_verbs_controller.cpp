// The Verbs page without a screen: the verb fold, the verbs shown for a query (common verbs first,
// infinitive starts before meanings, the word-start rule of the meanings), when a form is looked
// up, the newest look-up winning over a late answer, the groups of a form's verbs, failures, and
// opening a verb or saying it cannot be conjugated.

#include "pages/verbs/verbs_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// In the service's order: frequent verbs first. "ser" twice: only its first place counts.
const QList<VerbRef> kVerbs{
    {u"ser"_s, u"to be"_s},         {u"vir"_s, u"to come"_s},
    {u"falar"_s, u"to speak, to talk"_s}, {u"ter"_s, u"to have"_s},
    {u"pôr"_s, u"to put, to place"_s}, {u"comer"_s, u"to eat"_s},
    {u"correr"_s, u"to run"_s},     {u"escorrer"_s, u"to drain, to run off"_s},
    {u"reprisar"_s, u"to rerun"_s},  {u"ir"_s, u"to go; идти"_s},
    {u"repor"_s, u"to put back"_s},  {u"dar"_s, u"to give"_s},
    {u"ser"_s, u"(duplicate)"_s},    {u"abrandar"_s, u"to slow down"_s},
    {u"cifrar"_s, u"to en_code"_s},  {u"raro"_s, u""_s},
};

QJsonObject hit(const QString& verb, const QString& tense, int person) {
    return {{u"verb"_s, verb}, {u"gloss"_s, verb + u" (en)"_s}, {u"tense"_s, tense}, {u"person"_s, person}};
}

// A scripted service: the verb list, form look-ups from `forms` (each with its own delay), and
// conjugations of the verbs in `conjugable`.
struct Fixture : AppFixture {
    Fixture() {
        server.setHandler([this](const RecordedRequest& r) { return reply(r); });
        controller = std::make_unique<VerbsController>(*services, [this](Conjugation c) -> QCoro::Task<> {
            opened.append(c.verb);
            co_return;
        });
    }

    ScriptedReply reply(const RecordedRequest& r) {
        const QUrlQuery query(QUrl(QString::fromUtf8(r.path)));
        if (!r.path.startsWith("/api/conjugate")) return ScriptedReply::json(404, "{\"error\":\"no script\"}");
        if (query.hasQueryItem(u"list"_s)) {
            if (listStatus != 200) return ScriptedReply::json(listStatus, "{\"error\":\"list broke\"}");
            QJsonArray verbs;
            for (const VerbRef& v : kVerbs) verbs.append(QJsonObject{{u"inf"_s, v.inf}, {u"gloss"_s, v.gloss}});
            return ScriptedReply::json(200, jsonBytes({{u"verbs"_s, verbs}}));
        }
        if (query.hasQueryItem(u"form"_s)) {
            const QString form = query.queryItemValue(u"form"_s, QUrl::FullyDecoded);
            formsAsked.append(form);
            if (formStatus != 200) return ScriptedReply::json(formStatus, "{\"error\":\"form broke\"}");
            ScriptedReply s = ScriptedReply::json(200, jsonBytes({{u"matches"_s, forms.value(form)}}));
            s.delayMs = formDelay.value(form);
            return s;
        }
        const QString verb = query.queryItemValue(u"v"_s, QUrl::FullyDecoded);
        if (!conjugable.contains(verb)) return ScriptedReply::json(404, "{\"error\":\"unknown verb\"}");
        const QJsonObject conj{{u"presente"_s, QJsonArray{u"ponho"_s, u"pões"_s, u"põe"_s, u"pomos"_s, u"põem"_s}},
                               {u"participio"_s, u"posto"_s},
                               {u"gerundio"_s, u"pondo"_s}};
        return ScriptedReply::json(200, jsonBytes({{u"verb"_s, verb}, {u"gloss"_s, u"to put"_s}, {u"conj"_s, conj}}));
    }

    void loadList() { QVERIFY(runTask(controller->loadList()).ok()); }
    // Waits until the service has answered every form look-up asked so far, late ones included.
    void settle(int ms) { QTest::qWait(ms); }
    QStringList shownInfs() const {
        QStringList out;
        for (const int at : controller->shown()) out.append(controller->index().verbs.at(at).inf);
        return out;
    }
    const VerbsController::State& state() const { return controller->state(); }

    int listStatus = 200;
    int formStatus = 200;
    QHash<QString, QJsonArray> forms;
    QHash<QString, int> formDelay;
    QStringList formsAsked;
    QStringList conjugable;
    QStringList opened;
    std::unique_ptr<VerbsController> controller;
};

} // namespace

class VerbsControllerTest : public QObject {
    Q_OBJECT

  private slots:
    void foldIsTheNarrowVerbFold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents and cedilla") << u"PÔR Açúcar Mão"_s << u"por acucar mao"_s;
        QTest::newRow("all twelve letters") << u"áàâãéêíóôõúç"_s << u"aaaaeeiooouc"_s;
        QTest::newRow("apostrophes and accents dropped") << u"d'água pão’s `x´"_s << u"dagua paos x"_s;
        // Narrower than the dictionary's fold: these stay.
        QTest::newRow("è ì ò ù ü ñ stay") << u"èìòùüñ"_s << u"èìòùüñ"_s;
        QTest::newRow("not trimmed") << u" Ser "_s << u" ser "_s;
    }
    void foldIsTheNarrowVerbFold() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(VerbsController::fold(text), folded);
    }

    void verbsShown_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("byPrefix");
        // Common verbs in their own order (missing ones left out, the first "ser" only), then the rest.
        QTest::newRow("empty query") << u"   "_s
                                     << QStringList{u"ser"_s,    u"ter"_s,      u"ir"_s,       u"dar"_s,
                                                    u"vir"_s,    u"falar"_s,    u"pôr"_s,      u"comer"_s,
                                                    u"correr"_s, u"escorrer"_s, u"reprisar"_s, u"repor"_s,
                                                    u"abrandar"_s, u"cifrar"_s, u"raro"_s} << 0;
        QTest::newRow("por finds pôr") << u"por"_s << QStringList{u"pôr"_s} << 1;
        QTest::newRow("trimmed and folded") << u"  FAL "_s << QStringList{u"falar"_s} << 1;
        QTest::newRow("accent typed, none in the verb") << u"réP"_s << QStringList{u"reprisar"_s, u"repor"_s} << 2;
        // Infinitive starts first, then meanings, each in list order.
        QTest::newRow("prefix before meaning") << u"co"_s << QStringList{u"comer"_s, u"correr"_s, u"vir"_s} << 2;
        // A word start of the meaning; not inside a word ("rerun"), not after "_".
        QTest::newRow("meaning word start") << u"run"_s << QStringList{u"correr"_s, u"escorrer"_s} << 0;
        QTest::newRow("after an underscore") << u"code"_s << QStringList() << 0;
        QTest::newRow("meaning, several words") << u"put back"_s << QStringList{u"repor"_s} << 0;
        // Letters outside A-Z are no word characters: a Cyrillic word's start is no boundary.
        QTest::newRow("cyrillic start") << u"ид"_s << QStringList() << 0;
        QTest::newRow("nothing") << u"xyz"_s << QStringList() << 0;
    }
    void verbsShown() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        QFETCH(int, byPrefix);
        Fixture f;
        f.loadList();
        f.controller->onTyped(query);
        QCOMPARE(f.shownInfs(), shown);
        QCOMPARE(f.controller->shownByPrefix(), byPrefix);
    }

    void formLookUpForTwoLettersOrMoreThatAreNoInfinitive() {
        Fixture f;
        f.loadList();
        f.forms.insert(u"fui"_s, QJsonArray{hit(u"ser"_s, u"pps"_s, 0), hit(u"ir"_s, u"pps"_s, 0)});
        f.forms.insert(u"come"_s, QJsonArray{hit(u"comer"_s, u"presente"_s, 2)});
        for (const QString& typed : {u"f"_s, u"x"_s, u"ser"_s, u" PÔR "_s, u"dar "_s})
            f.controller->onTyped(typed);
        f.settle(200);
        // One letter, or an infinitive typed in full: nobody is asked.
        QCOMPARE(f.formsAsked, QStringList());
        f.controller->onTyped(u"fui"_s);
        f.controller->onTyped(u" fui "_s); // the same query once trimmed
        QTRY_COMPARE(f.state().formQuery, u"fui"_s);
        QCOMPARE(f.formsAsked, QStringList{u"fui"_s});
        QCOMPARE(f.state().formSeq, 1);
        QCOMPARE(f.controller->formGroups().size(), 2);
        // A form that also starts an infinitive ("come", "comer") is looked up too, and its verbs
        // come with the infinitives it starts (then the meanings it starts a word of: "to come").
        f.controller->onTyped(u"come"_s);
        QTRY_COMPARE(f.state().formQuery, u"come"_s);
        QCOMPARE(f.controller->formGroups().size(), 1);
        QCOMPARE(f.shownInfs(), (QStringList{u"comer"_s, u"vir"_s}));
        QCOMPARE(f.controller->shownByPrefix(), 1);
        // The hits of another query are not shown, and each new query is asked anew.
        f.controller->onTyped(u"f"_s);
        QVERIFY(f.controller->formGroups().isEmpty());
        f.controller->onTyped(u"fui"_s);
        QTRY_COMPARE(f.state().formQuery, u"fui"_s);
        QCOMPARE(f.formsAsked, (QStringList{u"fui"_s, u"come"_s, u"fui"_s}));
    }

    void newestLookUpWinsOverALateAnswer() {
        Fixture f;
        f.loadList();
        f.forms.insert(u"falo"_s, QJsonArray{hit(u"falar"_s, u"presente"_s, 0)});
        f.forms.insert(u"falox"_s, QJsonArray());
        f.formDelay.insert(u"falo"_s, 400);
        f.controller->onTyped(u"falo"_s);
        f.controller->onTyped(u"falox"_s);
        QTRY_COMPARE(f.state().formQuery, u"falox"_s);
        // The older answer arrives after the newer one and is dropped.
        f.settle(600);
        QCOMPARE(f.formsAsked, (QStringList{u"falo"_s, u"falox"_s}));
        QCOMPARE(f.state().formQuery, u"falox"_s);
        QCOMPARE(f.state().formHits, QList<FormHit>());
        QCOMPARE(f.state().formSeq, 2);
        // Back to "falo": asked again, and this time its answer applies.
        f.formDelay.clear();
        f.controller->onTyped(u"falo"_s);
        QTRY_COMPARE(f.state().formQuery, u"falo"_s);
        QCOMPARE(f.controller->formGroups().size(), 1);
        QCOMPARE(f.controller->formGroups().first().verb, u"falar"_s);
    }

    void hitsAreGroupedByVerbInFirstAppearanceOrder() {
        const QList<FormHit> hits{
            {u"ir"_s, u"to go"_s, u"futuro_conj"_s, 0},   {u"ser"_s, u"to be"_s, u"futuro_conj"_s, 0},
            {u"ir"_s, u"to go"_s, u"futuro_conj"_s, 2},   {u"ser"_s, u"to be"_s, u"futuro_conj"_s, 2},
            {u"ir"_s, u"to go"_s, u"infinitivo_pessoal"_s, 0}};
        const QList<VerbsController::FormGroup> groups = VerbsController::groupHits(hits);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).verb, u"ir"_s);
        QCOMPARE(groups.at(0).hits, (QList<FormHit>{hits.at(0), hits.at(2), hits.at(4)}));
        QCOMPARE(groups.at(1).verb, u"ser"_s);
        QCOMPARE(groups.at(1).hits, (QList<FormHit>{hits.at(1), hits.at(3)}));
        QCOMPARE(VerbsController::groupMeaning(groups.at(0)),
                 u"Futuro do Conjuntivo (FC) — eu; Futuro do Conjuntivo (FC) — ele/ela; Infinitivo Pessoal — eu"_s);
        // No person for the forms without one; an unknown tense key shows as it is.
        const VerbsController::FormGroup other{
            u"falar"_s,
            {{u"falar"_s, {}, u"participio"_s, -1}, {u"falar"_s, {}, u"gerundio"_s, -1}, {u"falar"_s, {}, u"novo"_s, 3},
             {u"falar"_s, {}, u"mais_que_perfeito_simples"_s, 4}}};
        QCOMPARE(VerbsController::groupMeaning(other),
                 u"Particípio; Gerúndio; novo — nós; Pretérito Mais-que-Perfeito Simples do Indicativo (MQP) — eles/elas"_s);
    }

    void failuresLeaveThingsEmpty() {
        Fixture f;
        f.listStatus = 503;
        f.formStatus = 500;
        QSignalSpy settled(f.controller.get(), &VerbsController::listSettledChanged);
        f.loadList();
        QCOMPARE(settled.size(), 1);
        QVERIFY(f.controller->listSettled());
        QVERIFY(f.state().verbs.isEmpty());
        QVERIFY(f.controller->shown().isEmpty());
        // A failed look-up is no match, not an error.
        f.controller->onTyped(u"fui"_s);
        QTRY_COMPARE(f.state().formQuery, u"fui"_s);
        QVERIFY(f.state().formHits.isEmpty());
        QVERIFY(f.controller->formGroups().isEmpty());
        // The next opening of the page asks for the list again; once here it is never asked again.
        f.listStatus = 200;
        f.controller->opened();
        QTRY_COMPARE(f.state().verbs.size(), kVerbs.size());
        f.controller->opened();
        f.settle(100);
        int lists = 0;
        for (const RecordedRequest& r : f.server.requests()) lists += r.path.endsWith("?list") ? 1 : 0;
        QCOMPARE(lists, 2);
    }

    void aFormTypedBeforeTheListCameIsNotShownForAnInfinitive() {
        Fixture f;
        f.forms.insert(u"falar"_s, QJsonArray{hit(u"falar"_s, u"infinitivo"_s, -1)});
        // No list yet: nothing is known to be an infinitive, so it is looked up.
        f.controller->onTyped(u"falar"_s);
        QTRY_COMPARE(f.state().formQuery, u"falar"_s);
        QCOMPARE(f.controller->formGroups().size(), 1);
        f.loadList();
        QVERIFY(f.controller->formGroups().isEmpty());
        QCOMPARE(f.shownInfs(), QStringList{u"falar"_s});
    }

    void openingAVerb() {
        Fixture f;
        f.conjugable = {u"pôr"_s};
        QSignalSpy notices(f.controller.get(), &VerbsController::notice);
        QSignalSpy leaving(f.controller.get(), &VerbsController::leaving);
        QSignalSpy returned(f.controller.get(), &VerbsController::returned);
        QVERIFY(runTask(f.controller->openVerb(u"  xyz "_s)).ok());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"«xyz» is not a verb we can conjugate."_s);
        QVERIFY(!f.state().busy);
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(leaving.size(), 0);

        // Busy while the conjugation is fetched; then the callback gets it.
        bool busySeen = false;
        connect(f.controller.get(), &VerbsController::changed, this,
                [&] { busySeen = busySeen || f.state().busy; });
        QVERIFY(runTask(f.controller->openVerb(u"pôr"_s)).ok());
        QVERIFY(busySeen);
        QVERIFY(!f.state().busy);
        QCOMPARE(f.opened, QStringList{u"pôr"_s});
        QCOMPARE(leaving.size(), 1);
        QCOMPARE(returned.size(), 1); // after the verb's page closed: the keyboard comes back
        QCOMPARE(notices.size(), 1);

        // No connection at all: the learner is told the server did not answer, not that the word is
        // no verb.
        AppFixture offline(u"http://127.0.0.1:9"_s);
        VerbsController lonely(*offline.services, [](Conjugation) -> QCoro::Task<> { co_return; });
        QSignalSpy lonelyNotices(&lonely, &VerbsController::notice);
        QVERIFY(runTask(lonely.openVerb(u"pôr"_s)).ok());
        QCOMPARE(lonelyNotices.size(), 1);
        QCOMPARE(lonelyNotices.first().first().toString(),
                 u"The server did not answer, so the verb cannot be conjugated now."_s);
    }
};

QTEST_MAIN(VerbsControllerTest)
#include "test_verbs_controller.moc"
