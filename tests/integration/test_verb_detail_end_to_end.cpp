// A verb's page and a verb card's article against the real service and the built packs: the
// conjugation the service gives, the dictionary card the page looks up, the tenses each group
// shows, and the article's tables taken from the service's conjugation (a pronominal verb through
// its base verb).

#include "data/api/api.h"
#include "data/api/api_exception.h"
#include "pages/verbs/verb_detail_controller.h"
#include "services/app_services.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/service_process.h"
#include "ui/entry_controller.h"

#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QStringList shownKeys(const VerbDetailController& c) {
    QStringList out;
    for (const auto& block : c.moodBlocks()) {
        QString line = block.mood;
        for (const auto& tense : block.tenses) line += u' ' + tense.key;
        out.append(line);
    }
    return out;
}

QStringList tableKeys(const EntryController& c) {
    QStringList out;
    for (const auto& [key, forms] : c.conjugationTables()) out.append(key);
    return out;
}

} // namespace

class VerbDetailEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void verbPageAndArticleFromTheService() {
        ServiceProcess service({u"--content"_s, QStringLiteral(LINGROVE_CONTENT_DIR), u"--packs"_s,
                                QStringLiteral(LINGROVE_BUILT_PACKS)});
        QVERIFY2(service.start(), qPrintable(service.error()));
        AppFixture app(service.baseUrl());

        const auto fetched = runTask(app.services->api().fetchConjugation(u"pôr"_s), 15000);
        QVERIFY(fetched.ok());
        QVERIFY(fetched.value->has_value());
        const Conjugation por = **fetched.value;
        QCOMPARE(por.verb, u"pôr"_s);
        QCOMPARE(por.participio, u"posto"_s);
        QCOMPARE(por.gerundio, u"pondo"_s);

        // The page: the dictionary card arrives with its article; each group shows its moods.
        VerbDetailController page(*app.services, por);
        page.start();
        QTRY_VERIFY_WITH_TIMEOUT(page.lookupAnswered(), 15000);
        QVERIFY(page.card().has_value());
        QVERIFY(page.card()->entry.has_value());
        QVERIFY(!page.card()->entry->meanings.isEmpty());
        QCOMPARE(page.examples(), VerbDetailController::Examples::article);
        QCOMPARE(shownKeys(page), (QStringList{u"Indicative presente"_s, u"Subjunctive presente_conj"_s,
                                               u"Other condicional imperativo"_s}));
        page.selectGroup(u"Past"_s);
        QCOMPARE(shownKeys(page), (QStringList{u"Indicative pps imperfeito mais_que_perfeito"_s,
                                               u"Subjunctive imperfeito_conj"_s}));
        page.selectGroup(u"Future"_s);
        QCOMPARE(shownKeys(page),
                 (QStringList{u"Indicative futuro_prox futuro"_s, u"Subjunctive futuro_conj"_s}));

        // The card's article draws its tables from the service's conjugation, persons in place.
        EntryController article(*app.services, *page.card());
        article.start();
        QTRY_VERIFY_WITH_TIMEOUT(article.conjugation().has_value(), 15000);
        QCOMPARE(article.conjugation()->participio, u"posto"_s);
        QCOMPARE(tableKeys(article),
                 (QStringList{u"presente"_s, u"presente_conj"_s, u"condicional"_s, u"imperativo"_s}));
        const QStringList imperative = article.conjugationTables().last().second;
        QCOMPARE(imperative.size(), 5);
        QVERIFY(imperative[0].isEmpty());
        QCOMPARE(imperative[1], u"põe"_s);

        // A pronominal verb's article asks for its base verb.
        DeckCard lembrar;
        lembrar.id = u"t-lembrar"_s;
        lembrar.term = u"lembrar-se"_s;
        lembrar.trans = u"to remember"_s;
        lembrar.pos = u"verb"_s;
        EntryController pronominal(*app.services, lembrar);
        pronominal.start();
        QTRY_VERIFY_WITH_TIMEOUT(pronominal.conjugation().has_value(), 15000);
        QCOMPARE(pronominal.conjugation()->verb, u"lembrar"_s);
        QCOMPARE(pronominal.conjugationTables().first().second.value(0), u"lembro"_s);

        // A verb the service does not know is a 404, not an empty conjugation.
        const auto unknown = runTask(app.services->api().fetchConjugation(u"xyzzar"_s), 15000);
        const auto error = unknown.errorAs<ApiException>();
        QVERIFY(error.has_value());
        QCOMPARE(error->status, 404);
    }
};

QTEST_MAIN(VerbDetailEndToEndTest)
#include "test_verb_detail_end_to_end.moc"
