// The dictionary on the real service with the packs the build makes: the ranked search, the
// headword a typed form belongs to, look-up of taught words, lexicon words and forms, lexicon
// card ids in the article, encyclopedia and learning endpoints, and refused queries.

#include "core/text/search_fold.h"
#include "core/wire/deck_card.h"
#include "support/service_call.h"
#include "support/service_process.h"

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

using Reply = ServiceReply;

// Forwards to callService. Token and body default to empty, so the plain GETs of this file need
// only a method and a path.
Reply call(const QString& base, const QByteArray& method, const QByteArray& path, const QByteArray& token = {},
           const QByteArray& body = {}) {
    return callService(base, method, path, token, body);
}

// Percent-encodes the whole text as UTF-8, so accents, spaces and slashes reach the service inside
// one query value; "nós" goes out as "n%C3%B3s".
QByteArray query(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

// Creates the parent folder first, so nested paths such as deck/pt/basics.json can be written into
// a fresh temporary directory. A failed open is recorded by QVERIFY, which returns from this
// helper only.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Kept as a named constant so that lookUpTaughtKeepsItsArticle can compare the article the service
// returns with exactly what was written to the deck.
const QJsonObject kGatoArticle{{"meanings", QJsonArray{QJsonObject{{"trans", "cat"}}}}, {"grammar", "o gato, os gatos"}};

// Two taught words, one with its article; everything else comes from the real packs.
void writeContent(const QString& root) {
    // Only t-gato has an authored article, and its term carries the article "o gato". t-casa has
    // none, which gives the lookUp rows one taught word with its own article and one whose article
    // the service must build.
    const QJsonArray pt{
        QJsonObject{{"id", "t-gato"}, {"term", "o gato"}, {"trans", "cat"}, {"pos", "noun"}, {"entry", kGatoArticle}},
        QJsonObject{{"id", "t-casa"}, {"term", "casa"}, {"trans", "house"}, {"pos", "noun"}}};
    writeFile(root + "/deck/pt/basics.json", QJsonDocument(pt).toJson(QJsonDocument::Compact));
    // Each line is a Portuguese sentence and its English translation, split by a tab.
    writeFile(root + "/sentences/pt-en.tsv", "O cão dorme.\tThe dog sleeps.\nA casa é grande.\tThe house is big.\n");
}

// Collects the "term" of each object in the reply's "words" array, keeping reply order. A reply
// without that array gives an empty list, which the callers' emptiness and first-item checks then
// catch.
QStringList terms(const QJsonObject& json) {
    QStringList out;
    for (const QJsonValue& w : json.value("words").toArray()) out << w.toObject().value("term").toString();
    return out;
}

} // namespace

// A single service runs for every slot. It is started in initTestCase over the content written
// here and the packs from the build, and the get, search and lookup helpers all send to its base
// URL.
class ServiceDictionaryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    std::unique_ptr<ServiceProcess> m_service;

    Reply get(const QByteArray& path) const { return call(m_service->baseUrl(), "GET", path); }
    // Builds "/api/search?q=…&course=pt" by default. The course is appended unencoded, and only
    // plain course codes are passed to it.
    Reply search(const QString& q, const QString& course = "pt") const {
        return get("/api/search?q=" + query(q) + "&course=" + course.toUtf8());
    }
    Reply lookup(const QString& q) const { return get("/api/lookup?q=" + query(q)); }

  private slots:
    void initTestCase() {
        // Stops at once if the build's packs are missing, since every search and lookup below
        // depends on them.
        QVERIFY(QFileInfo::exists(LINGROVE_BUILT_PACKS "/pt.json.gz"));
        QVERIFY(m_content.isValid());
        writeContent(m_content.path());
        m_service = std::make_unique<ServiceProcess>(
            QStringList{"--content", m_content.path(), "--packs", LINGROVE_BUILT_PACKS});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // The headword first, in the spelling typed before its other accents; then the headwords
    // that start with the query, shorter first; meanings still find their translations.
    void ranking_data() {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("first");
        // An empty "first" (the "cat" row) skips the first-place check, and an empty "alsoListed"
        // skips the containment check.
        QTest::addColumn<QString>("alsoListed"); // a hit further down, empty for none
        QTest::newRow("headword, then compounds") << "gato" << "pt" << "gato" << "gato-bravo";
        QTest::newRow("accent typed: that one") << "nós" << "pt" << "nós" << "nos";
        QTest::newRow("no accent typed") << "nos" << "pt" << "nos" << "nós";
        QTest::newRow("capitals aside") << "LIVRO" << "pt" << "livro" << "";
        // Searching for an English meaning in the Portuguese course must list "gato" somewhere,
        // though not necessarily first.
        QTest::newRow("english meaning in pt") << "cat" << "pt" << "" << "gato";
        QTest::newRow("english course") << "house" << "en" << "house" << "";
    }
    void ranking() {
        QFETCH(QString, q);
        QFETCH(QString, course);
        QFETCH(QString, first);
        QFETCH(QString, alsoListed);
        const Reply r = search(q, course);
        QCOMPARE(r.status, 200);
        const QStringList found = terms(r.json);
        QVERIFY(!found.isEmpty());
        // A search returns at most 25 words.
        QVERIFY2(found.size() <= 25, qPrintable(found.join(", ")));
        if (!first.isEmpty()) QCOMPARE(found.first(), first);
        if (!alsoListed.isEmpty()) QVERIFY2(found.contains(alsoListed), qPrintable(found.join(", ")));
        // Headwords that start with the query come shortest first, and before the other hits
        // that hold it in the headword.
        const QString folded = fold(q);
        qsizetype lastLength = 0;
        bool otherHeadword = false;
        for (const QString& term : found.mid(1)) {
            const QString f = fold(term);
            if (f.startsWith(folded)) {
                QVERIFY2(!otherHeadword && f.size() >= lastLength, qPrintable(found.join(", ")));
                lastLength = f.size();
            } else if (f.contains(folded)) {
                otherHeadword = true;
            }
        }
    }

    void englishHitsCarryPortuguese() {
        // Takes the first hit of an English search and expects its Portuguese translation field to
        // name "casa".
        const QJsonObject hit = search("house", "en").json.value("words").toArray().first().toObject();
        QVERIFY(hit.value("trans_pt").toString().contains("casa"));
    }

    void formOfAHeadword_data() {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("kind");
        QTest::newRow("past tense") << "falei" << "pt" << "falar" << "verb";
        QTest::newRow("two verbs: the commoner") << "fui" << "pt" << "ser" << "verb";
        QTest::newRow("old spelling of a verb") << "adoptámos" << "pt" << "adotar" << "verb";
        QTest::newRow("plural") << "gatos" << "pt" << "gato" << "plural";
        QTest::newRow("plural of a feminine noun") << "cidades" << "pt" << "cidade" << "plural";
        QTest::newRow("plural that is a headword too") << "papéis" << "pt" << "papel" << "plural";
        QTest::newRow("plural in -ões") << "canções" << "pt" << "canção" << "plural";
        QTest::newRow("feminine adjective") << "bonita" << "pt" << "bonito" << "feminine";
        QTest::newRow("feminine plural") << "bonitas" << "pt" << "bonito" << "feminine";
        QTest::newRow("feminine that is a headword") << "portuguesa" << "pt" << "português" << "feminine";
        QTest::newRow("feminine noun") << "professora" << "pt" << "professor" << "feminine";
        QTest::newRow("no accents") << "acucar" << "pt" << "açúcar" << "spelling";
        QTest::newRow("no accent, over a verb") << "historia" << "pt" << "história" << "spelling";
        QTest::newRow("misspelt") << "optimo" << "pt" << "ótimo" << "spelling";
        QTest::newRow("misspelt verb form") << "falavamos" << "pt" << "falar" << "spelling";
        QTest::newRow("english plural") << "cats" << "en" << "cat" << "plural";
        QTest::newRow("english irregular plural") << "children" << "en" << "child" << "plural";
        QTest::newRow("english past") << "went" << "en" << "go" << "verb";
    }
    void formOfAHeadword() {
        QFETCH(QString, q);
        QFETCH(QString, course);
        QFETCH(QString, word);
        QFETCH(QString, kind);
        const Reply r = search(q, course);
        QCOMPARE(r.status, 200);
        // The "from_form" object must echo the typed form exactly, name the headword and the kind
        // of form. That headword must also head the words list; value(0) gives an empty string on
        // an empty list, so the comparison fails rather than crashes.
        const QJsonObject form = r.json.value("from_form").toObject();
        QCOMPARE(form.value("form").toString(), q);
        QCOMPARE(form.value("word").toString(), word);
        QCOMPARE(form.value("kind").toString(), kind);
        QCOMPARE(terms(r.json).value(0), word);
    }

    void headwordsAreNoForms() {
        // Headwords, a headword commoner than the word it is the plural of, nothing at all, and a
        // Russian meaning.
        for (const QString& q : {QStringLiteral("gato"), QStringLiteral("casa"), QStringLiteral("costas"),
                                 QStringLiteral("xyzzyq"), QStringLiteral("кошка")}) {
            // search defaults to the Portuguese course, so every word in this loop is searched
            // there.
            const Reply r = search(q);
            QCOMPARE(r.status, 200);
            QVERIFY2(!r.json.contains("from_form"), qPrintable(q));
        }
        QVERIFY(terms(search("кошка").json).contains("gato"));
        // A Portuguese word in the English dictionary: hunspell's guesses there are other words
        // several letters away, no spelling of it.
        const Reply far = search("cidades", "en");
        QVERIFY2(!far.json.contains("from_form"), qPrintable(QJsonDocument(far.json).toJson()));
        // Both readings of "fui" are listed, the commoner verb first.
        const QStringList fui = terms(search("fui").json);
        // indexOf == 0 puts "ser" first; "ir" only has to appear somewhere.
        QVERIFY(fui.indexOf("ser") == 0 && fui.contains("ir"));
    }

    void lookUp_data() {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("term");
        QTest::newRow("taught, by its term without the article") << "gato" << "t-gato" << "pt" << "o gato";
        QTest::newRow("form of a taught word") << "gatos" << "t-gato" << "pt" << "o gato";
        QTest::newRow("taught, article built") << "Casa" << "t-casa" << "pt" << "casa";
        QTest::newRow("lexicon only") << "cão" << "lex:cão|noun" << "pt" << "cão";
        QTest::newRow("form of a lexicon word") << "falei" << "lex:falar|verb" << "pt" << "falar";
        QTest::newRow("spelling of a lexicon word") << "acucar" << "lex:açúcar|noun" << "pt" << "açúcar";
        // The English lexicon id ends in a bare "|", meaning an empty part of speech. lookup sends
        // only q with no course, yet this row expects the card's course to be "en".
        QTest::newRow("english lexicon") << "children" << "lex:child|" << "en" << "child";
    }
    void lookUp() {
        QFETCH(QString, q);
        QFETCH(QString, id);
        QFETCH(QString, course);
        QFETCH(QString, term);
        const Reply r = lookup(q);
        QCOMPARE(r.status, 200);
        // The card is read with the program's own DeckCard::fromJson, so the reply must parse as a
        // deck card and carry a non-empty translation and an article with meanings.
        const QJsonObject json = r.json.value("card").toObject();
        const auto card = DeckCard::fromJson(json);
        QVERIFY(card);
        QCOMPARE(card->id, id);
        QCOMPARE(card->course, course);
        QCOMPARE(card->term, term);
        QVERIFY(!card->trans.isEmpty());
        QVERIFY2(card->entry && !card->entry->meanings.isEmpty(), qPrintable(QJsonDocument(json).toJson()));
        QVERIFY(json.value("tags").isArray());
        // Lexicon cards, with ids starting "lex:", must come with frequency 0 and no tags, while
        // the "tags" key is still an array.
        if (id.startsWith("lex:")) {
            QCOMPARE(card->freq, 0);
            QVERIFY(card->tags.isEmpty());
        }
    }

    void lookUpTaughtKeepsItsArticle() {
        const auto card = DeckCard::fromJson(lookup("gato").json.value("card").toObject());
        QVERIFY(card && card->entry);
        QCOMPARE(card->entry->raw, kGatoArticle);
    }

    void lookUpNothing() {
        const Reply r = lookup("xyzzyq");
        QCOMPARE(r.status, 200);
        // An unknown word gives 200 with an empty object, unlike /api/entry, which gives 404 for
        // unknown words.
        QVERIFY(r.json.isEmpty());
    }

    void lexiconIdsInArticles() {
        // The id is percent-encoded because it holds "|" and an accented letter. The "ui"
        // parameter selects English here.
        const Reply noun = get("/api/entry/" + query("lex:cão|noun") + "?ui=en");
        QCOMPARE(noun.status, 200);
        QVERIFY(noun.json.value("entry").toObject().value("meanings").toArray().size() > 0);
        // Only the rows of that part of speech: "cão" is no verb.
        QCOMPARE(get("/api/entry/" + query("lex:cão|verb")).status, 404);
        QCOMPARE(get("/api/entry/" + query("lex:xyzzyq|noun")).status, 404);
        const Reply wiki = get("/api/wiki/" + query("lex:cão|noun"));
        QCOMPARE(wiki.status, 200);
        // The encyclopedia reply must hold both a "pt" and an "en" key for a lexicon id.
        QVERIFY(wiki.json.contains("pt") && wiki.json.contains("en"));
    }

    void learnALexiconWord() {
        // A new device is registered for both courses, and its token is used for the learn and
        // mine calls below.
        const QByteArray token =
            call(m_service->baseUrl(), "POST", "/api/device", {}, "{\"courses\":\"pt,en\"}").json.value("token")
                .toString().toUtf8();
        QVERIFY(!token.isEmpty());
        const auto learn = [&](const QString& id) {
            return call(m_service->baseUrl(), "POST", "/api/deck/learn", token,
                        QJsonDocument(QJsonObject{{"id", id}}).toJson(QJsonDocument::Compact));
        };
        // Learning the same id twice reports added true and then false, and the list below still
        // holds one card, so a repeat does not add a duplicate.
        QCOMPARE(learn("lex:cão|noun").json.value("added"), QJsonValue(true));
        QCOMPARE(learn("lex:cão|noun").json.value("added"), QJsonValue(false));

        const QJsonArray mine = call(m_service->baseUrl(), "GET", "/api/mine?course=pt", token).json.value("cards").toArray();
        QCOMPARE(mine.size(), 1);
        const auto own = DeckCard::fromJson(mine.first().toObject());
        QVERIFY(own);
        QCOMPARE(own->term, QStringLiteral("cão"));
        QCOMPARE(own->pos, QStringLiteral("noun"));
        QVERIFY(own->trans.contains("dog"));
        // The learned card must come back with a non-empty "due" value.
        QVERIFY(!mine.first().toObject().value("due").toString().isEmpty());

        // These are an unknown word, a known word under a part of speech it lacks, and an empty
        // term. Each must be refused with 400 "unknown card".
        for (const QString& unknown : {QStringLiteral("lex:xyzzyq|noun"), QStringLiteral("lex:cão|verb"),
                                       QStringLiteral("lex:|noun")}) {
            const Reply r = learn(unknown);
            QCOMPARE(r.status, 400);
            QVERIFY(r.json.value("error").toString().contains("unknown card"));
        }
        // The refused ids must not have added anything: the course still holds only "cão".
        QCOMPARE(call(m_service->baseUrl(), "GET", "/api/mine?course=pt", token).json.value("cards").toArray().size(), 1);
    }

    void badQueries_data() {
        QTest::addColumn<QByteArray>("q");
        // Each value is appended to the URL as raw bytes, so "%20%20" arrives as two encoded
        // spaces, and "a/b" holds an unencoded slash.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("blank") << QByteArray("%20%20");
        QTest::newRow("over 100 characters") << QByteArray(101, 'a');
        QTest::newRow("parent path") << QByteArray("..%2Fx");
        QTest::newRow("slash") << QByteArray("a/b");
        QTest::newRow("backslash") << QByteArray("a%5Cb");
        QTest::newRow("control character") << QByteArray("a%01b");
    }
    void badQueries() {
        QFETCH(QByteArray, q);
        // Each bad value is sent to both endpoints. For search it goes last, after course, so the
        // empty row leaves "q=" blank.
        for (const QByteArray& path : {"/api/search?course=pt&q=" + q, "/api/lookup?q=" + q}) {
            const Reply r = get(path);
            QVERIFY2(r.status == 400, path.constData());
            QVERIFY(!r.json.value("error").toString().isEmpty());
        }
        // A hundred characters are still a query.
        QCOMPARE(get("/api/lookup?q=" + QByteArray(100, 'a')).status, 200);
    }
};

QTEST_GUILESS_MAIN(ServiceDictionaryTest)
#include "test_service_dictionary.moc"
