// The coach on the real service: scenes played through HTTP to their end with corrections and
// glosses, the recap, the refusals and the allowance, a conversation that outlives its process
// and moves between processes, English corrected in British spelling, and the turns counted as
// answers in the statistics.

#include "lang/pack/gzip.h"
#include "support/service_call.h"
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

constexpr int kQuota = 12;

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray contentFile(const QString& relative) {
    QFile f(QStringLiteral(LINGROVE_CONTENT_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scene as its authors wrote it, so the test follows edits of the lines.
QJsonObject scene(const QString& course, const QString& key) {
    return QJsonDocument::fromJson(contentFile("coach/" + course + "/" + key + ".json")).object();
}

// The value at a path of keys and indexes, "turns/greet/hints/0/say".
QJsonValue at(QJsonValue value, const QString& path) {
    for (const QString& step : path.split('/')) {
        bool index = false;
        const int i = step.toInt(&index);
        value = index ? value.toArray().at(i) : value.toObject().value(step);
    }
    return value;
}

QString line(const QJsonValue& value, const QString& path) {
    return at(value, path).toString();
}

// A few words with Russian senses, for the word-by-word gloss.
void writePacks(const QString& dir) {
    const QJsonArray pt{
        QJsonObject{{"t", "querer"}, {"p", "verb"}, {"r", 50}, {"e", "want"}, {"ru", "хотеть"}},
        QJsonObject{{"t", "um"}, {"p", "article"}, {"r", 2}, {"e", "a"}, {"ru", "один"}},
        QJsonObject{{"t", "café"}, {"p", "noun"}, {"r", 300}, {"e", "coffee"}, {"ru", "кофе"}},
        QJsonObject{{"t", "favor"}, {"p", "noun"}, {"r", 400}, {"e", "favour"}, {"ru", "одолжение"}},
    };
    const QJsonArray en{QJsonObject{{"t", "house"}, {"r", 200}, {"pt", "casa"}, {"ru", "дом"}}};
    writeFile(dir + "/pt.json.gz", gzip(QJsonDocument(pt).toJson(QJsonDocument::Compact)));
    writeFile(dir + "/en.json.gz", gzip(QJsonDocument(en).toJson(QJsonDocument::Compact)));
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject say(const QString& course, const QString& key, const QString& message, const QString& ui = "en",
                const QString& level = "slow") {
    return {{"course", course}, {"scenario", key}, {"level", level}, {"ui", ui}, {"message", message}};
}

QJsonObject open(const QString& course, const QString& key, const QString& ui = "en", const QString& level = "slow") {
    return {{"course", course}, {"scenario", key}, {"level", level}, {"ui", ui}, {"start", true}};
}

QJsonObject stop(const QString& ui = "en") {
    return {{"stop", true}, {"ui", ui}};
}

} // namespace

class ServiceCoachTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    QTemporaryDir m_packs;
    std::unique_ptr<ServiceProcess> m_service;

    QStringList serviceArgs() const {
        return {"--content", m_content.path(), "--packs", m_packs.path(), "--warm", "--quota", QString::number(kQuota)};
    }
    static ServiceReply post(const ServiceProcess& service, const QByteArray& token, const QJsonObject& body) {
        return callService(service.baseUrl(), "POST", "/api/coach", token, json(body), 60000);
    }
    ServiceReply post(const QByteArray& token, const QJsonObject& body) const { return post(*m_service, token, body); }
    QByteArray link() const {
        return callService(m_service->baseUrl(), "POST", "/api/device", {}, json({{"courses", "pt,en"}}))
            .json.value("token")
            .toString()
            .toUtf8();
    }

  private slots:
    void initTestCase() {
        QVERIFY(m_content.isValid() && m_packs.isValid());
        writeFile(m_content.path() + "/translate/br_diff.json", contentFile("translate/br_diff.json"));
        writeFile(m_content.path() + "/translate/learner_errors.json", contentFile("translate/learner_errors.json"));
        for (const QString& course : {QStringLiteral("pt"), QStringLiteral("en")}) {
            const QDir from(QStringLiteral(LINGROVE_CONTENT_DIR "/coach/") + course);
            for (const QString& name : from.entryList({"*.json"}, QDir::Files))
                writeFile(m_content.path() + "/coach/" + course + "/" + name,
                          contentFile("coach/" + course + "/" + name));
        }
        writePacks(m_packs.path());
        m_service = std::make_unique<ServiceProcess>(serviceArgs());
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // The picker's list: every scene of the course with its title in the interface language and
    // the opening line people hear at the normal pace.
    void scenarios() {
        const QByteArray token = link();
        const ServiceReply pt =
            callService(m_service->baseUrl(), "GET", "/api/coach/scenarios?course=pt&ui=ru", token);
        QCOMPARE(pt.status, 200);
        const QJsonArray list = pt.json["scenarios"].toArray();
        QVERIFY(list.size() >= 12);
        const QJsonObject cafe = scene("pt", "cafe");
        bool found = false;
        for (const QJsonValue& v : list) {
            if (v["key"].toString() != "cafe") continue;
            found = true;
            QCOMPARE(v["label"].toString(), line(cafe, "label/ru"));
            QCOMPARE(v["open"].toString(), line(cafe, "turns/greet/coach/normal"));
        }
        QVERIFY(found);
        // Listed in the alphabetical order of the titles the learner reads.
        QCollator russian{QLocale(QStringLiteral("ru"))};
        for (qsizetype i = 1; i < list.size(); ++i)
            QVERIFY2(russian.compare(list[i - 1]["label"].toString(), list[i]["label"].toString()) <= 0,
                     qPrintable(list[i]["label"].toString()));
        // An interface language the coach does not speak reads English; the English course has its own.
        const ServiceReply en =
            callService(m_service->baseUrl(), "GET", "/api/coach/scenarios?course=en&ui=de", token);
        QCOMPARE(en.status, 200);
        QVERIFY(en.json["scenarios"].toArray().size() >= 4);
        for (const QJsonValue& v : en.json["scenarios"].toArray()) {
            const QJsonObject s = scene("en", v["key"].toString());
            QCOMPARE(v["label"].toString(), line(s, "label/en"));
        }
    }

    // The café to its end: a repair when the answer does not fit, a misspelt order corrected and
    // explained, the learner's words glossed, hints until the done turn, then the recap.
    void playsSceneToDone() {
        const QByteArray token = link();
        QCOMPARE(post(token, stop()).json, QJsonObject({{"recap", ""}}));

        const QJsonObject cafe = scene("pt", "cafe");
        const ServiceReply started = post(token, open("pt", "cafe"));
        QCOMPARE(started.status, 200);
        QCOMPARE(started.json["reply"].toString(), line(cafe, "turns/greet/coach/slow"));
        QCOMPARE(started.json["gloss"].toString(), line(cafe, "turns/greet/gloss/en/slow"));
        QCOMPARE(started.json["done"].toBool(), false);
        const QJsonArray hints = started.json["hints"].toArray();
        QVERIFY(!hints.isEmpty());
        QCOMPARE(line(hints, "0/pt"), line(cafe, "turns/greet/hints/0/say"));
        QCOMPARE(line(hints, "0/en"), line(cafe, "turns/greet/hints/0/en"));

        // Nothing the waiter asked for: the repair line, and the scene stays where it was.
        const ServiceReply off = post(token, say("pt", "cafe", "Está muito sol hoje."));
        QCOMPARE(off.status, 200);
        QCOMPARE(off.json["reply"].toString(), line(cafe, "turns/greet/repair/slow"));
        QCOMPARE(off.json["gloss"].toString(), line(cafe, "turns/greet/repair/gloss/en"));
        QCOMPARE(off.json["you_fixed"].toString(), QString("Está muito sol hoje."));
        QCOMPARE(off.json["note"].toString(), QString());

        const ServiceReply drink = post(token, say("pt", "cafe", "Queria um cafe, por favor."));
        QCOMPARE(drink.status, 200);
        QCOMPARE(drink.json["reply"].toString(), line(cafe, "turns/food/coach/slow"));
        QCOMPARE(drink.json["you_fixed"].toString(), QString("Queria um café, por favor."));
        // The translator's corrections, explained as the translator explains them.
        const ServiceReply translated =
            callService(m_service->baseUrl(), "POST", "/api/translate", {},
                        json({{"text", "Queria um cafe, por favor."}, {"direction", "pt->en"}, {"ui", "en"}}), 60000);
        QCOMPARE(translated.status, 200);
        QCOMPARE(drink.json["note"].toString(), line(translated.json, "corrections/0/why"));
        QVERIFY(!drink.json["note"].toString().isEmpty());
        QVERIFY2(drink.json["you_gloss"].toString().contains("coffee", Qt::CaseInsensitive),
                 qPrintable(drink.json["you_gloss"].toString()));
        QVERIFY(!drink.json["hints"].toArray().isEmpty());

        // "Quero" over a counter: nothing to fix, but something more natural to say.
        const ServiceReply food = post(token, say("pt", "cafe", "Quero um pastel de nata."));
        QCOMPARE(food.json["reply"].toString(), line(cafe, "turns/pay/coach/slow"));
        QCOMPARE(food.json["you_fixed"].toString(), QString("Quero um pastel de nata."));
        QVERIFY2(food.json["note"].toString().contains("queria"), qPrintable(food.json["note"].toString()));

        const ServiceReply paid = post(token, say("pt", "cafe", "Com cartão, por favor."));
        QCOMPARE(paid.json["reply"].toString(), line(cafe, "turns/bye_card/coach/slow"));
        QCOMPARE(paid.json["done"].toBool(), true);
        QCOMPARE(paid.json["hints"].toArray().size(), 0);

        const ServiceReply recap = post(token, stop());
        QCOMPARE(recap.status, 200);
        const QStringList lines = recap.json["recap"].toString().split('\n');
        QVERIFY2(lines.contains("Goal: " + line(cafe, "goal/en")), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("You reached the goal."));
        QVERIFY(lines.contains("• " + line(cafe, "turns/greet/expect/0/achieved/en")));
        QVERIFY(lines.contains(QString("• cafe → café")));
        const QJsonObject word = at(cafe, "words/0").toObject();
        QVERIFY(lines.contains("• " + line(word, "term") + " — " + line(word, "en")));
        // The scene is closed by its recap.
        QCOMPARE(post(token, stop()).json["recap"].toString(), QString());
    }

    // The same turn read by a Russian interface: the coach's gloss and the recap in Russian, the
    // learner's words word by word from the dictionary (there is no machine translation to Russian).
    void russianInterface() {
        const QByteArray token = link();
        const QJsonObject cafe = scene("pt", "cafe");
        const ServiceReply drink = post(token, say("pt", "cafe", "Queria um café, por favor.", "ru", "street"));
        QCOMPARE(drink.status, 200);
        QCOMPARE(drink.json["reply"].toString(), line(cafe, "turns/food/coach/street"));
        QCOMPARE(drink.json["gloss"].toString(), line(cafe, "turns/food/gloss/ru/street"));
        QVERIFY2(drink.json["you_gloss"].toString().contains(QString("кофе")),
                 qPrintable(drink.json["you_gloss"].toString()));
        QCOMPARE(at(drink.json, "hints/0/en").toString(), line(cafe, "turns/food/hints/0/ru"));
        const QString recap = post(token, stop("ru")).json["recap"].toString();
        QVERIFY2(recap.contains("Цель: " + line(cafe, "goal/ru")), qPrintable(recap));
        QVERIFY(recap.contains(line(cafe, "turns/greet/expect/0/achieved/ru")));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray ok = json(say("pt", "cafe", "Um café."));
        QTest::newRow("conversation without a token") << QByteArray("POST") << QByteArray("/api/coach") << false << ok << 401;
        QTest::newRow("list without a token")
            << QByteArray("GET") << QByteArray("/api/coach/scenarios?course=pt") << false << QByteArray() << 401;
        QTest::newRow("list of an unknown course")
            << QByteArray("GET") << QByteArray("/api/coach/scenarios?course=fr") << true << QByteArray() << 400;
        QTest::newRow("list without a course")
            << QByteArray("GET") << QByteArray("/api/coach/scenarios") << true << QByteArray() << 400;
        QTest::newRow("body not an object") << QByteArray("POST") << QByteArray("/api/coach") << true
                                            << QByteArray("[1, 2]") << 400;
        QTest::newRow("unknown course") << QByteArray("POST") << QByteArray("/api/coach") << true
                                        << json(say("fr", "cafe", "Um café.")) << 400;
        QTest::newRow("unknown scenario") << QByteArray("POST") << QByteArray("/api/coach") << true
                                          << json(say("pt", "nowhere", "Um café.")) << 400;
        QTest::newRow("scenario of the other course") << QByteArray("POST") << QByteArray("/api/coach") << true
                                                      << json(say("en", "cafe", "A coffee.")) << 400;
        QTest::newRow("blank message") << QByteArray("POST") << QByteArray("/api/coach") << true
                                       << json(say("pt", "cafe", " \n ")) << 400;
        QTest::newRow("neither start, message nor stop")
            << QByteArray("POST") << QByteArray("/api/coach") << true
            << json({{"course", "pt"}, {"scenario", "cafe"}}) << 400;
        QTest::newRow("message over 1,000 characters") << QByteArray("POST") << QByteArray("/api/coach") << true
                                                       << json(say("pt", "cafe", QString(1001, 'a'))) << 413;
        QTest::newRow("1,000 characters are taken") << QByteArray("POST") << QByteArray("/api/coach") << true
                                                    << json(say("pt", "cafe", QString(1000, 'a'))) << 200;
    }

    void refusals() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(bool, linked);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const ServiceReply reply =
            callService(m_service->baseUrl(), method, path, linked ? link() : QByteArray(), body, 60000);
        QCOMPARE(reply.status, status);
        if (status != 200) QVERIFY(!reply.json["error"].toString().isEmpty());
    }

    // The day's allowance counts the scenes opened and the messages; the recap is never refused.
    void quota() {
        const QByteArray token = link();
        for (int i = 0; i < kQuota; ++i) QCOMPARE(post(token, open("pt", "padaria")).status, 200);
        const ServiceReply spent = post(token, say("pt", "padaria", "Queria pão."));
        QCOMPARE(spent.status, 429);
        QCOMPARE(spent.json["error"].toString(), QString("quota"));
        QCOMPARE(post(token, open("pt", "cafe")).status, 429);
        const ServiceReply recap = post(token, stop());
        QCOMPARE(recap.status, 200);
        QVERIFY(recap.json["recap"].toString().contains(line(scene("pt", "padaria"), "goal/en")));
        // Another device has its own allowance.
        QCOMPARE(post(link(), open("pt", "cafe")).status, 200);
    }

    // The conversation is the database's: a second process on the same database takes the next
    // turn, and after both stop a new one goes on from there. A message for another scene starts
    // that scene at its first turn.
    void conversationLivesInDatabase() {
        const QByteArray token = link();
        const QJsonObject cafe = scene("pt", "cafe");
        QCOMPARE(post(token, say("pt", "cafe", "Uma bica, se faz favor.")).json["reply"].toString(),
                 line(cafe, "turns/food/coach/slow"));

        {
            ServiceProcess second(serviceArgs() << "--db" << m_service->databaseSpec());
            QVERIFY2(second.start(), qPrintable(second.error()));
            // A pace sent mid-scene waits for the next scene.
            const ServiceReply food = post(second, token, say("pt", "cafe", "Não, obrigado.", "en", "street"));
            QCOMPARE(food.json["reply"].toString(), line(cafe, "turns/pay/coach/slow"));
        }
        m_service->stop();
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));

        const ServiceReply paid = post(token, say("pt", "cafe", "Pago em dinheiro."));
        QCOMPARE(paid.status, 200);
        QCOMPARE(paid.json["reply"].toString(), line(cafe, "turns/bye_cash/coach/slow"));
        QCOMPARE(paid.json["done"].toBool(), true);
        const QString recap = post(token, stop()).json["recap"].toString();
        // The drink, no food, cash: the first intent of the greeting, the second of the others.
        const QList<QPair<QString, int>> taken{{"greet", 0}, {"food", 1}, {"pay", 1}};
        for (const auto& [step, intent] : taken)
            QVERIFY2(recap.contains(line(cafe, QString("turns/%1/expect/%2/achieved/en").arg(step).arg(intent))),
                     qPrintable(recap));

        // Another scene named while the café is open: the bakery opens and takes the message.
        QCOMPARE(post(token, open("pt", "cafe")).status, 200);
        const QJsonObject padaria = scene("pt", "padaria");
        const ServiceReply bread = post(token, say("pt", "padaria", "Uma broa, se faz favor."));
        QCOMPARE(bread.json["reply"].toString(), line(padaria, "turns/extra/coach/slow"));
        QVERIFY(post(token, stop()).json["recap"].toString().contains(line(padaria, "goal/en")));
    }

    // Turns of one device sent at once to two processes on one database: every one is answered,
    // stored once as an answer, and its correction kept for the recap (no lock between the
    // processes, no turn lost to the other process's writes).
    void simultaneousTurnsAcrossProcesses() {
        const QByteArray token = link();
        ServiceProcess second(serviceArgs() << "--db" << m_service->databaseSpec());
        QVERIFY2(second.start(), qPrintable(second.error()));
        QCOMPARE(post(token, open("pt", "cafe")).status, 200);
        const QStringList messages{"tambem", "amanha", "irmao", "pao", "nao", "voce", "cafe", "mae"};
        QNetworkAccessManager nam;
        QList<QNetworkReply*> replies;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QNetworkRequest request(QUrl((i % 2 ? second.baseUrl() : m_service->baseUrl()) + "/api/coach"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            request.setRawHeader("x-device-token", token);
            replies.append(nam.post(request, json(say("pt", "cafe", messages[i]))));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }),
                                 60000);
        QStringList fixes;
        for (qsizetype i = 0; i < replies.size(); ++i) {
            QCOMPARE(replies[i]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            const QString fixed = QJsonDocument::fromJson(replies[i]->readAll())["you_fixed"].toString();
            if (fixed != messages[i]) fixes.append("• " + messages[i] + " → " + fixed);
        }
        QVERIFY2(fixes.size() >= 6, qPrintable(fixes.join(", ")));
        const ServiceReply stats = callService(m_service->baseUrl(), "GET", "/api/stats", token);
        QCOMPARE(at(stats.json, "totals/answers").toInt(), int(messages.size()));
        const QStringList recap = post(token, stop()).json["recap"].toString().split('\n');
        for (const QString& fix : fixes) QVERIFY2(recap.contains(fix), qPrintable(fix));
    }

    // The English course is corrected in British English: a slip is fixed, British spellings and
    // names stand.
    void englishInBritishSpelling() {
        const QByteArray token = link();
        const QJsonObject standup = scene("en", "standup");
        QCOMPARE(post(token, open("en", "standup", "pt")).status, 200);
        const ServiceReply yesterday =
            post(token, say("en", "standup", "Yesterday I finished the colour settings and recieved feedback.", "pt"));
        QCOMPARE(yesterday.status, 200);
        QCOMPARE(yesterday.json["you_fixed"].toString(),
                 QString("Yesterday I finished the colour settings and received feedback."));
        QCOMPARE(yesterday.json["note"].toString(), QString("Ortografia"));
        QCOMPARE(yesterday.json["reply"].toString(), line(standup, "turns/today/coach/slow"));
        QCOMPARE(yesterday.json["gloss"].toString(), line(standup, "turns/today/gloss/pt/slow"));
        QVERIFY2(!yesterday.json["you_gloss"].toString().isEmpty(), "English is machine-translated to Portuguese");
        // A name the dictionary does not know is left as written.
        const ServiceReply today = post(token, say("en", "standup", "Today I'll organise the tests with Marek.", "pt"));
        QCOMPARE(today.json["you_fixed"].toString(), QString("Today I'll organise the tests with Marek."));
        QCOMPARE(today.json["note"].toString(), QString());
        // A contraction typed without its apostrophe gets it back, not a word one letter away.
        const ServiceReply contracted = post(token, say("en", "standup", "The build dont start and im stuck.", "pt"));
        QCOMPARE(contracted.json["you_fixed"].toString(), QString("The build don't start and I'm stuck."));
        QVERIFY(post(token, stop("pt")).json["recap"].toString().contains(QString("recieved → received")));
    }

    // Each learner turn is an answer of "app_talk": a fitting answer remembered, a repair not, and
    // the Portuguese ones count towards production.
    void turnsCountAsProduction() {
        const QByteArray token = link();
        for (const char* message : {"Um café.", "Está frio.", "Um pastel de nata.", "Com cartão.", "Obrigado."})
            QCOMPARE(post(token, say("pt", "cafe", message)).status, 200);
        const ServiceReply stats = callService(m_service->baseUrl(), "GET", "/api/stats", token);
        QCOMPARE(stats.status, 200);
        QJsonObject talk;
        for (const QJsonValue& v : stats.json["by_exercise"].toArray())
            if (v["exercise"].toString() == "app_talk") talk = v.toObject();
        // The message after the done turn changes nothing and is no answer.
        QCOMPARE(talk["n"].toInt(), 4);
        QCOMPARE(talk["pct"].toInt(), 75);
        QCOMPARE(at(stats.json, "ciple/production").toInt(-1), -1); // four answers leave the side unmeasured
        QCOMPARE(post(token, say("pt", "padaria", "Queria pão.")).status, 200);
        const ServiceReply more = callService(m_service->baseUrl(), "GET", "/api/stats", token);
        QCOMPARE(at(more.json, "ciple/production").toInt(-1), 80);
        QCOMPARE(more.json["retention_30d"].isNull(), true);
        QCOMPARE(at(more.json, "totals/answers").toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(ServiceCoachTest)
#include "test_service_coach.moc"
