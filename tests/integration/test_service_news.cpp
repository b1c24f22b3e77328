// The news engine on the real service: feeds read from a loopback server, the reading collection,
// the band each level's bulletin keeps to, and the pages of the collection's items.

#include "db/database.h"
#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "news/bulletin_writer.h"
#include "news/news_text.h"
#include "news/reading_collection.h"
#include "support/scripted_server.h"
#include "support/service_call.h"
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg::test;
using lg::service::Database;

namespace {

// LINGROVE_TEST_FIXTURES must be a string literal, because it is joined to "/news" by literal
// concatenation.
const QString kFixtures = QStringLiteral(LINGROVE_TEST_FIXTURES "/news");

QByteArray rssFeed(const QString& title, const QList<std::array<QString, 3>>& items) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>" +
                     title.toUtf8() + "</title><link>https://jornal.example/</link>";
    // Every item is dated one hour before now, so the items count as recent whenever the test
    // runs.
    const QByteArray date = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::RFC2822Date).toUtf8();
    for (const auto& [guid, headline, text] : items)
        out += "<item><title>" + headline.toUtf8() + "</title><guid>" + guid.toUtf8() +
               "</guid><link>https://jornal.example/" + guid.toUtf8() + "</link><pubDate>" + date +
               "</pubDate><description><![CDATA[<p>" + text.toUtf8() + "</p>]]></description></item>";
    return out + "</channel></rss>";
}

// Three items told simply enough for every level.
QByteArray dayFeed() {
    // The three guids are n1 to n3, so a feed read from this function stores three items; the
    // schedule test counts exactly that.
    return rssFeed(QStringLiteral("Jornal da Ilha"),
                   {{{"n1", "Novo horário dos autocarros",
                      "A partir de segunda-feira, os autocarros da cidade passam mais vezes de manhã. A mudança é "
                      "para as pessoas que vão para o trabalho cedo. O preço do bilhete não muda."}},
                    {{"n2", "Mercado aberto no domingo",
                      "Este domingo, o mercado da cidade vai estar aberto de manhã. Vai haver fruta, flores e peixe "
                      "a bom preço. Muitas famílias costumam ir ao mercado com as crianças."}},
                    {{"n3", "Chuva no fim de semana",
                      "No sábado e no domingo vai chover em toda a ilha. O tempo fica mais frio na serra. É melhor "
                      "levar um casaco quando sair de casa."}}});
}

// The call waits up to 60 s for /api/news. The status is written only when a pointer is given, and
// the parsed JSON is returned either way.
QJsonObject news(const ServiceProcess& service, const QByteArray& query, int* status = nullptr) {
    const ServiceReply reply = callService(service.baseUrl(), "GET", "/api/news" + query, {}, {}, 60000);
    if (status) *status = reply.status;
    return reply.json;
}

// A GET read raw, for the pages and their headers.
struct Page {
    int status = 0;
    QByteArray body;
    // getPage stores header names lowercased, so the lookup lowercases too, and "Content-Type" and
    // "content-type" find the same value.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QMap<QByteArray, QByteArray> headers;
};

Page getPage(const QString& base, const QByteArray& path) {
    QNetworkAccessManager nam;
    // fromEncoded keeps percent escapes and dot segments such as "%2e%2e" and "../" as they are
    // written, so the path checks reach the service unchanged.
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl::fromEncoded(base.toUtf8() + path)));
    // The reply may already be finished, and then there is no signal left to wait for; otherwise
    // the wait is capped at 20 s.
    if (!reply->isFinished()) QSignalSpy(reply, &QNetworkReply::finished).wait(20000);
    Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    for (const auto& [name, value] : reply->rawHeaderPairs()) page.headers.insert(name.toLower(), value);
    reply->deleteLater();
    return page;
}

// The function collects the "feed" title of each source in the bulletin, in order.
QStringList feedTitles(const QJsonObject& bulletin) {
    QStringList out;
    for (const QJsonValue& source : bulletin.value("sources").toArray()) out.append(source.toObject()["feed"].toString());
    return out;
}

// 0x400 to 0x4FF is the Cyrillic block, which is enough to tell a Russian gloss from an English
// one.
bool hasCyrillic(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
}

} // namespace

class ServiceNewsTest : public QObject {
    Q_OBJECT

  private slots:
    // Given only the fixture directory and no feeds, the service tells its bulletin from the
    // reading collection.
    void collectionBulletinSaysWhatItIs() {
        ServiceProcess service({"--news-dir", kFixtures});
        QVERIFY2(service.start(), qPrintable(service.error()));

        int status = 0;
        // With no query the level is b1 and the day is today's UTC date.
        const QJsonObject b1 = news(service, "", &status);
        QCOMPARE(status, 200);
        QCOMPARE(b1["level"].toString(), "b1");
        QCOMPARE(b1["kind"].toString(), "collection");
        QCOMPARE(b1["day"].toString(), QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
        QVERIFY(b1["text"].toString().startsWith(lg::service::collectionOpening()));
        // Running words are counted by splitting on spaces; between 50 and 150 are allowed.
        const int running = int(b1["text"].toString().split(' ', Qt::SkipEmptyParts).size());
        QVERIFY2(running >= 50 && running <= 150, qPrintable(QString::number(running)));
        QVERIFY(!b1["sources"].toArray().isEmpty());
        for (const QString& feed : feedTitles(b1))
            QVERIFY2(feed == "Textos da Madeira" || feed == "Textos de Portugal", qPrintable(feed));

        // Each source is a page of the service, with the item's title.
        for (const QJsonValue& source : b1["sources"].toArray()) {
            const QString link = source["link"].toString();
            // Collection sources link to pages on the service itself, not to the feed's site, so
            // each one can be fetched below.
            QVERIFY2(link.startsWith("/news/item/"), qPrintable(link));
            const Page page = getPage(service.baseUrl(), link.toUtf8());
            QCOMPARE(page.status, 200);
            QVERIFY(page.header("content-type").startsWith("text/html"));
            // The title is compared in its HTML-escaped form, as the page writes it.
            QVERIFY(QString::fromUtf8(page.body).contains(source["title"].toString().toHtmlEscaped()));
        }

        // The same bulletin all day; each level its own.
        QCOMPARE(news(service, "?level=b1"), b1);
        const QJsonObject a2 = news(service, "?level=a2");
        const QJsonObject b2 = news(service, "?level=b2");
        QCOMPARE(a2["level"].toString(), "a2");
        QCOMPARE(b2["level"].toString(), "b2");
        // Each level gets a text of its own, so all three pairs must differ.
        QVERIFY(a2["text"] != b1["text"] && b1["text"] != b2["text"] && a2["text"] != b2["text"]);

        // Glosses in Russian for ru where the lexicon has them; English for en and pt.
        const QJsonObject ru = news(service, "?level=a2&ui=ru");
        const QJsonObject pt = news(service, "?level=a2&ui=pt");
        // The interface language changes only the glosses: the Russian text equals the a2 text,
        // and pt glosses like the default English.
        QCOMPARE(ru["text"], a2["text"]);
        QCOMPARE(pt["words"], a2["words"]);
        const QJsonArray ruWords = ru["words"].toArray();
        QVERIFY2(!ruWords.isEmpty(), "the a2 bulletin has words beyond its band");
        QCOMPARE(ruWords.size(), a2["words"].toArray().size());
        bool anyRussian = false;
        // The word lists are compared index by index, so both answers must list the same words in
        // the same order.
        for (qsizetype i = 0; i < ruWords.size(); ++i) {
            const QJsonObject ruWord = ruWords[i].toObject();
            const QJsonObject enWord = a2["words"].toArray()[i].toObject();
            QCOMPARE(ruWord["pt"], enWord["pt"]);
            QVERIFY(!hasCyrillic(enWord["gloss"].toString()));
            anyRussian = anyRussian || hasCyrillic(ruWord["gloss"].toString());
        }
        QVERIFY(anyRussian);
        // An interface language the service does not know glosses in English.
        QCOMPARE(news(service, "?level=a2&ui=xx")["words"], a2["words"]);

        // Each query must be refused: an unknown level, upper case, an encoded NUL after the code,
        // and encoded angle brackets.
        for (const QByteArray query : {"?level=c1", "?level=A2", "?level=b1%00", "?level=%3Cb1%3E"}) {
            const QJsonObject refused = news(service, query, &status);
            QCOMPARE(status, 400);
            QVERIFY(!refused["error"].toString().isEmpty());
        }
    }

    void itemPagesAreEscapedAndPathsChecked() {
        QTemporaryDir dir;
        QFile file(dir.filePath("x.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The title carries markup inside CDATA, and the description carries it as entities, once
        // and twice escaped. The page must show none of it as a tag, and the twice-escaped marca
        // must appear as escaped text.
        file.write("<rss version=\"2.0\"><channel><title>Textos &amp; &lt;b&gt;mais&lt;/b&gt;</title>"
                   "<item><title><![CDATA[O <script>alert(1)</script> \"a\" & b]]></title><guid>g1</guid>"
                   "<description>Texto &lt;img src=x onerror=alert(2)&gt; com &amp;lt;marca&amp;gt; no fim.</description>"
                   "</item></channel></rss>");
        file.close();
        ServiceProcess service({"--news-dir", dir.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        // The test reads the same directory itself to learn the item's link, which the running
        // service must then serve.
        const lg::service::ReadingCollection collection(dir.path());
        QCOMPARE(collection.items().size(), 1);
        const Page page = getPage(service.baseUrl(), collection.items().first().link.toUtf8());
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        QVERIFY2(!html.contains("<script") && !html.contains("<img") && !html.contains("<b>") &&
                     !html.contains("<marca>"),
                 qPrintable(html));
        QVERIFY2(html.contains("&lt;marca&gt;") && html.contains("&amp; b"), qPrintable(html));
        // A default-src of 'none' forbids the page from loading or running anything, on top of the
        // escaping.
        QVERIFY(page.header("content-security-policy").contains("default-src 'none'"));

        // All of these must give 404: an empty id, traversal written plainly and percent-encoded,
        // a non-hex letter, and sixteen hex digits in both cases.
        for (const QByteArray path : {"/news/item/", "/news/item/../../etc/passwd", "/news/item/%2e%2e%2fx",
                                      "/news/item/0123456789abcdeg", "/news/item/0123456789abcdef",
                                      "/news/item/0123456789ABCDEF"})
            QCOMPARE(getPage(service.baseUrl(), path).status, 404);
    }

    // One feed over its life: read, unchanged (304), failing, then junk; its items stay throughout.
    void feedReadOnScheduleKeepsItsItems() {
        ScriptedServer feedServer;
        QVERIFY(feedServer.listen());
        // This value is sent with the first reply and must come back later as If-Modified-Since.
        const QByteArray lastModified = "Wed, 16 Dec 2026 08:00:00 GMT";
        int served = 0;
        feedServer.setHandler([&](const RecordedRequest&) {
            // The handler answers by request count: 1 is the full feed with validators, 2 is a
            // 304, 3 is a 500, 4 is truncated XML, and every request from 5 on gets an oversized
            // feed.
            ++served;
            if (served == 1)
                return ScriptedReply{200, {{"ETag", "\"v1\""}, {"Last-Modified", lastModified}, {"Content-Type", "application/rss+xml"}}, dayFeed()};
            if (served == 2) return ScriptedReply{304, {{"ETag", "\"v1\""}}, {}};
            if (served == 3) return ScriptedReply{500, {}, "broken"};
            if (served == 4) return ScriptedReply{200, {}, "<rss><channel><title>Lixo</title><item><title>meio"};
            // A well-formed feed with a new item, but larger than any feed needs to be.
            QByteArray huge = rssFeed("Jornal da Ilha", {{{"n4", "Grande", "Texto novo."}}});
            // A 5 MB comment before </channel> keeps the XML well formed but makes it large; the
            // test then requires that its item n4 is never stored.
            huge.insert(huge.indexOf("</channel>"), "<!--" + QByteArray(5 * 1024 * 1024, 'x') + "-->");
            return ScriptedReply{200, {}, huge};
        });
        const QString feedUrl = feedServer.baseUrl() + "/feed.xml";
        // An interval of 1 makes the service read the feed again soon enough for six requests to
        // fit within the waits below.
        ServiceProcess service({"--news-dir", kFixtures, "--news-feed", feedUrl, "--news-interval", "1"});
        QVERIFY2(service.start(), qPrintable(service.error()));

        QVERIFY(feedServer.waitForRequests(1, 10000));
        QJsonObject bulletin;
        // The assignment inside the retried condition keeps the last bulletin polled for the
        // checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT((bulletin = news(service, "?level=b1"))["kind"] == "news", 20000);
        QVERIFY2(!bulletin["text"].toString().startsWith(lg::service::collectionOpening()),
                 qPrintable(bulletin["text"].toString()));
        QVERIFY(bulletin["sources"].toArray().size() >= 2);
        for (const QJsonValue& source : bulletin["sources"].toArray()) {
            QCOMPARE(source["feed"].toString(), "Jornal da Ilha");
            QVERIFY(source["link"].toString().startsWith("https://jornal.example/n"));
        }

        QVERIFY(feedServer.waitForRequests(4, 15000));
        const QList<RecordedRequest> requests = feedServer.requests();
        // The first read has no validators to send; the second sends back both the ETag and the
        // Last-Modified value.
        QVERIFY(requests[0].header("if-none-match").isEmpty());
        QCOMPARE(requests[1].header("if-none-match"), "\"v1\"");
        QCOMPARE(requests[1].header("if-modified-since"), lastModified);
        // After a failure the validators are still those of the last good answer.
        QCOMPARE(requests[3].header("if-none-match"), "\"v1\"");
        // Six requests mean the junk answer and at least one oversized answer have been received.
        QVERIFY(feedServer.waitForRequests(6, 8000)); // the junk and the oversized feed have been handled

        QString error;
        const auto db = Database::open(service.databaseSpec(), &error);
        QVERIFY2(db, qPrintable(error));
        // The three items of dayFeed survive the 304, the 500, the junk and the oversized feed.
        QCOMPARE(db->count(QStringLiteral("SELECT COUNT(*) FROM news_items WHERE feed_url = ?"), QVariantList{feedUrl}), 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT title FROM news_feeds WHERE url = ?"), QVariantList{feedUrl})->toString(), "Jornal da Ilha");
        // The failed reads leave an error recorded on the feed.
        QVERIFY(!db->scalar(QStringLiteral("SELECT last_error FROM news_feeds WHERE url = ?"), QVariantList{feedUrl})->toString().isEmpty());
        QCOMPARE(db->count(QStringLiteral("SELECT COUNT(*) FROM news_items WHERE guid = 'n4'")), 0);
        // The bulletin already told today stays the same despite the failures.
        QCOMPARE(news(service, "?level=b1"), bulletin);
        // The items of the feed are still the ones the next bulletin is told from.
        QTRY_VERIFY_WITH_TIMEOUT(news(service, "?level=a2")["kind"] == "news", 20000);
    }

    // A feed that gives no validators, no links and an item without a title is still read whole.
    void sparseFeedIsStored() {
        ScriptedServer feedServer;
        QVERIFY(feedServer.listen());
        // One item has no title, and the other has no guid or link; no ETag or Last-Modified is
        // sent.
        feedServer.setFallback(ScriptedReply{200, {}, "<rss><channel><title>Pouco</title><item><description>Sem "
                                                       "título.</description><guid>a</guid></item><item><title>Sem "
                                                       "ligação</title><description>Texto.</description></item>"
                                                       "</channel></rss>"});
        const QString feedUrl = feedServer.baseUrl() + "/sparse.xml";
        ServiceProcess service({"--news-dir", kFixtures, "--news-feed", feedUrl});
        QVERIFY2(service.start(), qPrintable(service.error()));
        QVERIFY(feedServer.waitForRequests(1, 10000));
        QString error;
        const auto db = Database::open(service.databaseSpec(), &error);
        QVERIFY2(db, qPrintable(error));
        const auto stored = [&] {
            return db->count(QStringLiteral("SELECT COUNT(*) FROM news_items WHERE feed_url = ?"), QVariantList{feedUrl});
        };
        // The database is polled until both items are stored, up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(stored(), 2, 10000);
        // With no ETag sent, the stored etag is empty.
        QCOMPARE(db->scalar(QStringLiteral("SELECT etag FROM news_feeds WHERE url = ?"), QVariantList{feedUrl})->toString(), "");
    }

    // Every level keeps nearly all its running words within its band, day after day, and every
    // sentence told is one of the collection's, whole or shortened at a clause.
    void bandHoldsAtEveryLevel_data() {
        QTest::addColumn<QString>("dir");
        QTest::newRow("test collection") << kFixtures;
        // The collection the service tells by default, once it is in the tree.
        const QString authored = QStringLiteral(LINGROVE_CONTENT_DIR "/news");
        // The row is added only when the directory holds at least one XML file.
        if (!QDir(authored).entryList({"*.xml"}, QDir::Files).isEmpty()) QTest::newRow("content/news") << authored;
    }

    void bandHoldsAtEveryLevel() {
        QFETCH(QString, dir);
        auto lexicon = std::make_shared<lg::service::LexiconArticles>(LINGROVE_BUILT_PACKS, QSet<QString>{});
        auto forms = std::make_shared<lg::service::WordForms>(lexicon);
        lg::service::WordBand band(LINGROVE_CONTENT_DIR "/frequency/pt.txt", lexicon, forms);
        lg::service::BulletinWriter writer(band);
        const lg::service::ReadingCollection collection(dir);
        QVERIFY(!collection.items().isEmpty());
        // Allowed sentences are the opening plus every form that sentenceForms gives for each
        // sentence of each item; these are the whole or shortened sentences that writer.write may
        // use.
        QSet<QString> allowed{lg::service::collectionOpening()};
        for (const auto& item : collection.items())
            for (const QString& sentence : lg::service::splitSentences(item.text))
                for (const QString& form : lg::service::sentenceForms(sentence)) allowed.insert(form);

        // A fixed start date makes the fourteen days the same on every run.
        const QDate first(2027, 1, 11);
        constexpr int kDays = 14;
        for (const QString code : {"a2", "b1", "b2"}) {
            const auto level = lg::service::levelFor(code);
            QVERIFY(level);
            int counted = 0, inBand = 0;
            double worst = 1.0;
            QSet<QString> texts;
            for (int d = 0; d < kDays; ++d) {
                const QString day = first.addDays(d).toString(Qt::ISODate);
                // forDay picks that day's items for the level, and the writer tells them within
                // the level's band with English glosses.
                const auto written = writer.write(collection.forDay(day, code), *level,
                                                  lg::service::collectionOpening(), "en");
                const auto share = band.measure(written.text, level->band);
                counted += share.counted;
                inBand += share.inBand;
                worst = std::min(worst, share.share());
                texts.insert(written.text);
                // Every single day must reach kBandShare; the totals below only feed the report.
                QVERIFY2(share.share() >= lg::service::kBandShare, qPrintable(day + ": " + written.text));
                QVERIFY2(written.runningWords >= 40, qPrintable(written.text));
                for (const QString& sentence : lg::service::splitSentences(written.text))
                    QVERIFY2(allowed.contains(sentence), qPrintable(sentence));
            }
            // More than 7 distinct texts over 14 days are required.
            QVERIFY2(texts.size() > kDays / 2, "the bulletin changes from day to day");
            // The 100.0 factor makes the division floating point; for example, 950 in band of 1000
            // counted prints 95.0 %.
            qInfo("%s, band %s (<= %d): %d of %d running words in band (%.1f %%) over %d days, worst day %.1f %%",
                  QTest::currentDataTag(), qPrintable(code), level->band, inBand, counted, 100.0 * inBand / counted, kDays, 100.0 * worst);
        }
    }
};

QTEST_MAIN(ServiceNewsTest)
#include "test_service_news.moc"
