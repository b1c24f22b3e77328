// The offline word search: the fold, the Russian stem, the tiers and their order, and the
// search through OfflineDict with its word-form pack.

#include "core/text/search_fold.h"
#include "data/offline/offline_dict.h"
#include "data/offline/pack_error.h"
#include "data/offline/search.h"
#include "lang/pack/gzip.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Rows carry headword "t", English meaning "e" and rank "r", 100 unless given; the tests below
// show lower ranks sorting first.
QJsonObject row(const QString& t, const QString& e, const QString& ru = {}, int r = 100) {
    QJsonObject o{{"t", t}, {"e", e}, {"r", r}};
    // "ru" is added only when non-empty, so a row made without a Russian side has no "ru" key at
    // all.
    if (!ru.isEmpty()) o.insert("ru", ru);
    return o;
}

// Parses through the same PackRow::fromJson that reads pack rows.
PackRow makeRow(const QString& t, const QString& e, const QString& ru = {}) {
    return PackRow::fromJson(row(t, e, ru));
}

// Keeps only the headwords, in hit order.
QStringList terms(const QList<LexHit>& hits) {
    QStringList out;
    for (const LexHit& h : hits)
        out.append(h.term);
    return out;
}

// An OfflineDict on its own temporary pack directory.
struct Dict {
    // The config sets only the pack directory. Packs written after construction are still found,
    // as the tests write them after this and search afterwards.
    Dict() {
        OfflineDictConfig config;
        config.packDir = [path = dir.path()] { return path; };
        dict = std::make_unique<OfflineDict>(config);
    }
    void writePack(const QString& id, const QJsonDocument& doc) const {
        QFile file(dir.filePath(id + ".json.gz"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gzip(doc.toJson(QJsonDocument::Compact)));
    }
    // A failed search is logged and returns no hits, so list comparisons see it as empty.
    QList<LexHit> search(const QString& q, const QString& course = u"pt"_s) {
        auto outcome = runTask(dict->search(q, course));
        if (!outcome.ok()) qWarning() << "search failed";
        return outcome.value.value_or(QList<LexHit>());
    }

    QTemporaryDir dir;
    std::unique_ptr<OfflineDict> dict;
};

// Cats: the better-ranked row comes second in the pack, and one row has the word mid-meaning.
QJsonArray catRows() {
    // Ranks: gata 200, gato 100, tigre 50, felino 10. "кошачий" does not start with the stem
    // "кошк", so felino never matches the cat queries.
    return {row("gata", "she-cat", "кошка, самка", 200), row("gato", "cat", "кошка", 100),
            row("tigre", "tiger", "большая кошка", 50), row("felino", "feline", "кошачий", 10)};
}

} // namespace

class OfflineSearchTest : public QObject {
    Q_OBJECT

  private slots:
    // Folding lowercases, strips the listed accented Latin letters to their base, drops
    // apostrophes, backticks, acute signs and the combining acute, and trims Unicode spaces at
    // both ends. It keeps ё and ï, keeps the combining dot that İ lowers to, lowers a capital
    // outside the BMP by code point, leaves one without a lower case as it is, and keeps a lone
    // surrogate.
    void foldsForComparison_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("portuguese accents") << "Ação à Mão"
                                            << "acao a mao";
        QTest::newRow("all twenty letters") << "ÁÀÂÃÄ ÉÊÈË ÍÌ ÓÔÕÒ ÚÙÜ Ç Ñ"
                                            << "aaaaa eeee ii oooo uuu c n";
        QTest::newRow("apostrophes and accents dropped") << "d'água d’água `x´"
                                                         << "dagua dagua x";
        QTest::newRow("russian stress mark dropped") << "Ко\u0301шка"
                                                     << "кошка";
        QTest::newRow("decomposed acute") << "a\u0301gua"
                                          << "agua";
        QTest::newRow("yo kept, i diaeresis kept") << "Ёлка naïve maître"
                                                   << "ёлка naïve maître";
        QTest::newRow("trimmed") << "  casa \t"
                                 << "casa";
        QTest::newRow("dotted capital I lowers to two") << "İstanbul"
                                                        << "i\u0307stanbul";
        QTest::newRow("outside the BMP") << "\U0001D400 \U00010400x"
                                         << "\U0001D400 \U00010428x";
        // The lone surrogate is kept, and the Á after it is still folded to "a".
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "Á" << QString(QChar(0xD800)) + "a";
        QTest::newRow("unicode spaces trimmed") << "\u00A0\u2003Casa\u3000"
                                                << "casa";
    }
    // Rows are folded by foldUtf8 straight to bytes; for every case it must give exactly the UTF-8
    // of the QString fold, or queries and rows would not meet.
    void foldsForComparison() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(fold(text), folded);
        // The rows fold straight to UTF-8; it must be the same text.
        QCOMPARE(foldUtf8({text}), folded.toUtf8());
    }

    // An ending is removed only if at least four letters remain: "домами" keeps "домам" because
    // dropping "ами" would leave "дом", "кота" stays whole because "кот" has three letters, and
    // "читать" loses only "ть", leaving "чита".
    void stemsRussianWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stem");
        QTest::newRow("longer ending would leave 3") << "домами"
                                                     << "домам";
        QTest::newRow("instrumental") << "кошкой"
                                      << "кошк";
        QTest::newRow("infinitive falls through to ть") << "читать"
                                                        << "чита";
        QTest::newRow("adjective") << "красивая"
                                   << "красив";
        QTest::newRow("too short for any ending") << "кота"
                                                  << "кота";
        QTest::newRow("no ending") << "дом"
                                   << "дом";
    }
    void stemsRussianWords() {
        QFETCH(QString, word);
        QFETCH(QString, stem);
        QCOMPARE(_ruStem(word), stem);
    }

    // The rank 12.9 truncates to 12. ft is the folded headword; ftr folds the English meaning,
    // drops punctuation such as "!" and the guillemets, then adds "; " and the folded Russian
    // side. senses splits at semicolons only, so "house, home" stays one sense; _enSenses counts
    // the two English ones, and toHit returns the original unfolded texts.
    void rowKeepsItsTextsAndSenses() {
        const PackRow r = PackRow::fromJson(QJsonObject{{"t", "Casa"},
                                                  {"p", "n"},
                                                  {"g", "f"},
                                                  {"r", 12.9},
                                                  {"e", "House!, home; «Dwelling»"},
                                                  {"ru", "Дом"}});
        QCOMPARE(r.r(), 12);
        QCOMPARE(QString::fromUtf8(r.ft().data(), qsizetype(r.ft().size())), u"casa"_s);
        QCOMPARE(QString::fromUtf8(r.ftr().data(), qsizetype(r.ftr().size())),
                 u"house, home; dwelling; дом"_s);
        QCOMPARE(r.senses(), (QStringList{"house, home", "dwelling", "дом"}));
        QCOMPARE(r._enSenses(), 2);
        QCOMPARE(r.toHit(),
                 (LexHit{"Casa", "House!, home; «Dwelling»", u"Дом"_s, std::nullopt, u"n"_s, u"f"_s}));

        // Without "ru" the line ends in ";" and the Russian side is one empty sense.
        // Punctuation goes after the fold has trimmed: the space before it stays.
        const PackRow spaced = PackRow::fromJson(QJsonObject{{"t", " X "}, {"e", "! hi"}});
        QCOMPARE(QByteArray(spaced.ftr().data(), qsizetype(spaced.ftr().size())), QByteArray(" hi;"));
        QCOMPARE(QByteArray(spaced.ft().data(), qsizetype(spaced.ft().size())), QByteArray("x"));

        // A row with only a headword gets rank 99999, the line ";", two empty senses and one
        // English sense.
        const PackRow bare = PackRow::fromJson(QJsonObject{{"t", "x"}});
        QCOMPARE(bare.r(), 99999);
        QCOMPARE(QByteArray(bare.ftr().data(), qsizetype(bare.ftr().size())), QByteArray(";"));
        QCOMPARE(bare.senses(), (QStringList{"", ""}));
        QCOMPARE(bare._enSenses(), 1);

        // "d" stands in for an empty "e" and an absent "pt".
        const PackRow gloss = PackRow::fromJson(QJsonObject{{"t", "y"}, {"e", ""}, {"d", "gloss"}});
        QCOMPARE(gloss.toHit().trans, u"gloss"_s);
        QCOMPARE(gloss.toHit().transPt, OptText(u"gloss"_s));
        const PackRow both =
            PackRow::fromJson(QJsonObject{{"t", "y"}, {"e", "word"}, {"pt", "palavra"}, {"d", "gloss"}});
        QCOMPARE(both.toHit().trans, u"word"_s);
        QCOMPARE(both.toHit().transPt, OptText(u"palavra"_s));
    }

    // One wrongly typed field (a numeric headword, a string rank, an array for "ru") makes
    // rowsFromJson throw PackError for the whole array, even after a good row; if nothing is
    // thrown, the offending object is printed.
    void rowOfWrongTypesFailsThePack() {
        for (const QJsonObject& bad :
             {QJsonObject{{"t", 5}}, QJsonObject{{"r", "12"}}, QJsonObject{{"ru", QJsonArray{}}}}) {
            bool threw = false;
            try {
                (void)rowsFromJson(QJsonArray{row("ok", "fine"), bad});
            } catch (const PackError&) {
                threw = true;
            }
            QVERIFY2(threw, QJsonDocument(bad).toJson().constData());
        }
        // Null reads as absent, not as a wrong type.
        QCOMPARE(rowsFromJson(QJsonArray{QJsonObject{{"t", "a"}, {"ru", QJsonValue::Null}}}).size(),
                 size_t(1));
    }

    // The row's meaning has four English senses and two Russian ones, numbered from 0 within each
    // language. A word counts where it stands whole, ended by the sense end, a space or a bracket;
    // a Russian prefix of at least four letters counts, a Latin prefix or a three-letter Russian
    // one does not, and 99 means not found.
    void sensePositionCountsWithinEachLanguage_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("position");
        QTest::newRow("first english sense") << "home" << 0;
        QTest::newRow("second english sense") << "dwelling" << 1;
        QTest::newRow("followed by a space") << "big" << 2;
        QTest::newRow("followed by a bracket") << "abode" << 3;
        QTest::newRow("first russian sense") << "дом" << 0;
        QTest::newRow("russian prefix of 4+ letters") << "жилищ" << 0;
        QTest::newRow("second russian sense") << "кров" << 1;
        QTest::newRow("latin prefix does not count") << "dwell" << 99;
        QTest::newRow("short russian prefix does not count") << "жил" << 99;
        QTest::newRow("absent") << "cat" << 99;
    }
    void sensePositionCountsWithinEachLanguage() {
        QFETCH(QString, word);
        QFETCH(int, position);
        const PackRow r = makeRow("casa", "house, home; dwelling; big house; abode(old)", "дом, жилище; кров");
        QCOMPARE(r.sensePos(word), position);
    }

    // Tiers, best first: 0 the headword itself; 1 a whole English or Russian sense or synonym once
    // punctuation is dropped; 2 a headword phrase starting with the query and a space; 3 the query
    // as a later word of the headword or as its bare prefix; 4 a whole word inside a meaning; 5
    // and 6 plain substrings of headword and meaning; 9 no match.
    void tiersClassHowTheQueryMeetsARow_data() {
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("e");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("tier");
        QTest::newRow("0 headword") << "Casa"
                                    << "house"
                                    << ""
                                    << "casa" << 0;
        QTest::newRow("1 whole meaning alone") << "lar"
                                               << "house"
                                               << "дом"
                                               << "house" << 1;
        QTest::newRow("1 first synonym") << "casa"
                                         << "house, home"
                                         << ""
                                         << "house" << 1;
        QTest::newRow("1 later meaning") << "lar"
                                         << "home; house"
                                         << ""
                                         << "house" << 1;
        QTest::newRow("1 last synonym") << "lar"
                                        << "home"
                                        << "дом, жилище"
                                        << "жилище" << 1;
        QTest::newRow("1 meaning with punctuation") << "lar"
                                                    << "«house»!"
                                                    << ""
                                                    << "house" << 1;
        QTest::newRow("2 phrase starting with it") << "casa de banho"
                                                   << "bathroom"
                                                   << ""
                                                   << "casa" << 2;
        QTest::newRow("3 last word of headword") << "a casa"
                                                 << "the house"
                                                 << ""
                                                 << "casa" << 3;
        QTest::newRow("3 inside headword") << "na casa dela"
                                           << "at hers"
                                           << ""
                                           << "casa" << 3;
        QTest::newRow("3 headword prefix") << "casamento"
                                           << "wedding"
                                           << ""
                                           << "casa" << 3;
        QTest::newRow("4 word inside a meaning") << "mansão"
                                                 << "a big house here"
                                                 << ""
                                                 << "house" << 4;
        QTest::newRow("4 last word of the line") << "mansão"
                                                 << "mansion"
                                                 << "большой дом"
                                                 << "дом" << 4;
        QTest::newRow("5 headword substring") << "encasar"
                                              << "to case"
                                              << ""
                                              << "casa" << 5;
        QTest::newRow("6 meaning substring") << "governanta"
                                             << "housekeeper"
                                             << ""
                                             << "house" << 6;
        QTest::newRow("9 nowhere") << "cão"
                                   << "dog"
                                   << ""
                                   << "casa" << 9;
    }
    void tiersClassHowTheQueryMeetsARow() {
        QFETCH(QString, t);
        QFETCH(QString, e);
        QFETCH(QString, ru);
        QFETCH(QString, query);
        QFETCH(int, tier);
        // The query is folded before the SearchQuery is built from it.
        QCOMPARE(SearchQuery(fold(query)).tier(makeRow(t, e, ru)), tier);
    }

    // Sorting is by tier, then ascending weight. "house" leads at tier 0 despite weight 90000;
    // among the tier-1 rows moradia, matched at its first sense, comes before lar, matched at its
    // second, although lar has the better rank.
    void ordersByTierThenWeight() {
        const RowTable rows = rowsFromJson(QJsonArray{
            row("lar", "home; house", {}, 10),         // whole meaning, second sense: weight 40
            row("moradia", "house, dwelling", {}, 30), // whole meaning, first sense: weight 30
            row("governanta", "housekeeper", {}, 1),   // substring of a meaning
            row("house", "casa (inglês)", {}, 90000),  // the headword itself, however rare
            row("casa", "a house here", {}, 5),        // word inside a meaning
        });
        // rankRows gives candidates in sorted order; searchRows turns the same order into hits.
        const std::vector<Candidate> ranked = rankRows(rows, u"house"_s);
        QList<QPair<int, qint64>> got;
        for (const Candidate& c : ranked)
            got.append({c.tier, c.weight});
        QCOMPARE(got, (QList<QPair<int, qint64>>{{0, 90000}, {1, 30}, {1, 40}, {4, 5}, {6, 1}}));
        QCOMPARE(terms(searchRows(rows, u"house"_s)),
                 (QStringList{"house", "moradia", "lar", "casa", "governanta"}));
    }

    // Forty rows all meet "casa" the same way, with ranks 40 down to 1: the hits stop at kMaxHits
    // and the first is "casa 39", the row with rank 1.
    void neverMoreThanTwentyFiveHits() {
        QJsonArray many;
        for (int i = 0; i < 40; ++i)
            many.append(row(u"casa %1"_s.arg(i), "house", {}, 40 - i));
        const QList<LexHit> hits = searchRows(rowsFromJson(many), u"casa"_s);
        QCOMPARE(hits.size(), kMaxHits);
        QCOMPARE(hits.first().term, u"casa 39"_s); // the best rank of the equal tier
    }

    // No row contains "кошкой", so the match comes from its stem "кошк": gata, first in the pack,
    // is tier 1, gato tier 2, and tigre, whose meaning holds the word mid-line, tier 7; felino
    // never matches.
    void russianStemFindsOtherCases() {
        const RowTable rows = rowsFromJson(catRows());
        // No row holds "кошкой": the stem кошк finds the meanings; first in pack order gets tier 1.
        const std::vector<Candidate> ranked = rankRows(rows, u"кошкой"_s);
        QList<QPair<int, quint32>> got;
        for (const Candidate& c : ranked)
            got.append({c.tier, c.index});
        // Each pair is the tier and the row's index in the pack.
        QCOMPARE(got, (QList<QPair<int, quint32>>{{1, 0}, {2, 1}, {7, 2}}));
    }

    // The pt pack holds 7 and "skipped" among its rows; those entries are passed over and the
    // object rows still load, unlike a wrongly typed field inside a row, which fails the pack.
    void searchesThroughTheDictionary() {
        Dict d;
        d.writePack("pt", QJsonDocument(QJsonArray{row("água", "water", "вода", 50),
                                                   row("aguardar", "to wait", "ждать", 900),
                                                   row("casa", "house, home", "дом", 20), 7, "skipped",
                                                   row("lar", "home; house", "дом", 10)}));
        d.writePack("en", QJsonDocument(QJsonArray{row("house", "", {}, 10)}));

        // Accents and case do not matter.
        QCOMPARE(terms(d.search("Água")), terms(d.search("agua")));
        // "água" matches as the headword and "aguardar" as a headword prefix.
        QCOMPARE(terms(d.search("agua")), (QStringList{"água", "aguardar"}));
        // English and Russian meanings.
        QCOMPARE(terms(d.search("house")), (QStringList{"casa", "lar"}));
        // Both have дом as their first Russian sense: plain rank.
        QCOMPARE(terms(d.search("Дом")), (QStringList{"lar", "casa"}));
        // Too short after folding.
        QVERIFY(d.search("a").isEmpty());
        // "'a'" loses its apostrophes in the fold and is then too short as well.
        QVERIFY(d.search("'a'").isEmpty());
        QVERIFY(d.search("zebra").isEmpty());
        // English headwords come from the "en" pack.
        QCOMPARE(terms(d.search("house", "en")), (QStringList{"house"}));
        // A course without its pack finds nothing.
        QVERIFY(d.search("casa", "xx").isEmpty());
    }

    // With no forms pack the query is stemmed, giving gata, gato, tigre as in
    // russianStemFindsOtherCases. Once the forms pack maps "кошкой" to "Кошка", the folded query
    // "кошка" meets gato and gata as whole meanings, ordered by rank 100 before 200, and tigre
    // inside its meaning.
    void russianFormsReplaceTheQuery() {
        Dict d;
        d.writePack("pt", QJsonDocument(catRows()));
        // Without the form pack: the stem, first stem hit in pack order first.
        QCOMPARE(terms(d.search("Кошкой")), (QStringList{"gata", "gato", "tigre"}));

        // A second object with the forms pack installed: the query becomes кошка, both whole
        // meanings are tier 1 and sort by rank; the one inside a meaning follows.
        d.writePack("ru_forms", QJsonDocument(QJsonObject{{"кошкой", "Кошка"}, {"котом", "кот"}}));
        OfflineDictConfig config;
        config.packDir = [path = d.dir.path()] { return path; };
        // A fresh OfflineDict over the same directory is used for the searches with the forms
        // pack.
        OfflineDict withForms(config);
        const QList<LexHit> hits = runTask(withForms.search("Кошкой")).value.value_or(QList<LexHit>());
        QCOMPARE(terms(hits), (QStringList{"gato", "gata", "tigre"}));
        // A stressed query matches the unstressed meaning.
        QCOMPARE(terms(runTask(withForms.search("ко\u0301шка")).value.value_or(QList<LexHit>())),
                 (QStringList{"gato", "gata", "tigre"}));
    }

    // A row with a string rank makes every search of pt fail with PackError, where the unreadable
    // files in the packs tests give an empty result instead. Nothing is cached after the failure,
    // so the second attempt fails the same way, and the pack is flagged unreadable.
    void wrongTypeInAPackReachesTheCaller() {
        Dict d;
        d.writePack("pt",
                    QJsonDocument(QJsonArray{row("casa", "house"), QJsonObject{{"t", "x"}, {"r", "1"}}}));
        for (int attempt = 0; attempt < 2; ++attempt) { // nothing cached: the second search fails too
            const auto outcome = runTask(d.dict->search("casa"));
            QVERIFY(outcome.errorAs<PackError>().has_value());
        }
        QVERIFY(d.dict->unreadable("pt"));
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(OfflineSearchTest)
#include "test_offline_search.moc"
