// Conjugation on the real service with the real dictionaries, the authored tables and the packs the
// build makes: the verb list, form look-up, one verb's tables, the refusals, and the conjugation a
// verb's article carries in a dictionary look-up.

#include "support/service_call.h"
#include "support/service_process.h"

#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace lg::test;

// Runs one service on the repository's content directory and the packs the build produces, not on
// temporary copies.
class ServiceVerbsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<lg::test::ServiceProcess> m_service;

    // Every slot goes through this helper with a path relative to the service's base URL.
    ServiceReply get(const QByteArray& path) const { return callService(m_service->baseUrl(), "GET", path); }
    // The query is appended as given, so callers percent-encode any non-ASCII verb or form
    // themselves.
    ServiceReply conjugate(const QByteArray& query) const { return get("/api/conjugate?" + query); }

  private slots:
    void initTestCase() {
        m_service = std::make_unique<lg::test::ServiceProcess>(
            QStringList{"--content", LINGROVE_CONTENT_DIR, "--packs", LINGROVE_BUILT_PACKS});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // Expects at least 10000 verbs, with "ser" first and glossed, and five other common verbs
    // within the first 30 entries.
    void listsEveryVerbCommonFirst() {
        const ServiceReply r = conjugate("list");
        QCOMPARE(r.status, 200);
        const QJsonArray verbs = r.json.value("verbs").toArray();
        QVERIFY2(verbs.size() >= 10000, qPrintable(QString::number(verbs.size())));
        QCOMPARE(verbs.first().toObject().value("inf").toString(), QStringLiteral("ser"));
        QVERIFY(!verbs.first().toObject().value("gloss").toString().isEmpty());
        QStringList first;
        for (int i = 0; i < 30; ++i) first << verbs.at(i).toObject().value("inf").toString();
        for (const char* common : {"ter", "estar", "fazer", "ir", "poder"})
            QVERIFY2(first.contains(QString::fromUtf8(common)), qPrintable(first.join(", ")));
    }

    void findsTheVerbsOfAForm() {
        const ServiceReply r = conjugate("form=" + QUrl::toPercentEncoding(QStringLiteral("fui")));
        QCOMPARE(r.status, 200);
        QStringList hits;
        for (const QJsonValue& v : r.json.value("matches").toArray()) {
            const QJsonObject m = v.toObject();
            // Each match is flattened to "verb tense person", with " +gloss" added when a gloss is
            // present. For example: "ser pps 0 +gloss".
            hits << m.value("verb").toString() + ' ' + m.value("tense").toString() + ' ' +
                        QString::number(m.value("person").toInt()) + (m.value("gloss").toString().isEmpty() ? "" : " +gloss");
        }
        // "fui" belongs to both "ser" and "ir" in the same tense and person, and "ser" must come
        // first.
        QCOMPARE(hits, (QStringList{"ser pps 0 +gloss", "ir pps 0 +gloss"}));
        // An unknown form is not an error: the status is 200 and "matches" is an empty array.
        const ServiceReply none = conjugate("form=xyzzy");
        QCOMPARE(none.status, 200);
        QVERIFY(none.json.value("matches").isArray());
        QVERIFY(none.json.value("matches").toArray().isEmpty());
    }

    void conjugatesOneVerb() {
        const ServiceReply r = conjugate("v=" + QUrl::toPercentEncoding(QStringLiteral("pôr")));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value("verb").toString(), QStringLiteral("pôr"));
        const QJsonObject conj = r.json.value("conj").toObject();
        // Joins one tense's forms with '|', so a whole row compares as one string.
        auto forms = [&](const char* tense) {
            QStringList out;
            for (const QJsonValue& f : conj.value(tense).toArray()) out << f.toString();
            return out.join('|');
        };
        QCOMPARE(forms("presente"), QStringLiteral("ponho|pões|põe|pomos|põem"));
        QCOMPARE(forms("pps"), QStringLiteral("pus|puseste|pôs|pusemos|puseram"));
        QCOMPARE(forms("ppc"), QStringLiteral("tenho posto|tens posto|tem posto|temos posto|têm posto"));
        QCOMPARE(forms("mais_que_perfeito"), QStringLiteral("tinha posto|tinhas posto|tinha posto|tínhamos posto|tinham posto"));
        QCOMPARE(forms("futuro_prox"), QStringLiteral("vou pôr|vais pôr|vai pôr|vamos pôr|vão pôr"));
        // The imperative has no first-person form, so its first slot is empty.
        QCOMPARE(forms("imperativo"), QStringLiteral("|põe|ponha|ponhamos|ponham"));
        // The participle and gerund are single strings, not arrays.
        QCOMPARE(conj.value("participio").toString(), QStringLiteral("posto"));
        QCOMPARE(conj.value("gerundio").toString(), QStringLiteral("pondo"));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown verb") << QByteArray("v=casa") << 404;
        // A verb made only of a space counts as blank and gets 400, whereas an unknown word gets
        // 404.
        QTest::newRow("blank verb") << QByteArray("v=%20") << 400;
        QTest::newRow("blank form") << QByteArray("form=") << 400;
        QTest::newRow("nothing asked") << QByteArray("") << 400;
        // Asking for the list and a verb at once is refused.
        QTest::newRow("two things asked") << QByteArray("list&v=ser") << 400;
        // A 101-character verb is refused with 400 as too long.
        QTest::newRow("too long") << QByteArray("v=" + QByteArray(101, 'a')) << 400;
    }
    void refusals() {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        const ServiceReply r = conjugate(query);
        QCOMPARE(r.status, status);
        QVERIFY(!r.json.value("error").toString().isEmpty());
    }

    void lookupOfAVerbCarriesItsConjugation() {
        // "falei" is an inflected form, so the look-up returns the card for its infinitive,
        // "falar".
        const ServiceReply r = get("/api/lookup?q=falei");
        QCOMPARE(r.status, 200);
        const QJsonObject card = r.json.value("card").toObject();
        QCOMPARE(card.value("term").toString(), QStringLiteral("falar"));
        const QJsonObject conj = card.value("entry").toObject().value("conj").toObject();
        // Index 3 of the preterite is the first person plural, spelled "falámos".
        QCOMPARE(conj.value("pps").toArray().at(3).toString(), QStringLiteral("falámos"));
        // A noun's article has none.
        const ServiceReply noun = get("/api/lookup?q=mesa");
        QVERIFY(!noun.json.value("card").toObject().value("entry").toObject().contains("conj"));
    }
};

// No GUI objects are used here, so a GUI-less core application is enough.
QTEST_GUILESS_MAIN(ServiceVerbsTest)
#include "test_service_verbs.moc"
