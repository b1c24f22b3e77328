// Studying on the real service with a small deck of its own: deck import and teaching order,
// the next card, answers and their replays, starting levels, own cards, learning a card, and the
// numbers of the Progress page.

#include "core/wire/deck_card.h"
#include "core/wire/stats.h"
#include "core/wire/study.h"
#include "support/service_call.h"
#include "support/service_process.h"

#include <QJsonArray>
#include <QTimeZone>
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

// Runs the real service against a twelve-card Portuguese deck and a two-card English one, both
// written to a temporary directory, and checks each study endpoint through a small HTTP client.
// The fixture records are turned into per-unit JSON files before the service starts. Most tests
// link a fresh device, so their answers, bookings and own cards start from nothing. The shared
// deck is the only state the tests have in common. QtTest runs slots in declaration order, which
// keeps the deck-rewriting test at the end, where it cannot disturb the others. The expected
// orders and counts below are traced from the fixture ranks.
struct FixtureCard {
    const char* file; // unit file under deck/<course>/
    const char* id;
    const char* term;
    // A rank of 0 counts as unranked and sorts after every ranked card of its unit, as t-n3 shows.
    int freq;
};

// File order differs from teaching order on purpose: units go by the study sets (frases, numeros,
// casa), then frequency rank (unranked last), then file order.
const FixtureCard kPt[] = {
    {"casa", "t-c1", "casa", 90},
    {"casa", "t-c2", "cozinha", 700},
    {"casa", "t-c3", "sala", 1200},
    {"casa", "t-c4", "quarto", 400},
    {"frases", "t-f1", "obrigado", 35},
    {"frases", "t-f2", "por favor", 60},
    {"frases", "t-f3", "com licença", 2000},
    {"frases", "t-f4", "até logo", 300},
    {"numeros", "t-n3", "três", 0},
    {"numeros", "t-n4", "mil", 1500},
    {"numeros", "t-n2", "dois", 14},
    {"numeros", "t-n1", "um", 12},
};
// Traced from kPt: frases sorts by rank 35, 60, 300, 2000 to f1, f2, f4, f3; numeros gives n1
// (12), n2 (14), n4 (1500), then the unranked n3; casa gives c1 (90), c4 (400), c2 (700), c3
// (1200).
const QStringList kTeachingOrder{"t-f1", "t-f2", "t-f4", "t-f3", "t-n1", "t-n2",
                                 "t-n4", "t-n3", "t-c1", "t-c4", "t-c2", "t-c3"};
// Counted from kPt: 90, 700, 400, 35, 60, 300, 14 and 12 are the eight ranks in range, while 1200,
// 2000, 1500 and the unranked 0 fall outside.
constexpr int kA2Cards = 8; // ranks 1..1000 in kPt

void writeDeck(const QString& root, const QString& course, const QList<FixtureCard>& cards) {
    QMap<QString, QJsonArray> files;
    for (const FixtureCard& c : cards) {
        // The translation is derived from the term so tests can check it without a table; for
        // example, "um" becomes "meaning of um".
        QJsonObject card{{"id", c.id},     {"course", course},
                         {"term", c.term}, {"trans", QStringLiteral("meaning of ") + c.term},
                         {"freq", c.freq}, {"tags", QJsonArray{}}};
        if (QString::fromLatin1(c.id) != u"t-c4") // one card leaves its unit to the file name
            card.insert("unit", c.file);
        files[c.file].append(card);
    }
    QDir().mkpath(root + "/deck/" + course);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(root + "/deck/" + course + "/" + it.key() + ".json");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(it.value()).toJson());
    }
}

// Thin HTTP wrapper bound to one service address. The token is public so tests can clear it or
// plant a bogus one, and every call sends whatever it holds at that moment.
class Client {
  public:
    explicit Client(QString base) : m_base(std::move(base)) {}

    // Passes the path through as UTF-8 bytes with the current token and an optional raw body; the
    // status and parsed JSON come back together in one ServiceReply.
    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {}) const {
        return callService(m_base, method, path.toUtf8(), token, body);
    }
    Reply get(const QString& path) const { return call("GET", path); }
    Reply post(const QString& path, const QJsonObject& body) const {
        return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // Registers a new device for both courses and keeps its token. It returns false when the reply
    // carried none, as an error reply would.
    bool link() {
        token = post("/api/device", {{"courses", "pt,en"}}).json.value("token").toString().toUtf8();
        return !token.isEmpty();
    }
    // The next card's id, or empty when there is none.
    QString next(const QString& query = "course=pt", bool* isNew = nullptr) const {
        const Reply r = get("/api/next?" + query);
        // Only an explicit JSON true counts, so a missing field reads as not new.
        if (isNew) *isNew = r.json.value("isNew") == QJsonValue(true);
        const auto card = DeckCard::fromJson(r.json.value("card").toObject());
        // An absent or unparseable card gives an empty id, and so does an empty reply object.
        return card ? card->id : QString();
    }
    QDateTime answer(const QString& id, int grade, const QString& exercise = "app_term_trans") const {
        const Reply r = post("/api/answer", {{"card_id", id}, {"grade", grade}, {"exercise", exercise}});
        // An error reply has no due field, so the result is an invalid QDateTime; tests use
        // isValid to see whether an answer was taken.
        return QDateTime::fromString(r.json.value("due").toString(), Qt::ISODateWithMs);
    }
    // -1 marks a reply without the field, keeping a failed call apart from a real count of zero.
    int answers() const { return get("/api/progress").json.value("answers").toInt(-1); }
    QStringList deck(const QString& course = "pt") const {
        QStringList ids;
        // Keeps the service's order, which is what the teaching-order checks compare against.
        for (const QJsonValue& v : get("/api/deck?course=" + course).json.value("cards").toArray())
            ids << DeckCard::fromJson(v.toObject())->id;
        return ids;
    }
    QList<UnitStat> units() const {
        QList<UnitStat> out;
        for (const QJsonValue& v : get("/api/units?course=pt").json.value("units").toArray())
            out << UnitStat::fromJson(v.toObject());
        return out;
    }

    // Raw device token; when it is empty, calls go out unlinked.
    QByteArray token;

  private:
    QString m_base;
};

} // namespace

// Owns the content directory and the service started on it. The directory must outlive the
// process, because the reimport test rewrites files in it and restarts the service.
class ServiceStudyTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    std::unique_ptr<ServiceProcess> m_service;

    // Returns a client for a freshly registered device. QVERIFY returns from the enclosing
    // function, which cannot compile in a function returning Client, so it sits in a lambda; a
    // failed link is recorded and the unlinked client is still returned.
    Client linked() {
        Client c(m_service->baseUrl());
        [&] { QVERIFY(c.link()); }();
        return c;
    }

  private slots:
    // Both decks are written before the service starts, so they are in place when it comes up.
    void initTestCase() {
        QVERIFY(m_content.isValid());
        writeDeck(m_content.path(), "pt", QList<FixtureCard>(std::begin(kPt), std::end(kPt)));
        writeDeck(m_content.path(), "en",
                  {{"work", "t-e1", "deadline", 100}, {"work", "t-e2", "follow up", 200}});
        m_service = std::make_unique<ServiceProcess>(QStringList{"--content", m_content.path()});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // Needs no device, because the deck listing is public. With limit=2 the first card is the head
    // of the teaching order: obrigado from frases.
    void deckInTeachingOrder() {
        const Client c(m_service->baseUrl());
        QCOMPARE(c.deck(), kTeachingOrder);
        QCOMPARE(c.deck("en"), QStringList({"t-e1", "t-e2"}));
        const QJsonArray two = c.get("/api/deck?course=pt&limit=2").json.value("cards").toArray();
        QCOMPARE(two.size(), 2);
        const auto card = DeckCard::fromJson(two[0].toObject());
        QCOMPARE(card->term, QStringLiteral("obrigado"));
        QCOMPARE(card->unit, QStringLiteral("frases"));
    }

    // The first card is graded 1 and the other nine 3, so the due times can show both intervals.
    void studyTenCards() {
        Client c = linked();
        QStringList seen;
        QList<QDateTime> dues;
        for (int i = 0; i < 10; ++i) {
            bool isNew = false;
            const QString id = c.next("course=pt", &isNew);
            QVERIFY2(!seen.contains(id), qPrintable(id)); // each answer moves the card out of the way
            QVERIFY(isNew);
            seen << id;
            dues << c.answer(id, i == 0 ? 1 : 3);
            QVERIFY(dues.last().isValid());
        }
        // Ten answers cover all four frases cards, all four numeros cards, and t-c1 and t-c4 from
        // casa.
        QCOMPARE(seen, kTeachingOrder.mid(0, 10));
        QCOMPARE(c.answers(), 10);
        // "Again" brings a card back in a minute, "good" in ten.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The 90 and 500 second bounds leave slack around one and ten minutes for the time the
        // loop itself took.
        QVERIFY(dues[0] < now.addSecs(90));
        QVERIFY(dues[1] > now.addSecs(500));

        // Sets narrow the choice; a set with nothing left to serve gives no card.
        QCOMPARE(c.next("course=pt&unit=casa"), QStringLiteral("t-c2"));
        // Every frases card has been answered, the "again" one included, and none is served yet.
        QCOMPARE(c.next("course=pt&unit=frases"), QString());
        // The raw reply for an empty set is an empty JSON object, not an error.
        QCOMPARE(c.get("/api/next?course=pt&unit=frases").json, QJsonObject());
        // The en course keeps its own queue for the same device, starting at t-e1.
        QCOMPARE(c.next("course=en"), QStringLiteral("t-e1"));
    }

    // A replay carries the same card and the same at time as an answer already taken. The service
    // repeats the first reply word for word and does not count the replay.
    void answerReplayIsTakenOnce() {
        Client c = linked();
        const QJsonObject named{{"card_id", "t-f1"},
                                {"grade", 3},
                                {"exercise", "app_term_trans"},
                                {"at", "2026-03-05T14:07:09.123456"}};
        const Reply first = c.post("/api/answer", named);
        QCOMPARE(first.status, 200);
        QJsonObject replay = named;
        replay.insert("grade", 1); // whatever the replay says, the first delivery counts
        QCOMPARE(c.post("/api/answer", replay).json, first.json);
        QCOMPARE(c.answers(), 1);

        // A new at value makes it a different answer even with everything else equal, so the count
        // goes to 2; two more answers without at bring it to 4.
        replay.insert("at", "2026-03-05T14:08:00.000000");
        QCOMPARE(c.post("/api/answer", replay).status, 200);
        QCOMPARE(c.answers(), 2);
        // Without "at" every delivery is an answer of its own.
        c.answer("t-f1", 3);
        c.answer("t-f1", 3);
        QCOMPARE(c.answers(), 4);
    }

    void answersAtOnceToOneCardAllCount() {
        // Several threads take answers on PostgreSQL: none may schedule from a state that another
        // answer has just replaced.
        Client c = linked();
        // An own card gives a card that no other answer in this test touches.
        const QString id =
            c.post("/api/mine", {{"term", "janela"}, {"trans", "window"}}).json.value("id").toString();
        QNetworkAccessManager nam;
        QList<QNetworkReply*> replies;
        // All 24 posts are queued before any is waited on. They only progress while the loop below
        // spins the event loop, so several are in flight at once.
        for (int i = 0; i < 24; ++i) {
            QNetworkRequest req(QUrl(m_service->baseUrl() + "/api/answer"));
            req.setRawHeader("x-device-token", c.token);
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            replies << nam.post(req, QJsonDocument(QJsonObject{{"card_id", id}, {"grade", 3}}).toJson());
        }
        for (QNetworkReply* reply : replies) {
            // A reply may finish during an earlier wait, before its spy exists, so isFinished is
            // checked first.
            QVERIFY(reply->isFinished() || QSignalSpy(reply, &QNetworkReply::finished).wait(10000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            reply->deleteLater();
        }
        const QJsonArray mine = c.get("/api/mine?course=pt").json.value("cards").toArray();
        QCOMPARE(mine.size(), 1);
        // Each of the 24 grade-3 answers must add one repetition; a lost update would leave fewer.
        QCOMPARE(mine[0].toObject().value("reps").toInt(), 24);
    }

    void startingLevel() {
        Client c = linked();
        QList<StartLevel> levels;
        for (const QJsonValue& v : c.get("/api/level").json.value("levels").toArray())
            levels << StartLevel::fromJson(v.toObject());
        QCOMPARE(levels.size(), 3);
        QCOMPARE(levels[0].key, QStringLiteral("a2"));
        QVERIFY(!levels[0].label.isEmpty() && !levels[0].hint.isEmpty());
        QVERIFY(levels[0].upTo < levels[1].upTo && levels[1].upTo < levels[2].upTo);
        // The sheet's figure is what booking then reports.
        QCOMPARE(levels[0].cards, kA2Cards);
        QVERIFY(levels[0].cards <= levels[1].cards && levels[1].cards <= levels[2].cards);
        QCOMPARE(c.get("/api/level?course=xx").status, 400);

        // Booking a2 marks the kA2Cards cards of rank 1 to 1000 as known for this device.
        QCOMPARE(c.post("/api/level", {{"level", "a2"}, {"course", "pt"}}).json.value("known").toInt(-1),
                 kA2Cards);
        QCOMPARE(c.post("/api/level", {{"level", "a2"}}).json.value("known").toInt(-1), 0); // already booked
        QCOMPARE(c.answers(), 0); // booking is not answering

        // Booked cards are not new any more, and come back over the following weeks, not today.
        QCOMPARE(c.next(), QStringLiteral("t-f3"));
        const Stats stats = Stats::fromJson(c.get("/api/stats").json);
        // The forecast covers 14 days starting today. Day 0 is empty because booked cards are not
        // due today.
        QCOMPARE(stats.forecast.size(), 14);
        QCOMPARE(stats.forecast[0].n, 0);
        int days = 0, booked = 0;
        for (const auto& day : stats.forecast) {
            days += day.n > 0;
            booked += day.n;
        }
        // At least three days with something due shows the booked cards are spread out rather than
        // piled on one day.
        QVERIFY(days >= 3);
        QVERIFY(booked > 0 && booked < kA2Cards); // the rest fall beyond two weeks
        QCOMPARE(stats.dueNow, 0);
        QCOMPARE(stats.learned, 0); // a claim is not yet learning
    }

    void ownCards() {
        Client c = linked();
        const QJsonObject card{
            {"term", "  saudade "}, {"trans", "longing"}, {"course", "pt"}, {"note", "untranslatable"}};
        const Reply added = c.post("/api/mine", card);
        QCOMPARE(added.status, 200);
        const QString id = added.json.value("id").toString();
        QVERIFY(!id.isEmpty());
        QCOMPARE(added.json.value("added"), QJsonValue(true));
        const Reply again = c.post("/api/mine", card);
        QCOMPARE(again.json.value("id").toString(), id); // a retry adds nothing, and says so
        QCOMPARE(again.json.value("added"), QJsonValue(false));

        const QJsonArray cards = c.get("/api/mine?course=pt").json.value("cards").toArray();
        QCOMPARE(cards.size(), 1);
        const auto mine = MineCard::fromJson(cards[0].toObject());
        QCOMPARE(mine->card.id, id);
        QCOMPARE(mine->card.term, QStringLiteral("saudade"));
        QCOMPARE(mine->card.note, QStringLiteral("untranslatable"));
        QCOMPARE(mine->reps, 0);
        // A new own card is due at once, which is why next serves it before any deck card.
        QVERIFY(mine->due && *mine->due <= QDateTime::currentDateTimeUtc());
        QVERIFY(c.get("/api/mine?course=en").json.value("cards").toArray().isEmpty());

        // Own cards come up at once, in their own set and in the whole course.
        bool isNew = false;
        QCOMPARE(c.next("course=pt&unit=mine", &isNew), id);
        QVERIFY(isNew);
        // Even without a unit filter, the own card comes before the whole pt deck.
        QCOMPARE(c.next(), id);
        c.answer(id, 3);
        QCOMPARE(MineCard::fromJson(c.get("/api/mine?course=pt").json.value("cards")[0].toObject())->reps, 1);
        // 200 characters, each outside the 16-bit range: still 200.
        QCOMPARE(c.post("/api/mine", {{"term", QString("😀").repeated(200)}, {"trans", "x"}}).status, 200);
    }

    // Edit keeps the card's id and schedule; delete takes it out of the list and the study queue but
    // keeps its answers; both refuse another account's card, and deleting again is a success.
    void ownCardsEditAndDelete() {
        Client c = linked();
        const QString id = c.post("/api/mine", {{"term", "o estaleiro"}, {"trans", "the shipyard"}, {"note", "n"}})
                               .json.value("id").toString();
        QVERIFY(!id.isEmpty());
        c.answer(id, 3);
        const int answers = c.answers();
        QVERIFY(answers >= 1);

        const QJsonObject edited{{"id", id}, {"term", "o estaleiro "}, {"trans", "the building site"},
                                 {"ex_t", "O estaleiro fecha cedo."}};
        // A second device gets 404 for both edit and delete, the same answer as for a card that
        // does not exist.
        Client stranger = linked();
        QCOMPARE(stranger.post("/api/mine/edit", edited).status, 404);
        QCOMPARE(stranger.call("DELETE", "/api/mine?id=" + id).status, 404);
        // An empty term and a body without an id are both bad requests.
        QCOMPARE(c.post("/api/mine/edit", QJsonObject{{"id", id}, {"term", ""}, {"trans", "x"}}).status, 400);
        QCOMPARE(c.post("/api/mine/edit", QJsonObject{{"term", "a"}, {"trans", "x"}}).status, 400);

        const Reply changed = c.post("/api/mine/edit", edited);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.json.value("changed"), QJsonValue(true));
        // The term's trailing space is trimmed, so repeating the edit changes nothing and the
        // reply says so.
        QCOMPARE(c.post("/api/mine/edit", edited).json.value("changed"), QJsonValue(false));
        const QJsonArray cards = c.get("/api/mine?course=pt").json.value("cards").toArray();
        QCOMPARE(cards.size(), 1);
        const auto mine = MineCard::fromJson(cards[0].toObject());
        QCOMPARE(mine->card.id, id);
        QCOMPARE(mine->card.term, QStringLiteral("o estaleiro"));
        QCOMPARE(mine->card.trans, QStringLiteral("the building site"));
        QCOMPARE(mine->card.note, std::nullopt); // left blank: cleared
        QCOMPARE(mine->card.exT, QStringLiteral("O estaleiro fecha cedo."));
        QCOMPARE(mine->reps, 1); // the schedule stays with the card

        // A delete without an id is a bad request, not a no-op.
        QCOMPARE(c.call("DELETE", "/api/mine").status, 400);
        const Reply deleted = c.call("DELETE", "/api/mine?id=" + id);
        QCOMPARE(deleted.status, 200);
        QCOMPARE(deleted.json.value("deleted"), QJsonValue(true));
        const Reply again = c.call("DELETE", "/api/mine?id=" + id);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json.value("deleted"), QJsonValue(false));
        // Once deleted, the card is unknown to edit, which answers 404 as it does for another
        // device's card.
        QCOMPARE(c.post("/api/mine/edit", edited).status, 404);
        QVERIFY(c.get("/api/mine?course=pt").json.value("cards").toArray().isEmpty());
        QVERIFY(c.next("course=pt&unit=mine").isEmpty());
        // The count taken before the delete still holds, because deleting keeps the card's
        // answers.
        QCOMPARE(c.answers(), answers);

        // The same word added again is a new card, not the deleted one back.
        const Reply readded = c.post("/api/mine", {{"term", "o estaleiro"}, {"trans", "the building site"}});
        QCOMPARE(readded.json.value("added"), QJsonValue(true));
        QVERIFY(readded.json.value("id").toString() != id);
    }

    // Each row is one way a new card is refused: a term that is blank after trimming, a missing or
    // non-text translation, a term over 200 characters, a note or example over 500, or a course
    // the service does not have.
    void ownCardValidation_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("blank term") << QJsonObject{{"term", "   "}, {"trans", "x"}};
        QTest::newRow("no trans") << QJsonObject{{"term", "casa"}};
        QTest::newRow("term too long") << QJsonObject{{"term", QString(201, 'a')}, {"trans", "x"}};
        QTest::newRow("trans not text") << QJsonObject{{"term", "casa"}, {"trans", 3}};
        QTest::newRow("note too long")
            << QJsonObject{{"term", "casa"}, {"trans", "x"}, {"note", QString(501, 'a')}};
        QTest::newRow("example too long")
            << QJsonObject{{"term", "casa"}, {"trans", "x"}, {"ex_trans", QString(501, 'a')}};
        QTest::newRow("unknown course") << QJsonObject{{"term", "casa"}, {"trans", "x"}, {"course", "fr"}};
    }
    void ownCardValidation() {
        QFETCH(QJsonObject, body);
        // One device serves every row: the static client is linked on the first row only, so an
        // empty list on each row also shows that no earlier row stored a card.
        static Client c = linked();
        const Reply r = c.post("/api/mine", body);
        QCOMPARE(r.status, 400);
        QVERIFY(!r.json.value("error").toString().isEmpty());
        QVERIFY(c.get("/api/mine?course=pt").json.value("cards").toArray().isEmpty());
    }

    void learnACard() {
        Client c = linked();
        // t-c3 is last in teaching order, so being served first below shows that learning moves it
        // ahead.
        QCOMPARE(c.post("/api/deck/learn", {{"id", "t-c3"}}).json.value("added"), QJsonValue(true));
        QCOMPARE(c.post("/api/deck/learn", {{"id", "t-c3"}}).json.value("added"), QJsonValue(false));
        // Due at once: it comes before every card never met, and is still new to the learner.
        bool isNew = false;
        QCOMPARE(c.next("course=pt", &isNew), QStringLiteral("t-c3"));
        QVERIFY(isNew);
        c.answer("t-c3", 3);
        // Once answered good, the card leaves the queue and the head of the order comes back.
        QCOMPARE(c.next(), kTeachingOrder[0]);
        // A card already in study is not added again, whether or not it has been answered.
        QCOMPARE(c.post("/api/deck/learn", {{"id", "t-c3"}}).json.value("added"), QJsonValue(false));
        // An id that is not in the deck is a bad request.
        QCOMPARE(c.post("/api/deck/learn", {{"id", "nothing"}}).status, 400);
    }

    void statistics() {
        Client c = linked();
        QVERIFY(c.post("/api/mine", {{"term", "saudade"}, {"trans", "longing"}}).status == 200);
        // Easy puts a new card straight into review; "again" on a card in review is a lapse.
        for (int grade : {4, 1, 3, 1})
            c.answer("t-n1", grade);
        // t-n2 enters review on easy and lapses only on its last answer; all five are listening
        // answers.
        for (int grade : {4, 3, 3, 2, 1})
            c.answer("t-n2", grade, "app_listen");

        const Stats s = Stats::fromJson(c.get("/api/stats").json);
        // Four answers to t-n1 plus five to t-n2; the own card was added, not answered.
        QCOMPARE(s.answers, 9);
        // Twelve deck cards plus the one own card.
        QCOMPARE(s.ptWords, 13); // the deck and the learner's own card
        QCOMPARE(s.enWords, 2);
        QCOMPARE(s.drills, 0);
        QCOMPARE(s.dueNow, 1); // the own card; both relearning cards wait ten minutes
        QCOMPARE(s.learned, 0);
        int ahead = 0;
        for (const auto& day : s.forecast)
            ahead += day.n;
        QCOMPARE(ahead, 3);
        // With no zone given, the forecast starts on today's UTC date.
        QCOMPARE(s.forecast[0].day, QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));

        // Study days: twelve weeks ending today in the learner's zone, every day listed; a zone this
        // machine does not know, or text that is no zone name, counts as UTC.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Kiritimati (UTC+14) and Pago_Pago (UTC-11) are far ahead of and behind UTC, so their
        // dates often differ from UTC's. The last two rows are an unknown zone and text shaped
        // like a path.
        for (const auto& [query, zone] : std::initializer_list<std::pair<QString, QTimeZone>>{
                 {QString(), QTimeZone::utc()},
                 {QStringLiteral("?tz=Pacific/Kiritimati"), QTimeZone("Pacific/Kiritimati")},
                 {QStringLiteral("?tz=Pacific/Pago_Pago"), QTimeZone("Pacific/Pago_Pago")},
                 {QStringLiteral("?tz=Mars/Olympus"), QTimeZone::utc()},
                 {QStringLiteral("?tz=..%2F..%2Fetc"), QTimeZone::utc()}}) {
            const QJsonObject json = c.get("/api/stats" + query).json;
            const QJsonArray days = json.value("days").toArray();
            // 84 days is twelve weeks: today and the 83 days before it.
            QCOMPARE(days.size(), 84);
            const QDate today = now.toTimeZone(zone).date();
            QCOMPARE(days.last().toObject().value("date").toString(), today.toString(Qt::ISODate));
            QCOMPARE(days.first().toObject().value("date").toString(), today.addDays(-83).toString(Qt::ISODate));
            // All nine answers fall on the last day, whichever zone the day is counted in.
            QCOMPARE(days.last().toObject().value("answers").toInt(), 9);
            QCOMPARE(json.value("forecast").toArray().first().toObject().value("day").toString(),
                     today.toString(Qt::ISODate));
        }

        QCOMPARE(s.byExercise.size(), 2);
        // app_listen comes first here, with five answers to the other exercise's four.
        QCOMPARE(s.byExercise[0].exercise, QStringLiteral("app_listen"));
        QCOMPARE(s.byExercise[0].n, 5);
        // The percentages count grades above 1 as remembered: four of app_listen's 4, 3, 3, 2, 1
        // give 80, and two of 4, 1, 3, 1 give 50.
        QCOMPARE(s.byExercise[0].pct, 80);
        QCOMPARE(s.byExercise[1].pct, 50);

        QCOMPARE(s.weakest.size(), 2);
        QCOMPARE(s.weakest[0].id, QStringLiteral("t-n1"));
        QCOMPARE(s.weakest[0].lapses, 2);
        QCOMPARE(s.weakest[0].term, QStringLiteral("um"));
        QCOMPARE(s.weakest[0].trans, QStringLiteral("meaning of um"));
        // t-n2 lapsed once, on its final "again". Its 3, 3, 2, 1 after entering review, plus
        // t-n1's two agains, make the six review answers that retention counts.
        QCOMPARE(s.weakest[1].lapses, 1);
        // Six answers to cards in review, three remembered.
        QCOMPARE(s.retention30d, 50);

        // The a2 target is the same eight cards that booking a2 covers.
        QCOMPARE(s.ciple.wordsTarget, kA2Cards);
        QCOMPARE(s.ciple.wordsLearned, 0);
        QCOMPARE(s.ciple.vocabulary, 0);
        QCOMPARE(s.ciple.listening, 80); // five listening answers are enough to measure
        QCOMPARE(s.ciple.grammar, std::nullopt);
        QCOMPARE(s.ciple.production, std::nullopt);
        // Overall is the mean of the measured parts only: vocabulary 0 and listening 80 give 40,
        // and grammar and production are left out as unmeasured.
        QCOMPARE(s.ciple.overall, 40);
    }

    void units() {
        Client c = linked();
        c.answer("t-n1", 3);
        c.post("/api/deck/learn", {{"id", "t-c4"}});
        c.post("/api/mine", {{"term", "saudade"}, {"trans", "longing"}});
        // One card is started in numeros by answering, one in casa by learning t-c4, and one own
        // card is added.
        const QList<UnitStat> units = c.units();
        QCOMPARE(units.size(), 4);
        // The third figure counts this device's started cards per set. t-c4 is counted under casa
        // even though its JSON has no unit field.
        QCOMPARE(units[0], (UnitStat{"frases", 4, 0, 0}));
        QCOMPARE(units[1], (UnitStat{"numeros", 4, 1, 0}));
        QCOMPARE(units[2], (UnitStat{"casa", 4, 1, 0}));
        // Own cards form a fourth set after the deck's three.
        QCOMPARE(units[3], (UnitStat{"mine", 1, 1, 0}));
    }

    // Rows cover unknown or missing courses, deck limits on both sides of the accepted range, and
    // answer bodies that are not JSON or name no card or an unknown one.
    void badRequests_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("deck, unknown course") << QByteArray("GET") << "/api/deck?course=xx" << QByteArray();
        QTest::newRow("deck, no course") << QByteArray("GET") << "/api/deck" << QByteArray();
        QTest::newRow("deck, limit 0") << QByteArray("GET") << "/api/deck?course=pt&limit=0" << QByteArray();
        QTest::newRow("deck, limit 2001")
            << QByteArray("GET") << "/api/deck?course=pt&limit=2001" << QByteArray();
        QTest::newRow("deck, limit text")
            << QByteArray("GET") << "/api/deck?course=pt&limit=all" << QByteArray();
        QTest::newRow("next, unknown course") << QByteArray("GET") << "/api/next?course=xx" << QByteArray();
        QTest::newRow("units, unknown course") << QByteArray("GET") << "/api/units?course=xx" << QByteArray();
        QTest::newRow("mine, no course") << QByteArray("GET") << "/api/mine" << QByteArray();
        QTest::newRow("answer, not json") << QByteArray("POST") << "/api/answer" << QByteArray("grade=3");
        QTest::newRow("answer, no card")
            << QByteArray("POST") << "/api/answer" << QByteArray(R"({"grade":3})");
        QTest::newRow("answer, unknown card")
            << QByteArray("POST") << "/api/answer" << QByteArray(R"({"card_id":"nope","grade":3})");
        // Grades must be whole numbers from 1 to 4; out-of-range, fractional, quoted and null
        // grades are each refused.
        for (const char* grade : {"0", "5", "2.5", "\"3\"", "null"})
            QTest::addRow("answer, grade %s", grade)
                << QByteArray("POST") << "/api/answer"
                << QByteArray(R"({"card_id":"t-f1","exercise":"app","grade":)") + grade + "}";
        QTest::newRow("answer, exercise not text")
            << QByteArray("POST") << "/api/answer"
            << QByteArray(R"({"card_id":"t-f1","grade":3,"exercise":7})");
        QTest::newRow("answer, bad at") << QByteArray("POST") << "/api/answer"
                                        << QByteArray(R"({"card_id":"t-f1","grade":3,"at":"yesterday"})");
        QTest::newRow("level, unknown")
            << QByteArray("POST") << "/api/level" << QByteArray(R"({"level":"c1"})");
        QTest::newRow("level, bad course")
            << QByteArray("POST") << "/api/level" << QByteArray(R"({"level":"a2","course":"fr"})");
        QTest::newRow("learn, id not text")
            << QByteArray("POST") << "/api/deck/learn" << QByteArray(R"({"id":[1]})");
    }
    void badRequests() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // As in ownCardValidation, one device serves all rows, so an answer count still at 0 shows
        // that none of the malformed answers was recorded.
        static Client c = linked();
        const Reply r = c.call(method, path, body);
        QCOMPARE(r.status, 400);
        QVERIFY(!r.json.value("error").toString().isEmpty());
        QCOMPARE(c.answers(), 0);
    }

    void unlinkedDevicesAreRefused() {
        Client c(m_service->baseUrl());
        // Each endpoint that works on a device's progress is tried with no token and with a token
        // the service never issued. The same {} body goes with the GETs too.
        for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", "/api/next?course=pt"},
                                                                            {"POST", "/api/answer"},
                                                                            {"GET", "/api/level"},
                                                                            {"POST", "/api/level"},
                                                                            {"POST", "/api/deck/learn"},
                                                                            {"GET", "/api/mine?course=pt"},
                                                                            {"POST", "/api/mine"},
                                                                            {"GET", "/api/units?course=pt"},
                                                                            {"GET", "/api/stats"}}) {
            QCOMPARE(c.call(method, path, "{}").status, 401);
            c.token = "not-a-token";
            QCOMPARE(c.call(method, path, "{}").status, 401);
            // Cleared so the next endpoint's first call is again unlinked.
            c.token.clear();
        }
        QCOMPARE(c.get("/api/deck?course=pt").status, 200); // the shared deck needs no device
    }

    // Last: it restarts the service on changed content.
    void reimportKeepsIdsAndHistory() {
        // Answers given before the restart, t-n1 easy and t-c3 good; both must survive the
        // reimport.
        Client c = linked();
        c.answer("t-n1", 4);
        c.answer("t-c3", 3);

        QList<FixtureCard> changed;
        // t-c3 is dropped, t-n1 gets a new term, and t-n5 with rank 20 is added to numeros.
        for (FixtureCard card : kPt) {
            if (QByteArray(card.id) == "t-c3") continue; // removed from the deck
            if (QByteArray(card.id) == "t-n1") card.term = "um (1)";
            changed << card;
        }
        changed << FixtureCard{"numeros", "t-n5", "cem", 20};
        // The old directory goes first so that no stale unit file outlives the rewrite.
        QDir(m_content.path() + "/deck/pt").removeRecursively();
        writeDeck(m_content.path(), "pt", changed);
        m_service->stop();
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
        // The device outlives the restart. The client is rebuilt on the address the restarted
        // service reports, and the token is carried over.
        const QByteArray token = c.token;
        c = Client(m_service->baseUrl());
        c.token = token;

        // Ids kept, the changed card updated, the new one placed by its rank, the removed one gone.
        QStringList order = kTeachingOrder;
        order.removeAll("t-c3");
        // Rank 20 places t-n5 between t-n2 (14) and t-n4 (1500).
        order.insert(order.indexOf("t-n2") + 1, "t-n5");
        QCOMPARE(c.deck(), order);
        const QJsonArray deck = c.get("/api/deck?course=pt").json.value("cards").toArray();
        QCOMPARE(DeckCard::fromJson(deck[order.indexOf("t-n1")].toObject())->term, QStringLiteral("um (1)"));

        // The history stays: the answers, the schedule of the changed card, and the removed card's
        // answers, which it still takes (a queued answer must not be refused for ever).
        QCOMPARE(c.answers(), 2);
        // t-n1 was answered easy and is not due, so t-n2 heads numeros.
        QCOMPARE(c.next("course=pt&unit=numeros"), QStringLiteral("t-n2"));
        const QList<UnitStat> units = c.units();
        // numeros now has five cards, with t-n1 still started; casa has three and no started card
        // once t-c3 left.
        QCOMPARE(units[1], (UnitStat{"numeros", 5, 1, 0}));
        QCOMPARE(units[2], (UnitStat{"casa", 3, 0, 0}));
        // The removed card still takes an answer, and that answer counts.
        QVERIFY(c.answer("t-c3", 3).isValid());
        QCOMPARE(c.answers(), 3);

        // A file broken mid-edit leaves the imported deck as it was, rather than retiring its cards.
        QFile broken(m_content.path() + "/deck/pt/numeros.json");
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("[{\"id\": \"t-n1\",");
        broken.close();
        m_service->stop();
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
        // A client without a token is enough, since the deck listing is public; the expected order
        // is the one from the previous import.
        c = Client(m_service->baseUrl());
        QCOMPARE(c.deck(), order);
    }
};

QTEST_GUILESS_MAIN(ServiceStudyTest)
#include "test_service_study.moc"
