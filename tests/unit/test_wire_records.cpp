// Parsing and writing of every record the program receives from the service or stores itself.

#include "core/wire/deck_card.h"
#include "core/wire/entry.h"
#include "core/wire/reading.h"
#include "core/wire/stats.h"
#include "core/wire/study.h"
#include "core/wire/translation.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

using namespace lg;

Q_DECLARE_METATYPE(lg::OptText)

namespace QTest {
template <> inline char* toString(const lg::OptText& value) {
    return value ? QTest::toString(*value) : qstrdup("none");
}
} // namespace QTest

namespace {

QJsonObject parseObject(const char* json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

// A card with every member set, as the service sends it.
const char* const kFullCard = R"({
    "id": "pt-0042", "course": "pt", "term": "autocarro", "trans": "bus",
    "trans_ru": " автобус ", "trans_pt": "", "pos": "noun", "gender": "m",
    "note": "Brazil: ônibus", "ex_t": "Apanho o autocarro.", "ex_trans": "I take the bus.",
    "audio": "autocarro.mp3", "unit": 3, "freq": 812.9, "tags": ["transport", "a1"],
    "entry": {"meanings": [{"trans": "bus", "note": "city"}], "synonyms": [], "grammar": "m."}
})";

Translation piece(const QString& source, const QString& translation, OptText corrected = std::nullopt) {
    Translation t;
    t.source = source;
    t.translation = translation;
    t.correctedSource = std::move(corrected);
    return t;
}

// Parsing `with` and `without` gives equal records.
using SameRecord = std::function<bool(const QJsonObject& with, const QJsonObject& without)>;

template <typename R> SameRecord viaFromJson() {
    return [](const QJsonObject& a, const QJsonObject& b) { return R::fromJson(a) == R::fromJson(b); };
}

// Entries keep their raw object, which differs by construction; compare what was read from it.
std::optional<Entry> entryWithoutRaw(const QJsonObject& object) {
    std::optional<Entry> entry = Entry::tryParse(object);
    if (entry) entry->raw = {};
    return entry;
}

const QHash<QString, SameRecord>& parsers() {
    static const QHash<QString, SameRecord> table{
        {"DeckCard", viaFromJson<DeckCard>()},
        {"MineCard", viaFromJson<MineCard>()},
        {"Meaning", viaFromJson<Meaning>()},
        {"CorpusLine", viaFromJson<CorpusLine>()},
        {"PendingAnswer", viaFromJson<PendingAnswer>()},
        {"Progress", viaFromJson<Progress>()},
        {"StartLevel", viaFromJson<StartLevel>()},
        {"Scenario", viaFromJson<Scenario>()},
        {"CoachTurn", viaFromJson<CoachTurn>()},
        {"Bulletin", viaFromJson<Bulletin>()},
        {"UnitStat", viaFromJson<UnitStat>()},
        {"ReadWord", viaFromJson<ReadWord>()},
        {"ReadResult", viaFromJson<ReadResult>()},
        {"LexHit", viaFromJson<LexHit>()},
        {"ExamplePair", viaFromJson<ExamplePair>()},
        {"VerbRef", viaFromJson<VerbRef>()},
        {"FormHit", viaFromJson<FormHit>()},
        {"Translation", viaFromJson<Translation>()},
        {"PastTranslation", viaFromJson<PastTranslation>()},
        {"Stats", viaFromJson<Stats>()},
        {"Entry",
         [](const QJsonObject& a, const QJsonObject& b) { return entryWithoutRaw(a) == entryWithoutRaw(b); }},
        {"WikiEntry", [](const QJsonObject& a,
                         const QJsonObject& b) { return WikiEntry::tryParse(a) == WikiEntry::tryParse(b); }},
    };
    return table;
}

} // namespace

class TestWireRecords : public QObject {
    Q_OBJECT

  private slots:
    void emptyObjectsTakeFallbacks();
    void wrongTypedKeyCountsAsAbsent_data();
    void wrongTypedKeyCountsAsAbsent();

    void deckCardReadsEveryKey();
    void deckCardRoundTripsThroughItsStoredForm();
    void deckCardWithoutEntryRoundTrips();
    void deckCardTags_data();
    void deckCardTags();
    void recordsWithoutTextIdAreDropped_data();
    void recordsWithoutTextIdAreDropped();
    void audioUrl_data();
    void audioUrl();
    void withEntryReplacesOnlyTheEntry();
    void mineCardSchedule_data();
    void mineCardSchedule();

    void entryPresence_data();
    void entryPresence();
    void entryReadsArticle();

    void pendingAnswerWritesFourKeysInOrder();
    void pastTranslationWritesThreeKeysInOrder();

    void coachTurnKeepsHintsWithPortuguese();
    void bulletinFiltersWordsAndSources();
    void readResultReadsCountsAndWords();
    void wikiEntry_data();
    void wikiEntry();
    void lexHitRoundTrips();
    void statsReadsEverything();

    void translationReadsReply();
    void mergeJoinsPiecesInOrder();
    void mergeCorrectedSourceOnlyWhenSomePieceHasOne();
    void mergeOfOnePieceIsThatPiece();
};

void TestWireRecords::emptyObjectsTakeFallbacks() {
    const std::optional<DeckCard> card = DeckCard::fromJson({{"id", "c1"}});
    QVERIFY(card);
    QCOMPARE(card->course, "pt");
    QCOMPARE(card->term, "");
    QCOMPARE(card->transRu, OptText());
    QCOMPARE(card->freq, 0);
    QVERIFY(card->tags.isEmpty());
    QVERIFY(!card->entry);

    const std::optional<PendingAnswer> answer = PendingAnswer::fromJson({{"card_id", "c1"}});
    QVERIFY(answer);
    QCOMPARE(answer->grade, 3);
    QCOMPARE(answer->exercise, "app");
    QCOMPARE(answer->at, "");

    const ReadWord word = ReadWord::fromJson({});
    QCOMPARE(word.status, "new");
    QVERIFY(word.isNew());
    QVERIFY(!ReadWord::fromJson({{"status", "known"}}).isNew());

    QCOMPARE(FormHit::fromJson({}).person, -1);
    QCOMPARE(UnitStat::fromJson({}).unit, "other");
    QCOMPARE(LexForm{}.kind, "form");
    QVERIFY(!CoachTurn::fromJson({}).done);

    const Stats stats = Stats::fromJson({});
    QCOMPARE(stats.answers, 0);
    QVERIFY(!stats.retention30d);
    QVERIFY(!stats.ciple.grammar);
    QCOMPARE(stats.ciple.wordsTarget, 0);
    QVERIFY(!stats.days); // an older service: no calendar, not an empty one

    const Translation translation = Translation::fromJson({});
    QCOMPARE(translation.translation, "");
    QVERIFY(!translation.detected);
    QVERIFY(translation.corrections.isEmpty());
}

void TestWireRecords::wrongTypedKeyCountsAsAbsent_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QJsonObject>("base");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");

    const QJsonObject card{{"id", "c1"}, {"term", "casa"}};
    const QJsonValue null(QJsonValue::Null);
    auto row = [](const char* name, const char* record, const QJsonObject& base, const char* key,
                  const QJsonValue& value) {
        QTest::newRow(name) << QString(record) << base << QString(key) << value;
    };

    row("card course number", "DeckCard", card, "course", 5);
    row("card term boolean", "DeckCard", card, "term", true);
    row("card trans array", "DeckCard", card, "trans", QJsonArray{"bus"});
    row("card trans_ru null", "DeckCard", card, "trans_ru", null);
    row("card freq text", "DeckCard", card, "freq", "12");
    row("card tags number", "DeckCard", card, "tags", 7);
    row("card tags object", "DeckCard", card, "tags", QJsonObject{{"a", 1}});
    row("card entry number", "DeckCard", card, "entry", 3);
    row("card entry array", "DeckCard", card, "entry", QJsonArray{QJsonObject{{"grammar", "m."}}});
    row("card entry non-JSON text", "DeckCard", card, "entry", "{not json");
    row("mine reps text", "MineCard", card, "reps", "3");
    row("mine due number", "MineCard", card, "due", 20260305);
    row("mine due object", "MineCard", card, "due", QJsonObject{});
    row("meaning note null", "Meaning", {{"trans", "x"}}, "note", null);
    row("corpus tag null", "CorpusLine", {{"t", "x"}}, "tag", null);
    row("entry meanings object", "Entry", {{"synonyms", QJsonArray{"a"}}}, "meanings",
        QJsonObject{{"trans", "x"}});
    row("entry conj array", "Entry", {{"synonyms", QJsonArray{"a"}}}, "conj", QJsonArray{"x"});
    row("entry lit text", "Entry", {{"synonyms", QJsonArray{"a"}}}, "lit", "quote");
    row("answer grade text", "PendingAnswer", {{"card_id", "c1"}}, "grade", "5");
    row("answer exercise number", "PendingAnswer", {{"card_id", "c1"}}, "exercise", 2);
    row("answer at boolean", "PendingAnswer", {{"card_id", "c1"}}, "at", false);
    row("progress answers text", "Progress", {}, "answers", "7");
    row("level upTo text", "StartLevel", {{"key", "a2"}}, "upTo", "1500");
    row("level key number", "StartLevel", {}, "key", 2);
    row("scenario open number", "Scenario", {{"key", "cafe"}}, "open", 1);
    row("coach done text", "CoachTurn", {}, "done", "true");
    row("coach done number", "CoachTurn", {}, "done", 1);
    row("coach hints object", "CoachTurn", {}, "hints", QJsonObject{{"pt", "olá"}});
    row("coach you_fixed number", "CoachTurn", {}, "you_fixed", 4);
    row("bulletin words text", "Bulletin", {}, "words", R"([{"pt":"x"}])");
    row("bulletin day number", "Bulletin", {}, "day", 5);
    row("unit name number", "UnitStat", {}, "unit", 3);
    row("unit total text", "UnitStat", {}, "total", "4");
    row("read word status number", "ReadWord", {}, "status", 0);
    row("read word surface array", "ReadWord", {}, "surface", QJsonArray{});
    row("read result counts array", "ReadResult", {}, "counts", QJsonArray{1, 2});
    row("read result words object", "ReadResult", {}, "words", QJsonObject{{"surface", "a"}});
    row("lex hit term number", "LexHit", {}, "term", 3);
    row("example src number", "ExamplePair", {}, "src", 2);
    row("verb inf boolean", "VerbRef", {}, "inf", true);
    row("form hit person text", "FormHit", {{"verb", "ser"}}, "person", "2");
    row("translation source number", "Translation", {}, "source", 1);
    row("translation corrections object", "Translation", {}, "corrections", QJsonObject{{"wrong", "x"}});
    row("translation detected null", "Translation", {}, "detected", null);
    row("past translation tr number", "PastTranslation", {}, "tr", 5);
    row("stats totals text", "Stats", {}, "totals", "x");
    row("stats retention text", "Stats", {}, "retention_30d", "80");
    row("stats ciple array", "Stats", {}, "ciple", QJsonArray{});
    row("stats forecast object", "Stats", {}, "forecast", QJsonObject{{"day", "x"}});
    row("wiki title number", "WikiEntry", {{"extract", "Lisboa é a capital."}}, "title", 5);
}

void TestWireRecords::wrongTypedKeyCountsAsAbsent() {
    QFETCH(QString, record);
    QFETCH(QJsonObject, base);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);

    QJsonObject with = base;
    with.insert(key, value);
    QJsonObject without = base;
    without.remove(key);
    QVERIFY2(parsers().contains(record), qPrintable(record));
    QVERIFY(parsers().value(record)(with, without));
}

void TestWireRecords::deckCardReadsEveryKey() {
    const std::optional<DeckCard> card = DeckCard::fromJson(parseObject(kFullCard));
    QVERIFY(card);
    QCOMPARE(card->id, "pt-0042");
    QCOMPARE(card->course, "pt");
    QCOMPARE(card->term, "autocarro");
    QCOMPARE(card->trans, "bus");
    QCOMPARE(card->transRu, OptText("автобус"));
    QCOMPARE(card->transPt, OptText()); // present but empty
    QCOMPARE(card->pos, OptText("noun"));
    QCOMPARE(card->gender, OptText("m"));
    QCOMPARE(card->note, OptText("Brazil: ônibus"));
    QCOMPARE(card->exT, OptText("Apanho o autocarro."));
    QCOMPARE(card->exTrans, OptText("I take the bus."));
    QCOMPARE(card->audio, OptText("autocarro.mp3"));
    QCOMPARE(card->unit, OptText("3")); // numbers read as their text
    QCOMPARE(card->freq, 812);
    QCOMPARE(card->tags, (QStringList{"transport", "a1"}));
    QVERIFY(card->entry);
    QCOMPARE(card->entry->grammar, OptText("m."));
    QCOMPARE(card->entry->meanings, (QList<Meaning>{{"bus", OptText("city")}}));
}

void TestWireRecords::deckCardRoundTripsThroughItsStoredForm() {
    const std::optional<DeckCard> card = DeckCard::fromJson(parseObject(kFullCard));
    QVERIFY(card);

    const QJsonObject stored = card->toJson();
    QCOMPARE(stored.size(), 16);
    // The deck file keeps both lists as JSON text.
    QVERIFY(stored.value("tags").isString());
    QCOMPARE(stored.value("tags").toString(), R"(["transport","a1"])");
    QVERIFY(stored.value("entry").isString());
    QCOMPARE(QJsonDocument::fromJson(stored.value("entry").toString().toUtf8()).object(),
             parseObject(kFullCard).value("entry").toObject());
    QVERIFY(stored.value("trans_pt").isNull());
    QCOMPARE(stored.value("freq"), QJsonValue(812));

    QCOMPARE(DeckCard::fromJson(stored), card);

    // The text form writes the keys in their documented order and reads back the same.
    const QByteArray text = card->toJsonText();
    QVERIFY(text.startsWith(R"({"id":"pt-0042","course":"pt","term":"autocarro","trans":"bus","trans_ru":)"));
    QVERIFY(text.indexOf(R"("freq":812,"tags":)") > 0);
    QVERIFY(text.indexOf(R"("entry":)") > text.indexOf(R"("tags":)"));
    QCOMPARE(DeckCard::fromJson(QJsonDocument::fromJson(text).object()), card);
}

void TestWireRecords::deckCardWithoutEntryRoundTrips() {
    const std::optional<DeckCard> card =
        DeckCard::fromJson({{"id", "c9"}, {"course", "en"}, {"tags", QJsonArray{}}});
    QVERIFY(card);
    const QJsonObject stored = card->toJson();
    QVERIFY(stored.value("entry").isNull());
    QCOMPARE(stored.value("tags").toString(), "[]");
    QCOMPARE(DeckCard::fromJson(stored), card);
}

void TestWireRecords::deckCardTags_data() {
    QTest::addColumn<QJsonValue>("tags");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("array") << QJsonValue(QJsonArray{"frase", "a1"}) << QStringList{"frase", "a1"};
    QTest::newRow("text holding array") << QJsonValue(R"(["frase","a1"])") << QStringList{"frase", "a1"};
    QTest::newRow("text not JSON") << QJsonValue("frase, a1") << QStringList{};
    QTest::newRow("text holding object") << QJsonValue(R"({"frase":1})") << QStringList{};
}

void TestWireRecords::deckCardTags() {
    QFETCH(QJsonValue, tags);
    QFETCH(QStringList, expected);
    const std::optional<DeckCard> card = DeckCard::fromJson({{"id", "c1"}, {"tags", tags}});
    QVERIFY(card);
    QCOMPARE(card->tags, expected);
}

void TestWireRecords::recordsWithoutTextIdAreDropped_data() {
    QTest::addColumn<QJsonValue>("id"); // undefined: key left out

    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("number") << QJsonValue(42);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("object") << QJsonValue(QJsonObject{{"id", "c1"}});
}

void TestWireRecords::recordsWithoutTextIdAreDropped() {
    QFETCH(QJsonValue, id);
    QJsonObject card{{"term", "casa"}, {"trans", "house"}, {"due", "2026-03-05T14:07:09"}};
    QJsonObject answer{{"grade", 4}, {"exercise", "typing"}};
    if (!id.isUndefined()) {
        card.insert("id", id);
        answer.insert("card_id", id);
    }
    QVERIFY(!DeckCard::fromJson(card));
    QVERIFY(!MineCard::fromJson(card));
    QVERIFY(!PendingAnswer::fromJson(answer));
}

void TestWireRecords::audioUrl_data() {
    QTest::addColumn<QJsonValue>("audio");
    QTest::addColumn<OptText>("expected");

    const QString base = "https://lingrove.test";
    QTest::newRow("file name") << QJsonValue("casa_01.mp3") << OptText(base + "/lingrove/audio/casa_01.mp3");
    QTest::newRow("single blank") << QJsonValue(" ") << OptText();
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << OptText();
}

void TestWireRecords::audioUrl() {
    QFETCH(QJsonValue, audio);
    QFETCH(OptText, expected);
    QJsonObject object{{"id", "c1"}};
    if (!audio.isUndefined()) object.insert("audio", audio);
    const std::optional<DeckCard> card = DeckCard::fromJson(object);
    QVERIFY(card);
    QCOMPARE(card->audioUrl("https://lingrove.test"), expected);
}

void TestWireRecords::withEntryReplacesOnlyTheEntry() {
    const std::optional<DeckCard> card = DeckCard::fromJson(parseObject(kFullCard));
    QVERIFY(card);
    const std::optional<Entry> other = Entry::tryParse(QJsonObject{{"synonyms", QJsonArray{"machimbombo"}}});
    QVERIFY(other);

    DeckCard expected = *card;
    expected.entry = other;
    QCOMPARE(card->withEntry(other), expected);

    const DeckCard bare = card->withEntry(std::nullopt);
    QVERIFY(!bare.entry);
    QCOMPARE(bare.withEntry(card->entry), *card);
}

void TestWireRecords::mineCardSchedule_data() {
    QTest::addColumn<QJsonValue>("due");
    QTest::addColumn<QDateTime>("expected"); // invalid: none

    QTest::newRow("UTC") << QJsonValue("2026-03-05T14:07:09Z")
                         << QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC);
    QTest::newRow("offset and millis") << QJsonValue("2026-03-05T14:07:09.250+01:00")
                                       << QDateTime(QDate(2026, 3, 5), QTime(13, 7, 9, 250), Qt::UTC);
    QTest::newRow("unparseable") << QJsonValue("next week") << QDateTime();
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QDateTime();
}

void TestWireRecords::mineCardSchedule() {
    QFETCH(QJsonValue, due);
    QFETCH(QDateTime, expected);
    QJsonObject object{{"id", "mine-1"}, {"term", "chávena"}, {"reps", 4.0}};
    if (!due.isUndefined()) object.insert("due", due);
    const std::optional<MineCard> mine = MineCard::fromJson(object);
    QVERIFY(mine);
    QCOMPARE(mine->card, DeckCard::fromJson(object));
    QCOMPARE(mine->reps, 4);
    QCOMPARE(mine->due.has_value(), expected.isValid());
    if (mine->due) QCOMPARE(mine->due->toUTC(), expected);
}

void TestWireRecords::entryPresence_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("present");

    const QJsonArray none;
    QTest::newRow("only empty lists, no grammar") << QJsonValue(QJsonObject{{"meanings", none},
                                                                            {"synonyms", none},
                                                                            {"collocations", none},
                                                                            {"conj", QJsonObject{}},
                                                                            {"lit", none},
                                                                            {"corpus", none}})
                                                  << false;
    QTest::newRow("blank grammar") << QJsonValue(QJsonObject{{"grammar", "  "}, {"meanings", none}}) << false;
    QTest::newRow("conj holding only texts")
        << QJsonValue(QJsonObject{{"conj", QJsonObject{{"participio", "falado"}, {"gerundio", "falando"}}}})
        << false;
    QTest::newRow("conj with an empty tense")
        << QJsonValue(QJsonObject{{"conj", QJsonObject{{"presente", QJsonArray{}}}}}) << false;
    QTest::newRow("meanings holding no objects")
        << QJsonValue(QJsonObject{{"meanings", QJsonArray{"bus"}}}) << false;
    QTest::newRow("grammar only") << QJsonValue(QJsonObject{{"grammar", "f."}}) << true;
    QTest::newRow("one synonym as JSON text") << QJsonValue(QJsonObject{{"synonyms", R"(["lar"])"}}) << true;
    QTest::newRow("one corpus line") << QJsonValue(QJsonObject{{"corpus", QJsonArray{QJsonObject{}}}})
                                     << true;
    QTest::newRow("text holding an article") << QJsonValue(R"({"meanings":[{"trans":"house"}]})") << true;
    QTest::newRow("text holding an empty article") << QJsonValue(R"({"meanings":[]})") << false;
    QTest::newRow("text not JSON") << QJsonValue("{meanings") << false;
    QTest::newRow("text holding an array") << QJsonValue(R"([{"grammar":"f."}])") << false;
    QTest::newRow("blank text") << QJsonValue("   ") << false;
    QTest::newRow("number") << QJsonValue(1) << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
}

void TestWireRecords::entryPresence() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, present);
    QCOMPARE(Entry::tryParse(value).has_value(), present);
    // A card carries the same outcome.
    const std::optional<DeckCard> card = DeckCard::fromJson({{"id", "c1"}, {"entry", value}});
    QVERIFY(card);
    QCOMPARE(card->entry.has_value(), present);
}

void TestWireRecords::entryReadsArticle() {
    const QJsonObject article = parseObject(R"({
        "meanings": [{"trans": " to speak ", "note": "  "}, "stray", {"trans": 7, "note": "informal"}],
        "synonyms": "[\"conversar\", \"dizer\"]",
        "collocations": [{"t": "falar alto", "trans": "to speak loudly"}, {"t": 1}],
        "grammar": "verbo regular",
        "conj": {"presente": ["falo", "falas", null], "participio": "falado",
                 "imperfeito": "[\"falava\"]", "futuro": []},
        "lit": [{"text": "Falar é fácil.", "src": "Provérbio"}],
        "corpus": [{"t": "Ela fala baixo.", "tag": "news"}, {"t": "Falei."}],
        "extra": {"kept": true}
    })");
    const std::optional<Entry> entry = Entry::tryParse(article);
    QVERIFY(entry);
    QCOMPARE(entry->raw, article);
    QCOMPARE(entry->meanings, (QList<Meaning>{{"to speak", OptText()}, {"7", OptText("informal")}}));
    QCOMPARE(entry->synonyms, (QStringList{"conversar", "dizer"}));
    QCOMPARE(entry->collocations, (QList<Collocation>{{"falar alto", "to speak loudly"}, {"1", ""}}));
    QCOMPARE(entry->grammar, OptText("verbo regular"));
    // Tenses with forms only; the participle text and the empty tense are left out.
    const TenseTable expected{{"imperfeito", {"falava"}}, {"presente", {"falo", "falas", ""}}};
    QCOMPARE(entry->conjugation, expected);
    QCOMPARE(entry->quotes, (QList<Quote>{{"Falar é fácil.", "Provérbio"}}));
    QCOMPARE(entry->corpus, (QList<CorpusLine>{{"Ela fala baixo.", OptText("news")}, {"Falei.", OptText()}}));
}

void TestWireRecords::pendingAnswerWritesFourKeysInOrder() {
    const PendingAnswer answer{"pt-0042", 4, "typing", "2026-03-05T14:07:09.123456"};
    QCOMPARE(answer.toJsonText(),
             QByteArray(
                 R"({"card_id":"pt-0042","grade":4,"exercise":"typing","at":"2026-03-05T14:07:09.123456"})"));
    QCOMPARE(answer.toJson().keys(), (QStringList{"at", "card_id", "exercise", "grade"}));
    QCOMPARE(PendingAnswer::fromJson(answer.toJson()), answer);
    QCOMPARE(PendingAnswer::fromJson({{"card_id", "c1"}, {"grade", 1.7}}),
             (PendingAnswer{"c1", 1, "app", ""}));
    // The device link it was given under follows, when known.
    const PendingAnswer linked{"pt-0042", 4, "typing", "2026-03-05T14:07:09.123456", "3f9c2a7e5b1d4c60"};
    QCOMPARE(linked.toJsonText(), QByteArray(R"({"card_id":"pt-0042","grade":4,"exercise":"typing",)"
                                             R"("at":"2026-03-05T14:07:09.123456","account":"3f9c2a7e5b1d4c60"})"));
    QCOMPARE(PendingAnswer::fromJson(linked.toJson()), linked);
}

void TestWireRecords::pastTranslationWritesThreeKeysInOrder() {
    const PastTranslation past{"Bom dia", "Good morning", "pt->en"};
    QCOMPARE(past.toJsonText(), QByteArray(R"({"src":"Bom dia","tr":"Good morning","dir":"pt->en"})"));
    QCOMPARE(PastTranslation::fromJson(past.toJson()), past);
}

void TestWireRecords::coachTurnKeepsHintsWithPortuguese() {
    const CoachTurn turn = CoachTurn::fromJson(parseObject(R"({
        "reply": "Bom dia! O que deseja?", "note": "formal", "gloss": "Good morning! What would you like?",
        "done": true, "you_gloss": "A coffee", "you_fixed": "Um café, por favor.",
        "hints": [{"en": "A coffee", "pt": "Um café"}, {"en": "no pt"}, {"en": "x", "pt": ""}, 3, {"pt": "Obrigado"}]
    })"));
    QCOMPARE(turn.reply, "Bom dia! O que deseja?");
    QCOMPARE(turn.note, "formal");
    QCOMPARE(turn.gloss, "Good morning! What would you like?");
    QVERIFY(turn.done);
    QCOMPARE(turn.youGloss, "A coffee");
    QCOMPARE(turn.youFixed, "Um café, por favor.");
    QCOMPARE(turn.hints, (QList<CoachTurn::Hint>{{"A coffee", "Um café"}, {"", "Obrigado"}}));
}

void TestWireRecords::bulletinFiltersWordsAndSources() {
    const Bulletin bulletin = Bulletin::fromJson(parseObject(R"({
        "day": "2026-03-05", "text": "Chove em Lisboa.",
        "words": [{"gloss": "rains", "pt": "chove"}, {"gloss": "orphan"}, {"pt": "Lisboa"}],
        "sources": [{"link": "https://a.pt", "title": "Público", "feed": "Público — Últimas"}, {"link": "https://b.pt"},
                    {"title": "RTP", "feed": 7}]
    })"));
    QCOMPARE(bulletin.day, "2026-03-05");
    QCOMPARE(bulletin.text, "Chove em Lisboa.");
    QCOMPARE(bulletin.words, (QList<Bulletin::Word>{{"rains", "chove"}, {"", "Lisboa"}}));
    QCOMPARE(bulletin.sources, (QList<Bulletin::Source>{{"https://a.pt", "Público", "Público — Últimas"}, {"", "RTP", ""}}));
}

void TestWireRecords::readResultReadsCountsAndWords() {
    const ReadResult result = ReadResult::fromJson(parseObject(R"({
        "text": "O gato dorme.",
        "words": [{"surface": "gato", "lemma": "gato", "gloss": "cat", "pos": "noun", "status": "known",
                   "audio": "gato.mp3"},
                  {"surface": "dorme", "lemma": "dormir", "gloss": "sleeps", "pos": " "}, 5],
        "counts": {"new": 1, "in_deck": 2.0, "known": 3}
    })"));
    QCOMPARE(result.text, "O gato dorme.");
    QCOMPARE(result.newCount, 1);
    QCOMPARE(result.inDeck, 2);
    QCOMPARE(result.known, 3);
    QCOMPARE(result.words.size(), 2);
    QCOMPARE(result.words[0],
             (ReadWord{"gato", "gato", "cat", OptText("noun"), "known", OptText("gato.mp3")}));
    QVERIFY(!result.words[0].isNew());
    QCOMPARE(result.words[1].lemma, "dormir");
    QCOMPARE(result.words[1].pos, OptText());
    QVERIFY(result.words[1].isNew());
}

void TestWireRecords::wikiEntry_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("extract");

    QTest::newRow("full") << QJsonValue(QJsonObject{{"lang", "pt"},
                                                    {"title", "Lisboa"},
                                                    {"extract", " Lisboa é a capital. "},
                                                    {"url", "https://pt.wikipedia.org/wiki/Lisboa"}})
                          << true << "Lisboa é a capital.";
    QTest::newRow("blank extract") << QJsonValue(QJsonObject{{"title", "Lisboa"}, {"extract", " "}}) << false
                                   << "";
    QTest::newRow("no extract") << QJsonValue(QJsonObject{{"title", "Lisboa"}}) << false << "";
    QTest::newRow("text") << QJsonValue(R"({"extract":"x"})") << false << "";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << "";
}

void TestWireRecords::wikiEntry() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, present);
    QFETCH(QString, extract);
    const std::optional<WikiEntry> wiki = WikiEntry::tryParse(value);
    QCOMPARE(wiki.has_value(), present);
    if (!wiki) return;
    QCOMPARE(wiki->extract, extract);
    QCOMPARE(wiki->lang, value["lang"].toString());
    QCOMPARE(wiki->title, value["title"].toString());
    QCOMPARE(wiki->url, value["url"].toString());
}

void TestWireRecords::lexHitRoundTrips() {
    const LexHit hit = LexHit::fromJson(parseObject(
        R"({"term": "pequeno-almoço", "trans": "breakfast", "trans_ru": "завтрак", "pos": "noun"})"));
    QCOMPARE(hit, (LexHit{"pequeno-almoço", "breakfast", OptText("завтрак"), OptText(), OptText("noun"),
                          OptText()}));
    const QJsonObject json = hit.toJson();
    QCOMPARE(json.keys(), (QStringList{"gender", "pos", "term", "trans", "trans_pt", "trans_ru"}));
    QVERIFY(json.value("gender").isNull());
    QCOMPARE(LexHit::fromJson(json), hit);

    const ExamplePair pair{"Bom dia.", "Good morning."};
    QCOMPARE(ExamplePair::fromJson(pair.toJson()), pair);
}

void TestWireRecords::statsReadsEverything() {
    const Stats stats = Stats::fromJson(parseObject(R"({
        "totals": {"pt_words": 120, "en_words": 15, "drills": 40, "learned": 88, "due_now": 7, "answers": 1034},
        "forecast": [{"day": "2026-03-06", "n": 12}, {"day": "2026-03-07"}],
        "by_exercise": [{"exercise": "choice", "n": 300, "pct": 91.6}, {"exercise": "typing", "n": 20}],
        "weakest": [{"id": "pt-7", "lapses": 5, "term": "saudade", "trans": "longing"}],
        "retention_30d": 87,
        "ciple": {"vocabulary": 40, "grammar": 35, "overall": 38, "words_learned": 600, "words_target": 1500},
        "days": [{"date": "2026-03-05", "answers": 12}, {"date": "2026-03-06"}, 3]
    })"));
    QCOMPARE(stats.ptWords, 120);
    QCOMPARE(stats.enWords, 15);
    QCOMPARE(stats.drills, 40);
    QCOMPARE(stats.learned, 88);
    QCOMPARE(stats.dueNow, 7);
    QCOMPARE(stats.answers, 1034);
    QCOMPARE(stats.forecast, (QList<Stats::ForecastDay>{{"2026-03-06", 12}, {"2026-03-07", 0}}));
    QCOMPARE(stats.byExercise,
             (QList<Stats::ExerciseShare>{{"choice", 300, 91}, {"typing", 20, std::nullopt}}));
    QCOMPARE(stats.weakest, (QList<Stats::WeakCard>{{"pt-7", 5, "saudade", "longing"}}));
    QCOMPARE(stats.retention30d, std::optional<int>(87));
    QCOMPARE(stats.ciple, (Ciple{40, 35, std::nullopt, std::nullopt, 38, 600, 1500}));
    QCOMPARE(stats.days, (std::optional<QList<Stats::StudyDay>>(
                             QList<Stats::StudyDay>{{"2026-03-05", 12}, {"2026-03-06", 0}})));
}

void TestWireRecords::translationReadsReply() {
    const QJsonObject reply = parseObject(R"({
        "source": "Eu quero um cafe", "direction": "pt->en", "detected": "pt",
        "translation": "I want a coffee", "corrected_source": "Eu quero um café",
        "corrections": [{"wrong": "cafe", "right": "café", "why": "accent"}, "x"],
        "literal": "I want one coffee", "register": " neutral ",
        "br_diff": [{"pt": "um café", "br": "um cafezinho", "gloss": "a coffee"}],
        "note": ""
    })");
    const Translation t = Translation::fromJson(reply);
    QCOMPARE(t.source, "Eu quero um cafe");
    QCOMPARE(t.direction, "pt->en");
    QCOMPARE(t.detected, OptText("pt"));
    QCOMPARE(t.translation, "I want a coffee");
    QCOMPARE(t.correctedSource, OptText("Eu quero um café"));
    QCOMPARE(t.corrections, (QList<Correction>{{"cafe", "café", "accent"}}));
    QCOMPARE(t.literal, OptText("I want one coffee"));
    QCOMPARE(t.registerRemark, OptText("neutral"));
    QCOMPARE(t.brDiff, (QList<BrDiff>{{"um café", "um cafezinho", "a coffee"}}));
    QCOMPARE(t.note, OptText());
    QCOMPARE(Translation::fromJson(t.toJson()), t);
}

void TestWireRecords::mergeJoinsPiecesInOrder() {
    Translation first = piece("Um.", "One.");
    first.direction = "pt->en";
    first.detected = "pt";
    first.registerRemark = "formal";
    first.note = "first note";
    first.literal = "One (lit.)";
    first.corrections = {{"a", "b", "c"}};
    first.brDiff = {{"comboio", "trem", "train"}};
    Translation second = piece("Dois.", "Two.");
    second.direction = "en->pt";
    second.detected = "en";
    second.registerRemark = "informal";
    second.note = "second note";
    second.corrections = {{"d", "e", "f"}};
    second.brDiff = {{"autocarro", "ônibus", "bus"}};

    const Translation merged = Translation::merge({first, second});
    QCOMPARE(merged.source, "Um.\n\nDois.");
    QCOMPARE(merged.translation, "One.\n\nTwo.");
    QCOMPARE(merged.direction, "pt->en");
    QCOMPARE(merged.detected, OptText("pt"));
    QCOMPARE(merged.registerRemark, OptText("formal"));
    QCOMPARE(merged.note, OptText("first note"));
    QCOMPARE(merged.literal, OptText());
    QCOMPARE(merged.corrections, (QList<Correction>{{"a", "b", "c"}, {"d", "e", "f"}}));
    QCOMPARE(merged.brDiff, (QList<BrDiff>{{"comboio", "trem", "train"}, {"autocarro", "ônibus", "bus"}}));
}

void TestWireRecords::mergeCorrectedSourceOnlyWhenSomePieceHasOne() {
    const QList<Translation> pieces{piece("Um cafe.", "A coffee."),
                                    piece("Dois cafe.", "Two coffees.", "Dois cafés."),
                                    piece("Tres.", "Three.")};
    QCOMPARE(Translation::merge(pieces).correctedSource, OptText("Um cafe.\n\nDois cafés.\n\nTres."));

    const QList<Translation> clean{piece("Um.", "One."), piece("Dois.", "Two.", ""),
                                   piece("Três.", "Three.")};
    QCOMPARE(Translation::merge(clean).correctedSource, OptText());
}

void TestWireRecords::mergeOfOnePieceIsThatPiece() {
    Translation only = piece("Olá.", "Hello.", "Olá!");
    only.literal = "Hello (lit.)"; // a merge of several drops it; a single piece keeps it
    QCOMPARE(Translation::merge({only}), only);
    QCOMPARE(Translation::merge({}), Translation{});
}

QTEST_GUILESS_MAIN(TestWireRecords)
#include "test_wire_records.moc"
