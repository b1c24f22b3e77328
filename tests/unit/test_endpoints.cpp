// Every service operation: the request it makes and how it reads the reply.

#include "data/api/api.h"
#include "data/notifiers.h"
#include "support/api_fixture.h"
#include "support/await.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Linked, with Portuguese as the interface language.
struct Fixture : ApiFixture {
    Fixture() {
        notifiers.setSettings(Settings{}.copyWith({.ui = u"pt"_s}));
        runTask(store.tokens->setDeviceToken(u"tok"_s));
    }
};

using Call = std::function<bool(Api&)>; // runs the operation, true when it succeeded
template <typename T>
Call call(std::function<QCoro::Task<T>(Api&)> op) {
    return [op](Api& api) { return runTask(op(api)).ok(); };
}

QJsonObject bodyOf(const RecordedRequest& r) {
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

Q_DECLARE_METATYPE(Call)

class EndpointsTest : public QObject {
    Q_OBJECT

private slots:
    void requestsMatchTheCatalogue_data() {
        QTest::addColumn<Call>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QByteArray>("body"); // empty: no body expected

        QTest::newRow("deck") << call<QList<DeckCard>>([](Api& a) { return a.fetchDeck(u"pt"_s); }) << QByteArray("GET")
                              << QByteArray("/api/deck?course=pt&limit=2000") << false << QByteArray();
        QTest::newRow("answer with time")
            << call<std::optional<QString>>([](Api& a) { return a.postAnswer(u"c1"_s, 3, u"app"_s, u"2026-03-05T14:07:09.123456"_s); })
            << QByteArray("POST") << QByteArray("/api/answer") << true
            << QByteArray(R"({"card_id":"c1","grade":3,"exercise":"app","at":"2026-03-05T14:07:09.123456"})");
        QTest::newRow("next without unit") << call<NextCard>([](Api& a) { return a.fetchNext(u"pt"_s, u""_s); })
                                           << QByteArray("GET") << QByteArray("/api/next?course=pt") << true << QByteArray();
        QTest::newRow("next with unit") << call<NextCard>([](Api& a) { return a.fetchNext(u"en"_s, u"casa"_s); })
                                        << QByteArray("GET") << QByteArray("/api/next?course=en&unit=casa") << true
                                        << QByteArray();
        QTest::newRow("level") << call<int>([](Api& a) { return a.setStartLevel(u"b1"_s); }) << QByteArray("POST")
                               << QByteArray("/api/level") << true << QByteArray(R"({"level":"b1","course":"pt"})");
        QTest::newRow("device") << call<QString>([](Api& a) { return a.createDevice({u"pt"_s, u"en"_s}); })
                                << QByteArray("POST") << QByteArray("/api/device") << false
                                << QByteArray(R"({"courses":"pt,en"})");
        QTest::newRow("delete account") << call<void>([](Api& a) { return a.deleteAccount(); }) << QByteArray("DELETE")
                                        << QByteArray("/api/account") << true << QByteArray();
        QTest::newRow("coach start") << call<CoachTurn>([](Api& a) { return a.coachStart(u"pt"_s, u"cafe"_s, u"a2"_s); })
                                     << QByteArray("POST") << QByteArray("/api/coach") << true
                                     << QByteArray(R"({"course":"pt","scenario":"cafe","level":"a2","start":true,"ui":"pt"})");
        QTest::newRow("coach stop") << call<QString>([](Api& a) { return a.coachStop(); }) << QByteArray("POST")
                                    << QByteArray("/api/coach") << true << QByteArray(R"({"stop":true,"ui":"pt"})");
        QTest::newRow("add mine, optional keys only when given")
            << call<Api::MineAdded>([](Api& a) { return a.addMine({.term = u"o gato"_s, .trans = u"cat"_s, .exT = u"Vi um gato."_s}); })
            << QByteArray("POST") << QByteArray("/api/mine") << true
            << QByteArray(R"({"term":"o gato","trans":"cat","course":"pt","ex_t":"Vi um gato."})");
        QTest::newRow("read while linked") << call<ReadResult>([](Api& a) { return a.analyseText(u"Olá"_s); })
                                           << QByteArray("POST") << QByteArray("/api/read") << true
                                           << QByteArray(R"({"text":"Olá","ui":"pt"})");
        QTest::newRow("stats count days in the learner's zone")
            << call<QJsonObject>([](Api& a) { return a.fetchStatsJson(); }) << QByteArray("GET")
            << QByteArray("/api/stats?tz=Atlantic%2FMadeira") << true << QByteArray();
        QTest::newRow("news") << call<Bulletin>([](Api& a) { return a.fetchBulletin(u"b1"_s); }) << QByteArray("GET")
                              << QByteArray("/api/news?level=b1&ui=pt") << false << QByteArray();
        QTest::newRow("examples encode the trimmed query")
            << call<QList<ExamplePair>>([](Api& a) { return a.fetchExamples(u" pão & vinho "_s, u"pt-en"_s); })
            << QByteArray("GET") << QByteArray("/api/examples?q=p%C3%A3o%20%26%20vinho&pair=pt-en&limit=3") << false
            << QByteArray();
        QTest::newRow("two-letter search is sent")
            << call<QList<LexHit>>([](Api& a) { return a.searchLexicon(u" já "_s); }) << QByteArray("GET")
            << QByteArray("/api/search?q=j%C3%A1&course=pt") << false << QByteArray();
        QTest::newRow("lookup is not trimmed") << call<std::optional<DeckCard>>([](Api& a) { return a.lookupWord(u" a/b"_s); })
                                               << QByteArray("GET") << QByteArray("/api/lookup?q=%20a%2Fb") << false
                                               << QByteArray();
        QTest::newRow("wiki") << call<WikiPair>([](Api& a) { return a.fetchWiki(u"São Tomé"_s); }) << QByteArray("GET")
                              << QByteArray("/api/wiki/S%C3%A3o%20Tom%C3%A9") << false << QByteArray();
        QTest::newRow("entry") << call<std::optional<Entry>>([](Api& a) { return a.fetchEntry(u"casa"_s, u"ru"_s); })
                               << QByteArray("GET") << QByteArray("/api/entry/casa?ui=ru") << false << QByteArray();
        QTest::newRow("verb list") << call<QList<VerbRef>>([](Api& a) { return a.listVerbs(); }) << QByteArray("GET")
                                   << QByteArray("/api/conjugate?list") << false << QByteArray();
        QTest::newRow("photo") << call<Translation>([](Api& a) { return a.translatePhoto(QByteArray("\x89PNG"), u"auto->en"_s); })
                               << QByteArray("POST") << QByteArray("/api/vision") << false
                               << QByteArray(R"({"image":"iVBORw==","direction":"auto->en"})");
    }
    void requestsMatchTheCatalogue() {
        QFETCH(Call, op);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(bool, auth);
        QFETCH(QByteArray, body);
        Fixture f;
        f.server.setFallback(ScriptedReply::json(200, R"({"token":"t2"})"));
        QVERIFY(op(*f.api));
        QCOMPARE(f.server.requestCount(), 1);
        const RecordedRequest r = f.server.requests().first();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        QCOMPARE(r.header("x-device-token"), auth ? QByteArray("tok") : QByteArray());
        if (!body.isEmpty())
            QCOMPARE(bodyOf(r), QJsonDocument::fromJson(body).object());
    }

    void shortSearchesMakeNoRequest() {
        Fixture f;
        const auto hits = runTask(f.api->searchLexicon(u" a "_s));
        QVERIFY(hits.ok() && hits.value->isEmpty());
        const auto full = runTask(f.api->searchLexiconFull(u"x"_s, u"en"_s));
        QVERIFY(full.ok() && full.value->hits.isEmpty() && !full.value->form);
        QCOMPARE(f.server.requestCount(), 0);
    }

    void repliesAreReadTolerantly() {
        Fixture f;
        f.server.enqueue(ScriptedReply::json(200, R"({"cards":[{"id":"a","term":"casa"},7,{"term":"no id"},{"id":"b"}]})"));
        const auto deck = runTask(f.api->fetchDeck(u"pt"_s));
        QVERIFY(deck.ok());
        QCOMPARE(deck.value->size(), 2);

        f.server.enqueue(ScriptedReply::json(200, R"({"card":{"id":"a"},"isNew":"true"})"));
        const auto next = runTask(f.api->fetchNext(u"pt"_s));
        QVERIFY(next.value->card && !next.value->isNew); // only the JSON value true counts
        f.server.enqueue(ScriptedReply::json(200, R"({"card":{"term":"no id"},"isNew":true})"));
        const auto none = runTask(f.api->fetchNext(u"pt"_s));
        QVERIFY(!none.value->card && !none.value->isNew);

        f.server.enqueue(ScriptedReply::json(200, R"({"levels":{"a2":1}})"));
        QVERIFY(runTask(f.api->fetchLevels()).value->isEmpty());
        f.server.enqueue(ScriptedReply::json(200, R"({"levels":[{"key":"a2","upTo":500.7},{"key":""}]})"));
        const auto levels = runTask(f.api->fetchLevels());
        QCOMPARE(levels.value->size(), 1);
        QCOMPARE(levels.value->first().upTo, 500);

        f.server.enqueue(ScriptedReply::json(200, R"({"known":"12"})"));
        QCOMPARE(runTask(f.api->setStartLevel(u"a2"_s)).value, std::optional<int>(0));
        f.server.enqueue(ScriptedReply::json(200, R"({"added":1})"));
        QCOMPARE(runTask(f.api->learnCard(u"x"_s)).value, std::optional<bool>(false));
        f.server.enqueue(ScriptedReply::json(200, R"({"due":"  "})"));
        QCOMPARE(*runTask(f.api->postAnswer(u"x"_s, 1, u"app"_s)).value, std::nullopt);
    }

    void createDeviceWithoutTokenIs502() {
        Fixture f;
        f.server.enqueue(ScriptedReply::json(200, R"({"token":""})"));
        const auto error = runTask(f.api->createDevice({u"pt"_s})).errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 502);
        QCOMPARE(error->message, u"no token returned"_s);
    }

    void readingIsAnonymousWhenUnlinked() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TempStore store;
        Api api(ApiConfig{.baseUrl = server.baseUrl()}, *store.tokens);
        server.enqueue(ScriptedReply::json(200, "{}"));
        QVERIFY(runTask(api.analyseText(u"Olá"_s)).ok());
        QVERIFY(server.requests().first().header("x-device-token").isEmpty());
    }

    void conjugationKeepsArraysAndParticiple() {
        Fixture f;
        f.server.enqueue(ScriptedReply::json(
            200, R"({"conj":{"presente":["falo",null,"fala"],"participio":"falado","gerundio":"falando"},"gloss":"speak"})"));
        const auto conj = runTask(f.api->fetchConjugation(u" falar "_s));
        QVERIFY(conj.ok() && *conj.value);
        const Conjugation& c = **conj.value;
        QCOMPARE(c.verb, u" falar "_s); // no "verb" in the reply: the argument as passed
        QCOMPARE(c.gloss, u"speak"_s);
        QCOMPARE(c.tenses.size(), 1);
        QCOMPARE(c.tenses.first().first, u"presente"_s);
        QCOMPARE(c.tenses.first().second, (QStringList{u"falo"_s, u""_s, u"fala"_s}));
        QCOMPARE(c.participio, u"falado"_s);
        QCOMPARE(f.server.requests().first().path, QByteArray("/api/conjugate?v=falar"));

        f.server.enqueue(ScriptedReply::json(200, R"({"conj":[]})"));
        QCOMPARE(*runTask(f.api->fetchConjugation(u"x"_s)).value, std::nullopt);
    }

    void lookupReplacesTheArticlesConjugation() {
        Fixture f;
        f.server.enqueue(ScriptedReply::json(
            200, R"({"card":{"id":"v1","entry":{"grammar":"verb","conj":{"presente":["old"]}}},"conj":{"presente":["new"]}})"));
        const auto withEntry = runTask(f.api->lookupWord(u"falar"_s));
        QVERIFY(withEntry.ok() && *withEntry.value && (*withEntry.value)->entry);
        QCOMPARE((*withEntry.value)->entry->conjugation.first().second, QStringList{u"new"_s});
        QCOMPARE((*withEntry.value)->entry->grammar, std::optional<QString>(u"verb"_s));

        // A card without an article ignores the reply's conjugation.
        f.server.enqueue(ScriptedReply::json(200, R"({"card":{"id":"v2"},"conj":{"presente":["x"]}})"));
        const auto bare = runTask(f.api->lookupWord(u"x"_s));
        QVERIFY(bare.ok() && *bare.value && !(*bare.value)->entry);

        f.server.enqueue(ScriptedReply::json(200, R"({"card":"nope"})"));
        QCOMPARE(*runTask(f.api->lookupWord(u"x"_s)).value, std::nullopt);
    }

    void searchReadsTheRecognisedForm() {
        Fixture f;
        f.server.enqueue(ScriptedReply::json(200, R"({"words":[{"term":"ir"},{"term":""}],"from_form":{"word":"ir"}})"));
        const auto result = runTask(f.api->searchLexiconFull(u" fui "_s, u"pt"_s));
        QVERIFY(result.ok());
        QCOMPARE(result.value->hits.size(), 1);
        QVERIFY(result.value->form);
        QCOMPARE(result.value->form->form, u"fui"_s);
        QCOMPARE(result.value->form->word, u"ir"_s);
        QCOMPARE(result.value->form->kind, u"form"_s);

        f.server.enqueue(ScriptedReply::json(200, R"({"words":[],"from_form":{"form":"x"}})"));
        QVERIFY(!runTask(f.api->searchLexiconFull(u"xx"_s, u"pt"_s)).value->form);
    }
};

QTEST_GUILESS_MAIN(EndpointsTest)
#include "test_endpoints.moc"
