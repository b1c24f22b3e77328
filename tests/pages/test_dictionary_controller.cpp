// The Dictionary page without a screen: the deck's fold and score, the filters, units and tags,
// the recent cards, the tag request from the phrasebook, the suggestions a moment after typing
// (pack, service, other course, Cyrillic, newest request), the look-up and its messages, the form
// note and the pack offers with the catalogue's figures.

#include "data/inbox.h"
#include "data/notifiers.h"
#include "lang/pack/gzip.h"
#include "pages/dictionary/dictionary_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Compact JSON bytes for a scripted reply body.
QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds a deck card with only the fields these tests read; unit and the Russian meaning stay
// unset unless given.
DeckCard card(const QString& id, const QString& term, const QString& trans = {}, int freq = 0,
              const QStringList& tags = {}, const std::optional<QString>& unit = std::nullopt,
              const std::optional<QString>& ru = std::nullopt) {
    DeckCard c;
    c.id = id;
    c.term = term;
    c.trans = trans;
    c.freq = freq;
    c.tags = tags;
    c.unit = unit;
    c.transRu = ru;
    return c;
}

// listCards returns row indexes into the deck; mapping them to ids makes the expected orders
// readable.
QStringList idsOf(const QList<DeckCard>& deck, const QList<int>& rows) {
    QStringList out;
    for (int row : rows) out.append(deck.at(row).id);
    return out;
}

// A pack row in the short keys a pack file uses (t term, e meaning, r rank); p, the part of
// speech, is added only when given.
QJsonObject packRow(const QString& term, const QString& en, int rank, const QString& pos = {}) {
    QJsonObject row{{u"t"_s, term}, {u"e"_s, en}, {u"r"_s, rank}};
    if (!pos.isEmpty()) row.insert(u"p"_s, pos);
    return row;
}

// A scripted service: /api/search answers from `search` by course and query, /api/lookup with
// `lookupStatus` (and `lookupCard` when 200), /api/translate with the query in capitals.
struct Fixture : AppFixture {
    // Both arguments go to AppFixture: a catalogue file for the pack offers and a service address,
    // used by the tests that need one nothing listens on.
    explicit Fixture(QString catalogue = {}, QString serviceUrl = {}) : AppFixture(serviceUrl, catalogue) {
        server.setHandler([this](const RecordedRequest& r) { return reply(r); });
        controller = std::make_unique<DictionaryController>(*services);
        // Time limits a test can wait out.
        controller->setTimeLimits(1500, 1500, 1500);
    }

    // Reads the request path as a URL so that q and course come from its query string;
    // FullyDecoded turns a percent-encoded Cyrillic query back into letters, so keys like
    // "pt|кошка" match.
    ScriptedReply reply(const RecordedRequest& r) {
        const QUrlQuery query(QUrl(QString::fromUtf8(r.path)));
        const QString q = query.queryItemValue(u"q"_s, QUrl::FullyDecoded);
        if (r.path.startsWith("/api/search")) {
            const QString course = query.queryItemValue(u"course"_s);
            // An unknown "course|q" gets the default empty object, i.e. a 200 with no words;
            // searchDelay holds the answer back per query, 0 when unset.
            ScriptedReply s = ScriptedReply::json(200, jsonBytes(search.value(course + u'|' + q)));
            s.delayMs = searchDelay.value(q);
            return s;
        }
        if (r.path.startsWith("/api/lookup")) {
            // A reply marked never is not answered at all, so the lookup can only end by the
            // controller's own time limit.
            if (lookupNever) {
                ScriptedReply s;
                s.never = true;
                return s;
            }
            if (lookupStatus != 200) return ScriptedReply::json(lookupStatus, "{\"error\":\"lookup broke\"}");
            // A 200 without a card is an empty object, which stands for a word the service does
            // not know.
            return ScriptedReply::json(200, lookupCard ? jsonBytes({{u"card"_s, lookupCard->toJson()}}) : "{}");
        }
        if (r.path == "/api/translate") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // Every direction asked is recorded in order, so a test can see whether a translation
            // was requested and which way.
            translateDirections.append(body.value(u"direction"_s).toString());
            const QString text = body.value(u"text"_s).toString();
            // A word the translator does not know comes back as written.
            const QString translation = text.startsWith(u"unknown"_s) ? text : text.toUpper() + u", outro"_s;
            return ScriptedReply::json(200, jsonBytes({{u"source"_s, text},
                                                       {u"translation"_s, translation},
                                                       {u"direction"_s, body.value(u"direction"_s)}}));
        }
        // Deck requests get an empty deck, so only decks saved in a test fill the controller.
        if (r.path.startsWith("/api/deck")) return ScriptedReply::json(200, "{\"cards\":[]}");
        return ScriptedReply::json(404, "{\"error\":\"no script\"}");
    }

    // Scripts what /api/search returns for one course and query: each term becomes a word whose
    // meaning is the term plus " (en)", and form, when given, is sent as from_form.
    void answer(const QString& course, const QString& q, const QStringList& terms,
                std::optional<QJsonObject> form = std::nullopt) {
        QJsonArray words;
        for (const QString& term : terms)
            words.append(QJsonObject{{u"term"_s, term}, {u"trans"_s, term + u" (en)"_s}});
        QJsonObject body{{u"words"_s, words}};
        if (form) body.insert(u"from_form"_s, *form);
        search.insert(course + u'|' + q, body);
    }
    // The /api/search requests as "course|q", in order.
    QStringList searches() const {
        QStringList out;
        for (const RecordedRequest& r : server.requests()) {
            if (!r.path.startsWith("/api/search")) continue;
            const QUrlQuery query(QUrl(QString::fromUtf8(r.path)));
            out.append(query.queryItemValue(u"course"_s) + u'|' + query.queryItemValue(u"q"_s, QUrl::FullyDecoded));
        }
        return out;
    }
    // Writes the rows gzipped under packs/<id>.json.gz in the fixture's directory, creating packs
    // first; an empty row list still makes a file.
    void writePack(const QString& id, const QJsonArray& rows) const {
        QDir().mkpath(path(u"packs"_s));
        QFile file(path(u"packs/"_s + id + u".json.gz"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gzip(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    }
    // Saves only the interface language, keeping the other settings as they are.
    void setUi(const QString& ui) {
        Settings::Changes changes;
        changes.ui = ui;
        services->settings().saveSettings(services->settings().settings().copyWith(changes));
    }
    // Feeds the field first, as typing would, then runs the search itself on the trimmed text and
    // awaits it, so a test need not wait for the delay after typing.
    void suggest(const QString& q) {
        controller->onTyped(q);
        QVERIFY(runTask(controller->suggest(q.trimmed())).ok());
    }
    const DictionaryController::State& state() const { return controller->state(); }

    QHash<QString, QJsonObject> search;
    QHash<QString, int> searchDelay;
    int lookupStatus = 200;
    bool lookupNever = false;
    std::optional<DeckCard> lookupCard;
    QStringList translateDirections;
    std::unique_ptr<DictionaryController> controller;
};

} // namespace

class DictionaryControllerTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row is text and its expected fold: lower case with accents, cedilla and the tildes of ñ
    // and ü dropped, and apostrophe-like marks removed.
    void foldKeepsWhatTheDeckSearchExpects_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents and cedilla") << u"Açúcar À Mão"_s << u"acucar a mao"_s;
        QTest::newRow("apostrophes dropped") << u"d'água pão’s `x´"_s << u"dagua paos x"_s;
        QTest::newRow("ñ and ü") << u"Ñandú pingüim"_s << u"nandu pinguim"_s;
        // Unlike the offline search's fold: ë and the combining accent stay, nothing is trimmed.
        QTest::newRow("ë stays") << u"Noël"_s << u"noël"_s;
        QTest::newRow("combining accent stays") << u"cafe\u0301"_s << u"cafe\u0301"_s;
        QTest::newRow("not trimmed") << u" Gato "_s << u" gato "_s;
        QTest::newRow("Cyrillic lowered") << u"Кот"_s << u"кот"_s;
    }
    void foldKeepsWhatTheDeckSearchExpects() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(DictionaryController::fold(text), folded);
    }

    // A lower score ranks higher: 0 for the term or a whole word in it, 1 for a whole word of a
    // meaning, 2 for the term's start, 3 for a word start inside the term or meaning, 4 for a
    // tag's start, and kNotListed when nothing matches.
    void scoreRanksTermMeaningPrefixInsideAndTag_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("trans");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("score");
        const QStringList none;
        QTest::newRow("term equal") << u"gato"_s << u"cat"_s << QString() << none << u"gato"_s << 0;
        QTest::newRow("equal after folding") << u"Café"_s << u"coffee"_s << QString() << none << u"cafe"_s << 0;
        QTest::newRow("whole word in a longer term") << u"o gato preto"_s << u"black cat"_s << QString() << none
                                                     << u"gato"_s << 0;
        QTest::newRow("whole word of the meaning") << u"casa"_s << u"house, home"_s << QString() << none
                                                   << u"home"_s << 1;
        QTest::newRow("term starts with it") << u"gatos"_s << u"cats"_s << QString() << none << u"gato"_s << 2;
        QTest::newRow("word start inside the term") << u"o gatinho"_s << u"kitten"_s << QString() << none
                                                    << u"gat"_s << 3;
        QTest::newRow("word start inside the meaning") << u"rato"_s << u"housemouse"_s << QString() << none
                                                       << u"house"_s << 3;
        QTest::newRow("tag start only") << u"mesa"_s << u"table"_s << QString() << QStringList{u"Mobília"_s}
                                        << u"mobi"_s << 4;
        QTest::newRow("inside a word is no match") << u"desgato"_s << u"wear"_s << QString() << none << u"gato"_s
                                                   << DictionaryController::kNotListed;
        // Cyrillic letters are boundaries: a Russian query is found inside words.
        QTest::newRow("кот in скот") << u"скот"_s << u"cattle"_s << QString() << none << u"кот"_s << 0;
        QTest::newRow("кот in котлета") << u"котлета"_s << u"cutlet"_s << QString() << none << u"кот"_s << 0;
        QTest::newRow("кот in the Russian meaning") << u"gado"_s << u"cattle"_s << u"скотина"_s << none << u"кот"_s
                                                    << 1;
    }
    void scoreRanksTermMeaningPrefixInsideAndTag() {
        QFETCH(QString, term);
        QFETCH(QString, trans);
        QFETCH(QString, ru);
        QFETCH(QStringList, tags);
        QFETCH(QString, query);
        QFETCH(int, score);
        const DeckCard c = card(u"c"_s, term, trans, 0, tags, std::nullopt,
                                ru.isEmpty() ? std::nullopt : std::optional<QString>(ru));
        // The query is folded here, as listCards does before scoring, so "cafe" meets the folded
        // "Café".
        QCOMPARE(DictionaryController::score(c, DictionaryController::fold(query)), score);
    }

    void listedCardsAreOrderedByScoreThenFrequency() {
        const QList<DeckCard> deck{
            card(u"tagged"_s, u"mesa"_s, u"table"_s, 1, {u"gatos"_s}),
            card(u"prefix-rare"_s, u"gatinho"_s, u"kitten"_s, 900),
            card(u"term"_s, u"gato"_s, u"cat"_s, 500),
            card(u"prefix-common"_s, u"gatuno"_s, u"thief"_s, 20),
            card(u"unrelated"_s, u"cão"_s, u"dog"_s, 1),
        };
        // "  Gat " is trimmed and folded to "gat". gatinho, gato and gatuno all start with it
        // (score 2) and are ordered by freq ascending, 20, 500, 900; mesa only has a tag starting
        // "gat" (4); cão does not match.
        QCOMPARE(idsOf(deck, DictionaryController::listCards(deck, u"  Gat "_s, {}, {}, false, {})),
                 (QStringList{u"prefix-common"_s, u"term"_s, u"prefix-rare"_s, u"tagged"_s}));
        // "gato" is the whole term of one card (0) and the start of mesa's tag "gatos" (4);
        // gatinho and gatuno do not start with "gato", so they drop out.
        QCOMPARE(idsOf(deck, DictionaryController::listCards(deck, u"gato"_s, {}, {}, false, {})),
                 (QStringList{u"term"_s, u"tagged"_s}));
        // No query: deck order.
        QCOMPARE(DictionaryController::listCards(deck, u"   "_s, {}, {}, false, {}), (QList<int>{0, 1, 2, 3, 4}));
    }

    void filtersCombine() {
        const QList<DeckCard> deck{
            card(u"a"_s, u"casa"_s, u"house"_s, 1, {u"lar"_s}, u"casa"_s),
            card(u"b"_s, u"sala"_s, u"room"_s, 2, {u"lar"_s}, u"casa"_s),
            card(u"c"_s, u"cozinha"_s, u"kitchen"_s, 3, {}, u"casa"_s),
            card(u"d"_s, u"lar doce lar"_s, u"home"_s, 4, {u"lar"_s}, u"frases"_s),
            card(u"e"_s, u"coisa"_s, u"thing"_s, 5, {}),
        };
        // Unit, tag and favourites are all applied together; q defaults to empty, which keeps the
        // filtered cards in deck order.
        const auto listed = [&deck](std::optional<QString> unit, std::optional<QString> tag, bool fav,
                                    const QStringList& favs, const QString& q = {}) {
            return idsOf(deck, DictionaryController::listCards(deck, q, unit, tag, fav, favs));
        };
        QCOMPARE(listed(u"casa"_s, {}, false, {}), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(listed(u"casa"_s, u"lar"_s, false, {}), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(listed(u"casa"_s, u"lar"_s, true, {u"b"_s, u"d"_s}), QStringList{u"b"_s});
        QCOMPARE(listed({}, u"lar"_s, true, {u"b"_s, u"d"_s}), (QStringList{u"b"_s, u"d"_s}));
        // The unit "other" holds the cards that have no unit at all, here only "e".
        QCOMPARE(listed(u"other"_s, {}, false, {}), QStringList{u"e"_s});
        // The query scores only what the filters leave.
        QCOMPARE(listed(u"casa"_s, {}, false, {}, u"lar"_s), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(listed(u"casa"_s, {}, false, {}, u"doce"_s), QStringList());
        // With the lar tag filter and the query "lar", d has lar as a whole word of its term (0),
        // while a and b match only by tag (4), so d comes first.
        QCOMPARE(listed({}, u"lar"_s, false, {}, u"lar"_s), (QStringList{u"d"_s, u"a"_s, u"b"_s}));
    }

    // In the pt course basics and comida lead in that order, and the rest follow alphabetically,
    // with "other" for the card without a unit sorted among them.
    void unitsFollowTheCourseOrderThenTheRestSorted() {
        const QList<DeckCard> deck{card(u"1"_s, u"a"_s, {}, 0, {}, u"zeta"_s),
                                   card(u"2"_s, u"b"_s, {}, 0, {}, u"comida"_s),
                                   card(u"3"_s, u"c"_s, {}, 0, {}),
                                   card(u"4"_s, u"d"_s, {}, 0, {}, u"basics"_s),
                                   card(u"5"_s, u"e"_s, {}, 0, {}, u"alfa"_s),
                                   card(u"6"_s, u"f"_s, {}, 0, {}, u"comida"_s)};
        QCOMPARE(DictionaryController::unitsOf(deck, u"pt"_s),
                 (QStringList{u"basics"_s, u"comida"_s, u"alfa"_s, u"other"_s, u"zeta"_s}));
        // "basics" is not an English unit.
        QCOMPARE(DictionaryController::unitsOf(deck, u"en"_s),
                 (QStringList{u"alfa"_s, u"basics"_s, u"comida"_s, u"other"_s, u"zeta"_s}));
    }

    // Tags come most used first, ties alphabetically: over the whole deck c is used 3 times, b
    // twice, a and z once; within u1 b leads with 2 and a comes before c.
    void tagsInViewAreCountedWithinTheUnit() {
        QList<DeckCard> deck{card(u"1"_s, u"a"_s, {}, 0, {u"b"_s, u"a"_s}, u"u1"_s),
                             card(u"2"_s, u"b"_s, {}, 0, {u"b"_s, u"c"_s}, u"u1"_s),
                             card(u"3"_s, u"c"_s, {}, 0, {u"c"_s, u"z"_s}, u"u2"_s),
                             card(u"4"_s, u"d"_s, {}, 0, {u"c"_s}, u"u2"_s)};
        QCOMPARE(DictionaryController::tagsInView(deck, {}), (QStringList{u"c"_s, u"b"_s, u"a"_s, u"z"_s}));
        QCOMPARE(DictionaryController::tagsInView(deck, u"u1"_s), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
        // At most 24, the most common first.
        for (int i = 0; i < 30; ++i) deck.append(card(u"x%1"_s.arg(i), u"x"_s, {}, 0, {u"t%1"_s.arg(i, 2, 10, QChar(u'0'))}));
        const QStringList capped = DictionaryController::tagsInView(deck, {});
        QCOMPARE(capped.size(), DictionaryController::kMaxTags);
        QCOMPARE(capped.mid(0, 3), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
        // All 30 new tags are used once, like a and z, so after c and b the ties run a, t00, t01…
        // and the cap of 24 ends at t20: c and b make 2, a makes 3, t00 to t20 make 24; z and t21
        // to t29 are cut.
        QCOMPARE(capped.last(), u"t20"_s);
    }

    void recentCardsFollowTheHistoryAndSkipUnknownIds() {
        Fixture f;
        f.services->decks().saveDeck(u"pt"_s, {card(u"a"_s, u"casa"_s), card(u"b"_s, u"gato"_s), card(u"c"_s, u"cão"_s)});
        // History is newest first; the lex: id has no card in the deck, so the recent list skips
        // it and gives a, then c.
        f.services->lookups().rememberLookup(u"c"_s);
        f.services->lookups().rememberLookup(u"lex:sapo|noun"_s);
        f.services->lookups().rememberLookup(u"a"_s);
        f.controller->start();
        const auto recentIds = [&f] {
            QStringList ids;
            for (const DeckCard& c : f.controller->recentCards()) ids.append(c.id);
            return ids;
        };
        QCOMPARE(recentIds(), (QStringList{u"a"_s, u"c"_s}));
        QSignalSpy opened(f.controller.get(), &DictionaryController::openEntry);
        // Opening a card emits openEntry and puts its id at the head of the stored history as well
        // as of the recent list.
        f.controller->openCard(f.controller->deck().at(1));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(recentIds(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
        QCOMPARE(f.services->lookups().lookupHistory().first(), u"b"_s);
        // Clearing empties the stored history too, not just the list shown.
        f.controller->clearRecent();
        QVERIFY(f.controller->recentCards().isEmpty());
        QVERIFY(f.services->lookups().lookupHistory().isEmpty());
    }

    // Toggling through the favourites service reaches the running controller's state, without
    // calling start again.
    void favouritesFollowTheNotifier() {
        Fixture f;
        f.services->decks().saveDeck(u"pt"_s, {card(u"a"_s, u"casa"_s, {}, 0, {u"lar"_s})});
        f.controller->start();
        QVERIFY(f.state().favIds.isEmpty());
        f.services->favorites().toggleFavorite(u"a"_s);
        QCOMPARE(f.state().favIds, QStringList{u"a"_s});
    }

    // The tag the phrasebook asks for picks a unit when one matches: "frase" maps to "frases",
    // "comida" to the unit of that name, and "lar" to no unit.
    void tagRequestSelectsUnitAndTagOnThePortugueseDeck_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("unit");
        QTest::newRow("frase selects frases") << u"frase"_s << u"frases"_s;
        QTest::newRow("a unit of the same name") << u"comida"_s << u"comida"_s;
        QTest::newRow("no such unit") << u"lar"_s << QString();
    }
    void tagRequestSelectsUnitAndTagOnThePortugueseDeck() {
        QFETCH(QString, tag);
        QFETCH(QString, unit);
        Fixture f;
        f.services->decks().saveDeck(u"pt"_s, {card(u"p1"_s, u"olá"_s, {}, 0, {u"frase"_s}, u"frases"_s),
                                             card(u"p2"_s, u"pão"_s, {}, 0, {u"comida"_s}, u"comida"_s)});
        f.services->decks().saveDeck(u"en"_s, {card(u"e1"_s, u"deadline"_s, {}, 0, {}, u"work"_s)});
        f.controller->start();
        // Typing an English query and picking an English unit first shows that the request resets
        // the course, the query and the unit.
        f.controller->onTyped(u"deadline"_s);
        f.controller->pickUnit(u"work"_s);
        f.services->inbox().setDictTagRequest(tag);
        QCOMPARE(f.state().course, u"pt"_s);
        QCOMPARE(f.state().queryLang, u"pt"_s);
        QCOMPARE(f.state().unitFilter, unit.isEmpty() ? std::nullopt : std::optional<QString>(unit));
        QCOMPARE(f.state().tagFilter, std::optional<QString>(tag));
        QCOMPARE(f.state().query, QString());
        // The request clears the query and leaves no search waiting to fire.
        QVERIFY(!f.controller->debouncePending());
        // Taken once.
        QVERIFY(!f.services->inbox().dictTagRequest());
    }

    // Four letters 60 ms apart: nothing goes out while they arrive, then one search for the last
    // text only.
    void typingQuicklySendsOneRequestAfterTheLastLetter() {
        Fixture f;
        f.answer(u"pt"_s, u"gato"_s, {u"gato"_s});
        f.controller->start();
        for (const QString& typed : {u"g"_s, u"ga"_s, u"gat"_s, u"gato"_s}) {
            f.controller->onTyped(typed);
            QTest::qWait(60);
        }
        QVERIFY(f.searches().isEmpty());
        QVERIFY(QTest::qWaitFor([&f] { return f.state().hitsQuery == u"gato"; }, 3000));
        QCOMPARE(f.searches(), QStringList{u"pt|gato"_s});
        QCOMPARE(f.state().hits.size(), 1);
    }

    // Each row gives a query, the packs on disk and the searches the service can answer, then the
    // searches expected, the first hit, whether it came from a pack, the course and query language
    // it ends in, and any translation direction.
    void suggestionSources_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("ptPack");
        QTest::addColumn<bool>("enPack");
        QTest::addColumn<QStringList>("serviceAnswers"); // "course|q" the service knows
        QTest::addColumn<QStringList>("searches");       // what the page asked the service
        QTest::addColumn<QString>("firstHit");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("queryLang");
        QTest::addColumn<QString>("translation"); // the direction asked of the translator, if any
        QTest::newRow("the pack wins") << u"gato"_s << true << false << QStringList{u"pt|gato"_s} << QStringList()
                                       << u"gato"_s << true << u"pt"_s << u"pt"_s << QString();
        QTest::newRow("the service when the pack has nothing")
            << u"sapo"_s << true << false << QStringList{u"pt|sapo"_s} << QStringList{u"pt|sapo"_s}
            << u"pt-sapo"_s << false << u"pt"_s << u"pt"_s << QString();
        QTest::newRow("the other course's pack")
            << u"deadline"_s << false << true << QStringList() << QStringList{u"pt|deadline"_s} << u"deadline"_s
            << true << u"en"_s << u"en"_s << u"en->pt"_s;
        QTest::newRow("the other course's service")
            << u"meeting"_s << false << false << QStringList{u"en|meeting"_s}
            << QStringList{u"pt|meeting"_s, u"en|meeting"_s} << u"en-meeting"_s << false << u"en"_s << u"en"_s
            << u"en->pt"_s;
        QTest::newRow("Cyrillic never switches course")
            << u"кошка"_s << false << true << QStringList() << QStringList{u"pt|кошка"_s} << QString() << false
            << u"pt"_s << u"ru"_s << u"ru->pt"_s;
        QTest::newRow("nothing anywhere") << u"xyzzy"_s << false << false << QStringList()
                                          << QStringList{u"pt|xyzzy"_s, u"en|xyzzy"_s} << QString() << false << u"pt"_s
                                          << u"pt"_s << QString();
    }
    void suggestionSources() {
        QFETCH(QString, query);
        QFETCH(bool, ptPack);
        QFETCH(bool, enPack);
        QFETCH(QStringList, serviceAnswers);
        QFETCH(QStringList, searches);
        QFETCH(QString, firstHit);
        QFETCH(bool, offline);
        QFETCH(QString, course);
        QFETCH(QString, queryLang);
        QFETCH(QString, translation);
        // Each course gets a one-card deck, so the card at the front of the deck shows which
        // course is loaded.
        Fixture f;
        if (ptPack) f.writePack(u"pt"_s, {packRow(u"gato"_s, u"cat"_s, 1), packRow(u"gatuno"_s, u"thief"_s, 2)});
        if (enPack) f.writePack(u"en"_s, {packRow(u"deadline"_s, u"prazo"_s, 1), packRow(u"кошка"_s, u"cat"_s, 2)});
        f.services->decks().saveDeck(u"pt"_s, {card(u"p"_s, u"casa"_s)});
        f.services->decks().saveDeck(u"en"_s, {card(u"e"_s, u"home"_s)});
        for (const QString& known : serviceAnswers) {
            const QString c = known.section(u'|', 0, 0), q = known.section(u'|', 1);
            // The service's hit is named "course-q", e.g. "pt-sapo", so the first hit shows which
            // source answered.
            f.answer(c, q, {c + u'-' + q});
        }
        f.controller->start();
        f.suggest(query);
        QCOMPARE(f.searches(), searches);
        QCOMPARE(f.state().hits.isEmpty() ? QString() : f.state().hits.first().term, firstHit);
        QCOMPARE(f.state().hitsOffline, offline);
        QCOMPARE(f.state().course, course);
        QCOMPARE(f.state().queryLang, queryLang);
        QCOMPARE(f.state().hitsQuery, query);
        // After the search has run no query is left waiting.
        QVERIFY(!f.state().pendingQuery);
        // The deck of the course switched to is loaded.
        QCOMPARE(f.controller->deck().first().id, course == u"en" ? u"e"_s : u"p"_s);
        if (translation.isEmpty()) {
            // Gives a translation request time to arrive before checking that none did.
            QTest::qWait(100);
            QVERIFY(f.translateDirections.isEmpty());
            QVERIFY(!f.controller->showsTranslation());
        } else {
            QVERIFY(QTest::qWaitFor([&f] { return f.state().mtText.has_value(); }, 3000));
            QCOMPARE(f.translateDirections, QStringList{translation});
            QCOMPARE(*f.state().mtText, query.toUpper() + u", outro"_s);
            QVERIFY(f.controller->showsTranslation());
            // The tile belongs to its query only.
            f.controller->onTyped(query + u"s"_s);
            // One more letter makes the query differ from the one translated, so the tile goes.
            QVERIFY(!f.controller->showsTranslation());
        }
        // The course a query switched to was that query's: clearing the field goes back, deck and all.
        f.controller->onTyped(QString());
        QCOMPARE(f.state().course, u"pt"_s);
        QCOMPARE(f.controller->deck().first().id, u"p"_s);
    }

    // unknownword is known only to the en service, so the course switches to en and a translation
    // is asked for; the translator echoes it back, and an echo gets no tile.
    void aTranslationTileOnlyForARealTranslationOfItsOwnQuery() {
        Fixture f;
        f.answer(u"en"_s, u"unknownword"_s, {u"unknownword"_s});
        f.answer(u"en"_s, u"meeting"_s, {u"meeting"_s});
        f.answer(u"pt"_s, u"meeting"_s, {u"meeting"_s});
        f.controller->start();
        // Echoed back as written: no tile.
        f.suggest(u"unknownword"_s);
        QCOMPARE(f.state().course, u"en"_s);
        QTRY_COMPARE(f.translateDirections.size(), 1);
        QTest::qWait(100);
        QVERIFY(!f.controller->showsTranslation());
        // A real translation of an English query, then the same letters found in Portuguese: the
        // English tile does not stay on the Portuguese answer.
        f.suggest(u"meeting"_s);
        QTRY_VERIFY(f.controller->showsTranslation());
        f.controller->onTyped(QString());
        f.suggest(u"meeting"_s);
        QCOMPARE(f.state().course, u"pt"_s);
        QVERIFY(!f.controller->showsTranslation());
    }

    // First a service that answers: nothing is found, but it did answer. Then a service address
    // nothing listens on: the same empty result is marked unanswered.
    void nothingFoundSaysWhetherTheServiceAnswered() {
        {
            Fixture f;
            f.controller->start();
            f.suggest(u"xyzzy"_s);
            QVERIFY(f.state().hits.isEmpty());
            QVERIFY(!f.state().serverUnanswered);
        }
        QString offlineUrl;
        {
            // The server is closed when the block ends, so its port refuses connections and the
            // service is unreachable.
            QTcpServer closed; // an address nothing listens on once it is closed
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            offlineUrl = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
        }
        Fixture f({}, offlineUrl);
        f.controller->start();
        f.suggest(u"xyzzy"_s);
        QVERIFY(f.state().hits.isEmpty());
        QVERIFY(f.state().serverUnanswered);
    }

    // The search for "gat" is held back 400 ms, so the newer "gato" search finishes first; the
    // late answer must not replace it.
    void theNewestRequestWinsWhenAnOlderAnswerComesLate() {
        Fixture f;
        f.answer(u"pt"_s, u"gat"_s, {u"gatinho"_s});
        f.answer(u"pt"_s, u"gato"_s, {u"gato"_s});
        f.searchDelay.insert(u"gat"_s, 400);
        f.controller->start();
        f.controller->onTyped(u"gat"_s);
        auto older = f.controller->suggest(u"gat"_s);
        f.controller->onTyped(u"gato"_s);
        QVERIFY(runTask(f.controller->suggest(u"gato"_s)).ok());
        QCOMPARE(f.state().hitsQuery, u"gato"_s);
        // Awaited only now, long after gato's answer has been taken in.
        QVERIFY(runTask(std::move(older)).ok());
        QCOMPARE(f.state().hitsQuery, u"gato"_s);
        QCOMPARE(f.state().hits.first().term, u"gato"_s);
    }

    // The sapo answer is held back 300 ms, so while the request is running the page shows progress
    // in place of hits.
    void progressWhileTheAnswerIsOnItsWay() {
        Fixture f;
        f.answer(u"pt"_s, u"sapo"_s, {u"sapo"_s});
        f.searchDelay.insert(u"sapo"_s, 300);
        f.controller->start();
        f.controller->onTyped(u"sapo"_s);
        auto request = f.controller->suggest(u"sapo"_s);
        QCOMPARE(f.controller->empty(), DictionaryController::Empty::suggestions);
        QCOMPARE(f.controller->suggestions(), DictionaryController::Suggestions::progress);
        QVERIFY(runTask(std::move(request)).ok());
        QCOMPARE(f.controller->suggestions(), DictionaryController::Suggestions::hits);
        // Typing on: the answer is for another query and nothing is on its way for this one.
        f.controller->onTyped(u"sapos"_s);
        QCOMPARE(f.controller->suggestions(), DictionaryController::Suggestions::nothing);
    }

    // The header reads «form» → word · kind, and the kind is named in the interface language.
    void formNoteNamesEachKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("header");
        QTest::newRow("verb") << u"verb"_s << u"en"_s << u"«falei» → falar · verb form"_s;
        QTest::newRow("plural") << u"plural"_s << u"en"_s << u"«falei» → falar · plural"_s;
        QTest::newRow("feminine") << u"feminine"_s << u"en"_s << u"«falei» → falar · feminine"_s;
        QTest::newRow("spelling") << u"spelling"_s << u"en"_s << u"«falei» → falar · closest spelling"_s;
        QTest::newRow("feminine, Portuguese") << u"feminine"_s << u"pt"_s << u"«falei» → falar · feminino"_s;
        QTest::newRow("feminine, Russian") << u"feminine"_s << u"ru"_s << u"«falei» → falar · женский род"_s;
        QTest::newRow("plural, Russian") << u"plural"_s << u"ru"_s << u"«falei» → falar · множественное число"_s;
    }
    void formNoteNamesEachKind() {
        QFETCH(QString, kind);
        QFETCH(QString, ui);
        QFETCH(QString, header);
        Fixture f;
        f.setUi(ui);
        f.answer(u"pt"_s, u"falei"_s, {u"falar"_s},
                 QJsonObject{{u"form"_s, u"falei"_s}, {u"word"_s, u"falar"_s}, {u"kind"_s, kind}});
        f.controller->start();
        f.suggest(u"falei"_s);
        QCOMPARE(f.controller->hitsHeader(), header);
    }

    // Without from_form the header says the hits are not deck words.
    void headerWithoutFormSaysTheWordIsNotTaught() {
        Fixture f;
        f.answer(u"pt"_s, u"sapo"_s, {u"sapo"_s});
        f.controller->start();
        f.suggest(u"sapo"_s);
        QCOMPARE(f.controller->hitsHeader(), u"Not taught by the deck — found in the dictionary:"_s);
    }

    // Russian meanings are turned on, and the deck's card "o gato" carries a Portuguese meaning
    // with spaces around it, which come off when shown.
    void hitMeaningPrefersTheDeckCardThenTheLanguageOrder() {
        Fixture f;
        Settings::Changes changes;
        changes.ruEnabled = true;
        f.services->settings().saveSettings(f.services->settings().settings().copyWith(changes));
        DeckCard taught = card(u"g"_s, u"o gato"_s, u"cat"_s, 1, {}, std::nullopt, u"кошка"_s);
        taught.transPt = u"  felino doméstico "_s;
        f.services->decks().saveDeck(u"pt"_s, {taught});
        f.controller->start();
        const LexHit inDeck{u"Gato"_s, u"tomcat"_s, u"кот"_s, {}, {}, {}};
        const LexHit notInDeck{u"sapo"_s, u"toad"_s, std::nullopt, u"batráquio"_s, {}, {}};
        const LexHit onlyRussian{u"rã"_s, QString(), u"лягушка"_s, std::nullopt, {}, {}};
        const auto meanings = [&] {
            return QStringList{f.controller->hitMeaning(inDeck), f.controller->hitMeaning(notInDeck),
                               f.controller->hitMeaning(onlyRussian)};
        };
        // With the default language the deck's Portuguese meaning wins for the hit that is in the
        // deck; the hit not in the deck shows its own Portuguese, and the hit with only Russian
        // falls back to it.
        QCOMPARE(meanings(), (QStringList{u"felino doméstico"_s, u"batráquio"_s, u"лягушка"_s}));
        f.controller->pickMeaningLang(u"ru"_s);
        // In Russian the deck card gives кошка; toad has no Russian so its English shows; лягушка
        // stays as the only meaning.
        QCOMPARE(meanings(), (QStringList{u"кошка"_s, u"toad"_s, u"лягушка"_s}));
        f.controller->pickMeaningLang(u"en"_s);
        // In English the deck card gives cat, toad keeps its English, and the hit with an empty
        // English still shows its Russian.
        QCOMPARE(meanings(), (QStringList{u"cat"_s, u"toad"_s, u"лягушка"_s}));
    }

    void englishCourseHitsShowTheFlaggedMeaningThenTheEnglish() {
        Fixture f;
        Settings::Changes changes;
        changes.ruEnabled = true;
        changes.courses = QStringList{u"en"_s};
        f.services->settings().saveSettings(f.services->settings().settings().copyWith(changes));
        // The controller is built again after saving, so that start() reads the en course.
        f.controller = std::make_unique<DictionaryController>(*f.services);
        f.controller->start();
        QCOMPARE(f.state().course, u"en"_s);
        const LexHit hit{u"deadline"_s, u"a time limit"_s, u"срок"_s, u"prazo"_s, u"noun"_s, {}};
        // For the en course a hit shows the meaning in the chosen language with its flag, then the
        // English definition after "  ·  ".
        QCOMPARE(f.controller->hitMeaning(hit), u"🇵🇹 prazo  ·  a time limit"_s);
        f.controller->pickMeaningLang(u"ru"_s);
        QCOMPARE(f.controller->hitMeaning(hit), u"🇷🇺 срок  ·  a time limit"_s);
        // The tagline puts the gender in brackets before the part of speech.
        QCOMPARE(f.controller->hitTagline(LexHit{u"casa"_s, {}, {}, {}, u"noun"_s, u"f"_s}), u"(f)  noun"_s);
    }

    void lookUpMessages_data() {
        QTest::addColumn<int>("status"); // 200, an error status, 0 for no connection, -1 for no answer
        QTest::addColumn<bool>("serviceCard");
        QTest::addColumn<bool>("inPack");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        // The service's card opens as it is; lookups that fall to the pack open a lex: entry built
        // from the pack row, with a notice only when the service failed.
        QTest::newRow("the service's card") << 200 << true << true << QString() << u"pt-casa"_s;
        QTest::newRow("unknown to the service, in the pack") << 200 << false << true << QString()
                                                             << u"lex:casa de banho|noun"_s;
        QTest::newRow("unknown anywhere") << 200 << false << false << u"No entry for «casa»."_s << QString();
        QTest::newRow("no connection, in the pack")
            << 0 << false << true << u"No connection — showing the offline article."_s << u"lex:casa de banho|noun"_s;
        QTest::newRow("no connection, not in the pack")
            << 0 << false << false << u"No connection — and the word is not in the offline dictionary."_s
            << QString();
        QTest::newRow("service error, in the pack")
            << 500 << false << true << u"Lookup broke — showing the offline article."_s << u"lex:casa de banho|noun"_s;
        QTest::newRow("too slow, not in the pack")
            << -1 << false << false << u"The server took too long — and the word is not in the offline dictionary."_s
            << QString();
    }
    void lookUpMessages() {
        QFETCH(int, status);
        QFETCH(bool, serviceCard);
        QFETCH(bool, inPack);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        // No connection: a service address nothing listens on.
        QString offlineUrl;
        // Status 0 stands for no connection: the service address is a closed port.
        if (status == 0) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            offlineUrl = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
        }
        Fixture f({}, offlineUrl);
        // -1 stands for no answer: the lookup request is never answered and the controller's time
        // limit ends it.
        if (status == -1) f.lookupNever = true;
        if (status != 0 && status != -1) f.lookupStatus = status;
        if (serviceCard) f.lookupCard = card(u"pt-casa"_s, u"casa"_s, u"house"_s);
        // The hit chosen is the one that is the word or begins with it and a space.
        if (inPack)
            f.writePack(u"pt"_s, {packRow(u"casal"_s, u"couple"_s, 1, u"noun"_s),
                                  packRow(u"casa de banho"_s, u"bathroom"_s, 2, u"noun"_s)});
        f.controller->start();
        QSignalSpy notices(f.controller.get(), &DictionaryController::notice);
        QSignalSpy entries(f.controller.get(), &DictionaryController::openEntry);
        // The 5 s wait is well above the 1500 ms time limits the fixture set.
        QVERIFY(runTask(f.controller->lookUp(u"casa"_s), 5000).ok());
        QVERIFY(!f.state().busy);
        QCOMPARE(notices.isEmpty() ? QString() : notices.first().at(0).toString(), message);
        // A notice that comes with an opened article carries 2000 as its second argument.
        if (!message.isEmpty() && !opened.isEmpty()) QCOMPARE(notices.first().at(1).toInt(), 2000);
        QCOMPARE(entries.isEmpty() ? QString() : entries.first().at(0).value<DeckCard>().id, opened);
        if (!opened.isEmpty()) {
            // Whatever opens is remembered at the head of the lookup history.
            QCOMPARE(f.services->lookups().lookupHistory().first(), opened);
            if (opened.startsWith(u"lex:"))
                QCOMPARE(entries.first().at(0).value<DeckCard>().term, u"casa de banho"_s);
        }
    }

    void packOfferCarriesTheCatalogueFigures_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("blurb");
        // The figures are formatted for the interface language: 12345 and 3.4 give "12,345" and
        // "3.4 MB" in English, and "12 345" with a no-break space and "3,4 MB" in Portuguese.
        QTest::newRow("English") << u"en"_s << u"zzz"_s << u"en"_s << u"Add the English dictionary (3.4 MB)"_s
                                 << u"12,345 more headwords with Portuguese and Russian, offline."_s;
        QTest::newRow("Portuguese") << u"pt"_s << u"zzz"_s << u"en"_s
                                    << u"Adicionar o dicionário de inglês (3,4 MB)"_s
                                    << u"Mais 12\u00A0345 entradas com português e russo, offline."_s;
        // A Cyrillic query is offered the Russian forms pack, whose 2.0 megabytes show as "2 MB";
        // a Latin query such as zzz is offered the English pack.
        QTest::newRow("Russian forms") << u"en"_s << u"кошкой"_s << u"ru_forms"_s << u"Add Russian word forms (2 MB)"_s
                                       << u"Russian in any case form, offline: «кошкой» finds «кошка»."_s;
        QTest::newRow("Russian forms, Russian") << u"ru"_s << u"кошкой"_s << u"ru_forms"_s
                                                << u"Добавить русские словоформы (2 МБ)"_s
                                                << u"Русские слова в любом падеже, офлайн: по «кошкой» найдётся «кошка»."_s;
    }
    void packOfferCarriesTheCatalogueFigures() {
        QFETCH(QString, ui);
        QFETCH(QString, query);
        QFETCH(QString, pack);
        QFETCH(QString, button);
        QFETCH(QString, blurb);
        // The catalogue is written to a temporary file and handed to the fixture, so the offers
        // read these figures.
        QTemporaryDir dir;
        const QString catalogue = dir.filePath(u"catalogue.json"_s);
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[{\"id\":\"en\",\"title\":\"English dictionary\",\"entries\":12345,\"megabytes\":3.4},"
                   "{\"id\":\"ru_forms\",\"title\":\"Russian word forms\",\"entries\":400000,\"megabytes\":2.0}]");
        file.close();
        Fixture f(catalogue);
        f.setUi(ui);
        f.controller->start();
        f.controller->onTyped(query);
        const auto offer = f.controller->packOffer();
        QVERIFY(offer);
        QCOMPARE(offer->packId, pack);
        QCOMPARE(offer->button, button);
        QCOMPARE(offer->blurb, blurb);
    }

    void noOfferOnceThePacksAreThere() {
        Fixture f;
        f.writePack(u"en"_s, {packRow(u"home"_s, u"casa"_s, 1)});
        // An empty row list is enough for the pack to count as present once the dictionary has
        // scanned.
        f.writePack(u"ru_forms"_s, {});
        f.controller->start();
        // The scan runs after start, so the packs on disk are known before the offers are asked
        // for.
        QVERIFY(runTask(f.services->dictionary().scan()).ok());
        f.controller->onTyped(u"zzz"_s);
        QVERIFY(!f.controller->packOffer());
        f.controller->onTyped(u"кошкой"_s);
        QVERIFY(!f.controller->packOffer());
    }

    void emptyStates() {
        Fixture f;
        f.controller->start();
        // Before any deck is saved the page says there is no deck; saving one turns that off
        // without calling start again.
        QCOMPARE(f.controller->empty(), DictionaryController::Empty::noDeck);
        f.services->decks().saveDeck(u"pt"_s, {card(u"a"_s, u"casa"_s, {}, 0, {}, u"casa"_s)});
        QCOMPARE(f.controller->empty(), DictionaryController::Empty::none);
        f.controller->onTyped(u"zzz"_s);
        // A query that finds no card in the deck leaves the suggestions as the empty view.
        QCOMPARE(f.controller->empty(), DictionaryController::Empty::suggestions);
        f.controller->clearQuery();
        f.controller->pickUnit(u"comida"_s);
        // With the query cleared, a unit no card belongs to leaves nothing to list.
        QCOMPARE(f.controller->empty(), DictionaryController::Empty::nothingMatches);
    }
};

QTEST_GUILESS_MAIN(DictionaryControllerTest)
#include "test_dictionary_controller.moc"
