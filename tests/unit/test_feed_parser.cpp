// Feeds as they come from outside (RSS, Atom, entities, CDATA, junk) read into plain items, and
// the sentence rules bulletins are cut by.

#include "news/feed_parser.h"
#include "news/news_text.h"

#include <QtTest>

using lg::service::parseFeed;

class FeedParserTest : public QObject {
    Q_OBJECT

  private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("feedTitle");
        QTest::addColumn<int>("items");
        // The first item's title, text, link and guid; its date as ISO text, or empty.
        QTest::addColumn<QStringList>("first");

        QTest::newRow("rss with html in cdata")
            << QByteArray("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Jornal</title>"
                          "<link>https://j.example/</link><image><title>Logo</title></image>"
                          "<item><title>Festa</title><link>https://j.example/a</link><guid>g-1</guid>"
                          "<pubDate>Wed, 16 Dec 2026 09:30:00 GMT</pubDate>"
                          "<description><![CDATA[<p>O <b>Fun</b>chal tem festa.</p><p>Há música.</p><script>x()</script>]]>"
                          "</description><media:title xmlns:media=\"http://search.yahoo.com/mrss/\">Não</media:title>"
                          "</item><item><title>Dois</title><description>Outro.</description></item></channel></rss>")
            << true << "Jornal" << 2
            << QStringList{"Festa", "O Funchal tem festa. Há música.", "https://j.example/a", "g-1",
                           "2026-12-16T09:30:00Z"};
        QTest::newRow("atom with summary, content and links")
            << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"html\">Not&lt;i&gt;í&lt;/i&gt;cias</title>"
                          "<link rel=\"self\" href=\"https://n.example/feed\"/><entry><id>urn:1</id>"
                          "<title>Chuva</title><link rel=\"edit\" href=\"/edit/1\"/><link href=\"/x/1\"/>"
                          "<updated>2026-12-15T10:00:00+01:00</updated><published>2026-12-14T08:00:00Z</published>"
                          "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">Vai <em>chover</em>.</div></content>"
                          "</entry></feed>")
            << true << "Notícias" << 1
            << QStringList{"Chuva", "Vai chover.", "https://n.example/x/1", "urn:1", "2026-12-14T08:00:00Z"};
        QTest::newRow("html entities, a bare ampersand, double escaping")
            << QByteArray("<rss><channel><title>A&amp;B &eacute; &nbsp;X</title><item><title>Caf&eacute; & p&atilde;o &copy;</title>"
                          "<description>&lt;p&gt;Caf&amp;eacute; &amp;amp; ch&amp;aacute;&lt;/p&gt; &#233;&#x20AC;&#0;&#xD800;&bogus;</description>"
                          "<link>javascript:alert(1)</link></item></channel></rss>")
            << true << "A&B é X" << 1 << QStringList{"Café & pão ©", "Café & chá é€", "", "Café & pão ©", ""};
        QTest::newRow("control characters spelled as entities become spaces")
            << QByteArray("<rss><channel><title>A&amp;#1;B&amp;#x85;C</title><item><title>X&amp;#7;Y</title>"
                          "<description>Z&amp;#x9F;W</description></item></channel></rss>")
            << true << "A B C" << 1 << QStringList{"X Y", "Z W", "", "X Y", ""};
        QTest::newRow("rss 1.0")
            << QByteArray("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
                          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Rdf</title></channel>"
                          "<item><title>Um</title><link>http://r.example/1</link><dc:date>2026-12-01T00:00:00Z</dc:date>"
                          "<description>Texto.</description></item></rdf:RDF>")
            << true << "Rdf" << 1
            << QStringList{"Um", "Texto.", "http://r.example/1", "http://r.example/1", "2026-12-01T00:00:00Z"};
        QTest::newRow("truncated: the items before the break, and an error")
            << QByteArray("<rss><channel><title>T</title><item><title>Inteiro</title><description>Sim.</description></item>"
                          "<item><title>Meio")
            << false << "T" << 1 << QStringList{"Inteiro", "Sim.", "", "Inteiro", ""};
        QTest::newRow("not a feed") << QByteArray("<html><body><item><title>x</title></item></body></html>") << false
                                    << "" << 0 << QStringList();
        QTest::newRow("not xml") << QByteArray("\xff\xfe{\"rss\": 1}<<<&&&") << false << "" << 0 << QStringList();
        QTest::newRow("empty") << QByteArray() << false << "" << 0 << QStringList();
    }

    void reads() {
        QFETCH(QByteArray, document);
        QFETCH(bool, ok);
        QFETCH(QString, feedTitle);
        QFETCH(int, items);
        QFETCH(QStringList, first);
        const lg::service::Feed feed = parseFeed(document, QUrl("https://n.example/feed"));
        QCOMPARE(feed.ok(), ok);
        QCOMPARE(feed.title, feedTitle);
        QCOMPARE(feed.items.size(), items);
        if (first.isEmpty()) return;
        const lg::service::FeedItem& item = feed.items.first();
        QCOMPARE(item.title, first[0]);
        QCOMPARE(item.text, first[1]);
        QCOMPARE(item.link, first[2]);
        QCOMPARE(item.guid, first[3]);
        QCOMPARE(item.date.isValid() ? item.date.toString(Qt::ISODate) : QString(), first[4]);
    }

    void sentences_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("abbreviations and decimals stay inside")
            << "O Sr. Silva chegou às 9.30 ao Funchal. D. Pedro foi rei! E depois?"
            << QStringList{"O Sr. Silva chegou às 9.30 ao Funchal.", "D. Pedro foi rei!", "E depois?"};
        QTest::newRow("closing quote belongs to its sentence")
            << "Ele disse: \"Vamos.\" Depois saiu" << QStringList{"Ele disse: \"Vamos.\"", "Depois saiu"};
    }
    void sentences() {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        QCOMPARE(lg::service::splitSentences(text), sentences);
    }

    void shorterForms_data() {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("forms");
        QTest::newRow("parentheses, then a trailing clause")
            << "Os autocarros (amarelos) fazem as linhas da cidade, que são muitas."
            << QStringList{"Os autocarros (amarelos) fazem as linhas da cidade, que são muitas.",
                           "Os autocarros fazem as linhas da cidade, que são muitas.",
                           "Os autocarros fazem as linhas da cidade."};
        QTest::newRow("an aside between dashes, a tail after one")
            << "A viagem — muito bonita — demora três horas — ou mais!"
            << QStringList{"A viagem — muito bonita — demora três horas — ou mais!", "A viagem demora três horas!"};
        QTest::newRow("no cut leaves too little to stand alone")
            << "Há sol, mas chove." << QStringList{"Há sol, mas chove."};
        QTest::newRow("an unpaired bracket is left as it is")
            << "A loja abre cedo (às nove, e fecha tarde." << QStringList{"A loja abre cedo (às nove, e fecha tarde."};
    }
    void shorterForms() {
        QFETCH(QString, sentence);
        QFETCH(QStringList, forms);
        QCOMPARE(lg::service::sentenceForms(sentence), forms);
    }
};

QTEST_MAIN(FeedParserTest)
#include "test_feed_parser.moc"
