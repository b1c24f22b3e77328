// The reader on the real service: which tokens of a text are words to learn and under which
// lemma, where the learner stands with each as they study it, keeping a text's new words as own
// cards, and the refusals.

#include "db/database.h"
#include "support/service_call.h"
#include "support/service_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg::test;

namespace {

// A small deck of its own: a card with an article in its term and a recording, a verb, a
// pronominal verb.
void writeDeck(const QString& root) {
    // The three cards share the unit "animais". "o gato" has an article in its term and a
    // recording, "falar" is a plain verb, and "lembrar-se" is pronominal; the read tests find each
    // of them from different surfaces.
    const QJsonArray cards{
        QJsonObject{{"id", "r-gato"},
                    {"course", "pt"},
                    {"term", "o gato"},
                    {"trans", "cat"},
                    {"audio", "r-gato.mp3"},
                    {"unit", "animais"},
                    {"freq", 900},
                    {"tags", QJsonArray{}}},
        QJsonObject{{"id", "r-falar"},
                    {"course", "pt"},
                    {"term", "falar"},
                    {"trans", "to speak"},
                    {"unit", "animais"},
                    {"freq", 100},
                    {"tags", QJsonArray{}}},
        QJsonObject{{"id", "r-lembrar"},
                    {"course", "pt"},
                    {"term", "lembrar-se"},
                    {"trans", "to remember"},
                    {"unit", "animais"},
                    {"freq", 300},
                    {"tags", QJsonArray{}}},
    };
    // The deck is read from deck/<course>/<unit>.json under the content directory.
    QDir().mkpath(root + "/deck/pt");
    QFile f(root + "/deck/pt/animais.json");
    // A failed open returns from this helper and records the failure, and initTestCase carries on
    // without a deck file.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The QFile destructor closes the file, so the deck is on disk before the service starts.
    f.write(QJsonDocument(cards).toJson());
}

QByteArray body(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The words of an answer by surface (the last of a repeated surface, as the page looks them up).
QHash<QString, QJsonObject> bySurface(const ServiceReply& reply) {
    // A later insert replaces an earlier one, so for a repeated surface the last entry is kept.
    QHash<QString, QJsonObject> out;
    for (const QJsonValue& v : reply.json.value("words").toArray())
        out.insert(v["surface"].toString(), v.toObject());
    return out;
}

} // namespace

class ServiceReadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    // The service is held by pointer because it can only start in initTestCase, after the deck has
    // been written.
    std::unique_ptr<ServiceProcess> m_service;

    ServiceReply post(const QString& path, const QJsonObject& json, const QByteArray& token = {}) {
        return callService(m_service->baseUrl(), "POST", path.toUtf8(), token, body(json));
    }
    QByteArray link() {
        // The call creates a device for course pt and returns its token; the token is empty if the
        // call is refused.
        return post("/api/device", {{"courses", "pt"}}).json.value("token").toString().toUtf8();
    }
    QString status(const QByteArray& token, const QString& text, const QString& surface) {
        // The result is an empty string when the surface is not among the words of the answer.
        return bySurface(post("/api/read", {{"text", text}}, token))
            .value(surface)
            .value("status")
            .toString();
    }

  private slots:
    void initTestCase() {
        QVERIFY(m_content.isValid());
        writeDeck(m_content.path());
        m_service = std::make_unique<ServiceProcess>(QStringList{"--content", m_content.path(), "--warm"});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // Which tokens are words, with the surface the page looks them up by and their lemma; an
    // empty lemma means the token is left out.
    void tokens_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("lemma");
        // An empty lemma means the surface must be absent from the words of the answer.
        QTest::newRow("name with its comma") << "Vivo no Funchal, perto do mar."
                                             << "funchal"
                                             << "";
        QTest::newRow("name that is also a noun") << "Moro na Madeira há anos."
                                                  << "madeira"
                                                  << "";
        QTest::newRow("name at a sentence start") << "Funchal é bonito."
                                                  << "funchal"
                                                  << "";
        QTest::newRow("name run at a sentence start") << "Loja do Cidadão abre cedo."
                                                      << "loja"
                                                      << "";
        // Unlike "Loja do Cidadão", a capital at a sentence start that is not part of a name run
        // is still a word.
        QTest::newRow("a word at a sentence start") << "Loja nova abre cedo."
                                                    << "loja"
                                                    << "loja";
        QTest::newRow("noun at a sentence start") << "Madeira é o que se usa."
                                                  << "madeira"
                                                  << "madeira";
        QTest::newRow("comma kept off the word") << "Comprei pão, leite e fruta."
                                                 << "pão"
                                                 << "pão";
        QTest::newRow("clitic joined back") << "Dá-me o livro."
                                            << "dá-me"
                                            << "dar";
        QTest::newRow("clitics after a new spelling") << "Deem-lhe o livro."
                                                      << "deem-lhe"
                                                      << "dar";
        QTest::newRow("reflexive infinitive") << "Tenho de lembrar-me disso."
                                              << "lembrar-me"
                                              << "lembrar";
        QTest::newRow("mesoclisis") << "Fá-lo-ia amanhã."
                                    << "fá-lo-ia"
                                    << "fazer";
        QTest::newRow("elided preposition") << "Um copo d'água fresca."
                                            << "d'água"
                                            << "água";
        QTest::newRow("compound") << "Esqueci o guarda-chuva."
                                  << "guarda-chuva"
                                  << "guarda-chuva";
        QTest::newRow("new spelling, capital at the start") << "Deem tempo ao tempo."
                                                            << "deem"
                                                            << "dar";
        QTest::newRow("new spelling of a verb") << "Eles veem o mar."
                                                << "veem"
                                                << "ver";
        QTest::newRow("old spelling respelled") << "Um óptimo dia."
                                                << "óptimo"
                                                << "ótimo";
        QTest::newRow("contraction") << "A casa do lado."
                                     << "do"
                                     << "";
        QTest::newRow("article") << "A casa do lado."
                                 << "a"
                                 << "";
        QTest::newRow("preposition sooner than a verb") << "Fomos pela estrada."
                                                        << "pela"
                                                        << "";
        // An empty surface means only the check that no word has an empty surface applies, so the
        // digit gives no entry.
        QTest::newRow("digits") << "Tenho 3 gatos."
                                << ""
                                << "";
        QTest::newRow("roman numeral") << "No século XIV."
                                       << "xiv"
                                       << "";
        QTest::newRow("written-out number") << "Tenho três gatos."
                                            << "três"
                                            << "três";
        QTest::newRow("plural noun") << "Tenho três gatos."
                                     << "gatos"
                                     << "gato";
        QTest::newRow("a stray letter") << "Os canos da r"
                                        << "r"
                                        << "";
        QTest::newRow("a one-letter verb") << "A casa é azul."
                                           << "é"
                                           << "ser";
        QTest::newRow("foreign word") << "Foi um weekend longo."
                                      << "weekend"
                                      << "";
        QTest::newRow("foreign sentence") << "Ela disse: the weather is nice."
                                          << "weather"
                                          << "";
    }
    void tokens() {
        QFETCH(QString, text);
        QFETCH(QString, surface);
        QFETCH(QString, lemma);
        // No token is sent, because reading works without a linked device.
        const ServiceReply r = post("/api/read", {{"text", text}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value("text").toString(), text);
        const QHash<QString, QJsonObject> words = bySurface(r);
        // When the surface is present even though it should not be, its lemma is printed as the
        // failure message.
        if (lemma.isEmpty()) {
            QVERIFY2(!words.contains(surface), qPrintable(words.value(surface).value("lemma").toString()));
            for (const QString& s : words.keys())
                QVERIFY2(!s.isEmpty(), "a word without a surface");
        } else {
            // With no token every word is new to the learner, so the status must be "new".
            QVERIFY2(words.contains(surface), qPrintable(QStringList(words.keys()).join(" ")));
            QCOMPARE(words[surface].value("lemma").toString(), lemma);
            QCOMPARE(words[surface].value("status").toString(), QString("new"));
        }
    }

    // The text is given back exactly, one entry per word token (repeats too), counts of distinct
    // lemmas, glosses in the asked language.
    void answerShape() {
        // Spaces, a newline and a tab sit around and between the words, so the echoed text must
        // come back exactly.
        const QString text = "  O gato   fala.\n\tOs gatos falam  ";
        const ServiceReply r = post("/api/read", {{"text", text}, {"ui", "ru"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value("text").toString(), text);
        QStringList surfaces;
        for (const QJsonValue& v : r.json.value("words").toArray())
            surfaces << v["surface"].toString();
        // The articles "O" and "Os" are left out, and each token gets its own entry, including
        // repeats of a lemma.
        QCOMPARE(surfaces, (QStringList{"gato", "fala", "gatos", "falam"}));
        // Counts are of distinct lemmas: gato and falar make 2 new, even though there are four
        // entries.
        QCOMPARE(r.json.value("counts").toObject(), (QJsonObject{{"new", 2}, {"in_deck", 0}, {"known", 0}}));
        const QJsonObject gato = r.json.value("words").toArray().at(0).toObject();
        // The recording belongs to the card "o gato", which is reached through the article in its
        // term.
        QCOMPARE(gato.value("audio").toString(), QString("r-gato.mp3")); // "o gato" has a recording
        QCOMPARE(gato.value("pos").toString(), QString("noun"));
        QVERIFY2(gato.value("gloss").toString().contains(QStringLiteral("кот")),
                 qPrintable(gato.value("gloss").toString()));
        QVERIFY(!r.json.value("words").toArray().at(1).toObject().contains("audio")); // "falar" has none
        // pt is not a gloss language, so the gloss falls back to English.
        const QString en = bySurface(post("/api/read", {{"text", text}, {"ui", "pt"}}))
                               .value("gato")
                               .value("gloss")
                               .toString();
        QVERIFY2(en.contains("cat"), qPrintable(en));
    }

    // new → in_deck once the card is booked and answered → known once its schedule is learned;
    // the deck card is found through its article, a pronominal verb under its verb.
    void statusesFollowStudy() {
        // A fresh account, so no earlier test's study leaks into this one.
        const QByteArray token = link();
        QVERIFY(!token.isEmpty());
        const QString text = "O gato fala. Os gatos lembram-se.";
        QCOMPARE(status(token, text, "gatos"), QString("new"));
        // The first booking of a card reports added as true.
        QCOMPARE(post("/api/deck/learn", {{"id", "r-gato"}}, token).json.value("added"), QJsonValue(true));
        QCOMPARE(post("/api/deck/learn", {{"id", "r-lembrar"}}, token).status, 200);
        // The booked cards make both the plural "gatos" and the pronominal "lembram-se" in_deck.
        QCOMPARE(status(token, text, "gatos"), QString("in_deck"));
        QCOMPARE(status(token, text, "lembram-se"), QString("in_deck"));
        // Answering a card once still leaves it in_deck; only a learned schedule makes it known.
        QCOMPARE(
            post("/api/answer", {{"card_id", "r-gato"}, {"grade", 3}, {"exercise", "app_term_trans"}}, token)
                .status,
            200);
        QCOMPARE(status(token, text, "gato"), QString("in_deck"));
        QCOMPARE(status(token, text, "fala"), QString("new"));

        // Weeks of good answers, as the scheduler would leave them.
        {
            // The schedule is set directly so the card reads as learned without weeks of answers.
            // A row count of 1 shows that the booking and the answer created the schedule row.
            QString error;
            auto db = lg::service::Database::open(m_service->databaseSpec(), &error);
            QVERIFY2(db, qPrintable(error));
            const auto updated =
                db->exec("UPDATE schedule SET reps = 6, stability = 40 WHERE card_id = 'r-gato'");
            QCOMPARE(updated.rowsAffected(), 1);
        }
        const ServiceReply r = post("/api/read", {{"text", text}}, token);
        const auto words = bySurface(r);
        QCOMPARE(words["gato"].value("status").toString(), QString("known"));
        QCOMPARE(words["gatos"].value("status").toString(), QString("known"));
        // gato is now known, lembrar-se is booked but unlearned, and falar is unbooked, so each
        // count is 1.
        QCOMPARE(r.json.value("counts").toObject(), (QJsonObject{{"new", 1}, {"in_deck", 1}, {"known", 1}}));
        // Another account, and no token at all, see their own state.
        QCOMPARE(status(link(), text, "gato"), QString("new"));
        QCOMPARE(status({}, text, "gato"), QString("new"));
    }

    // Every new word with a meaning becomes an own card with its sentence, once; a word the deck
    // teaches is booked from the deck instead.
    void collectAddsOnce() {
        const QByteArray token = link();
        const QString text =
            "O gato dorme.  Uma palavra   rara,\nsem pressa! Alvíssaras para todos. Ela fala.";
        // gato is booked first, so collecting must not make an own card of it.
        QCOMPARE(post("/api/deck/learn", {{"id", "r-gato"}}, token).status, 200);
        const ServiceReply first = post("/api/read/collect", {{"text", text}}, token);
        QCOMPARE(first.status, 200);
        // The default of -1 makes a missing "added" fail the check instead of reading as 0.
        const int added = first.json.value("added").toInt(-1);
        QVERIFY2(added >= 4, qPrintable(QString::number(added))); // dormir, palavra, raro, pressa…
        // A second collect of the same text adds nothing.
        QCOMPARE(post("/api/read/collect", {{"text", text}}, token).json.value("added").toInt(-1), 0);

        const ServiceReply mine = callService(m_service->baseUrl(), "GET", "/api/mine?course=pt", token);
        QHash<QString, QJsonObject> cards;
        for (const QJsonValue& v : mine.json.value("cards").toArray())
            cards.insert(v["term"].toString(), v.toObject());
        // added counts the own cards plus falar, which the deck teaches and which was booked from
        // the deck.
        QCOMPARE(cards.size() + 1, added); // the deck's "falar" counts as added
        QVERIFY(!cards.contains("gato")); // already in the learner's study
        QVERIFY(!cards.contains("falar"));
        QCOMPARE(
            bySurface(post("/api/read", {{"text", text}}, token)).value("fala").value("status").toString(),
            QString("in_deck"));
        QVERIFY(cards.contains("raro"));
        // The example is the sentence that holds the word, with its runs of spaces and its newline
        // collapsed to single spaces.
        QCOMPARE(cards["raro"].value("ex_t").toString(), QString("Uma palavra rara, sem pressa!"));
        QVERIFY(!cards["raro"].value("trans").toString().isEmpty());
        // Every lemma that now has an own card must read as in_deck.
        for (const QJsonValue& v : post("/api/read", {{"text", text}}, token).json.value("words").toArray())
            if (cards.contains(v["lemma"].toString())) QCOMPARE(v["status"].toString(), QString("in_deck"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("expected");
        // 4001 characters is one over the 4,000 limit; each 'á' here is a single UTF-16 unit.
        const QByteArray longText = body({{"text", QString(4001, QChar(u'á'))}});
        QTest::newRow("not an object") << "/api/read" << QByteArray("[1]") << false << 400;
        QTest::newRow("not JSON") << "/api/read" << QByteArray("text=casa") << false << 400;
        QTest::newRow("no text") << "/api/read" << QByteArray("{\"ui\":\"en\"}") << false << 400;
        QTest::newRow("blank text") << "/api/read" << body({{"text", " \n "}}) << false << 400;
        QTest::newRow("text not text") << "/api/read" << QByteArray("{\"text\":12}") << false << 400;
        QTest::newRow("over 4,000 characters") << "/api/read" << longText << false << 413;
        // 4000 emoji take 8000 UTF-16 units yet are accepted, so the limit counts characters, not
        // UTF-16 units.
        QTest::newRow("4,000 astral characters")
            << "/api/read" << body({{"text", QString("😀").repeated(4000)}}) << false << 200;
        // Collecting needs a linked device, so a request without a token gets 401.
        QTest::newRow("collect without a token")
            << "/api/read/collect" << body({{"text", "casa"}}) << false << 401;
        QTest::newRow("collect, blank text") << "/api/read/collect" << body({{"text", ""}}) << true << 400;
        QTest::newRow("collect, too long") << "/api/read/collect" << longText << true << 413;
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QByteArray, payload);
        QFETCH(bool, linked);
        QFETCH(int, expected);
        const ServiceReply r =
            callService(m_service->baseUrl(), "POST", path.toUtf8(), linked ? link() : QByteArray(), payload);
        QCOMPARE(r.status, expected);
        if (expected != 200) QVERIFY(!r.json.value("error").toString().isEmpty());
    }

    // Reading works without a token, so each address has a daily allowance.
    void quota() {
        // A separate process gets a quota of 2, so the shared service's allowance is left
        // untouched.
        ServiceProcess limited({"--content", m_content.path(), "--quota", "2"});
        QVERIFY2(limited.start(), qPrintable(limited.error()));
        const QByteArray text = body({{"text", "O gato fala."}});
        for (int i = 0; i < 2; ++i)
            QCOMPARE(callService(limited.baseUrl(), "POST", "/api/read", {}, text).status, 200);
        const ServiceReply spent = callService(limited.baseUrl(), "POST", "/api/read", {}, text);
        // The third request is over the allowance and is refused with the "quota" error.
        QCOMPARE(spent.status, 429);
        QCOMPARE(spent.json.value("error").toString(), QString("quota"));
        // A refused request uses none of it.
        ServiceProcess other({"--content", m_content.path(), "--quota", "1"});
        QVERIFY2(other.start(), qPrintable(other.error()));
        // With a quota of 1, the 400 spends nothing, so the valid request after it still gets 200.
        QCOMPARE(callService(other.baseUrl(), "POST", "/api/read", {}, "[]").status, 400);
        QCOMPARE(callService(other.baseUrl(), "POST", "/api/read", {}, text).status, 200);
    }
};

QTEST_GUILESS_MAIN(ServiceReadTest)
#include "test_service_read.moc"
