// The news page against a scripted service: which bulletin is fetched and which one is shown when
// answers cross, the failure texts, keeping the words (one request at a time, stopping at the first
// failure, the pairing message), the sources and where their links lead, and what the page draws.

#include "data/notifiers.h"
#include "pages/news/news_controller.h"
#include "pages/news/news_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_page_host.h"
#include "ui/list_row.h"
#include "ui/pill_chip.h"
#include "ui/route_frame.h"
#include "ui/tone_label.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A bulletin whose text names its level, with `words` words and `sources` sources.
QJsonObject bulletinJson(const QString& level, int words = 2, int sources = 1, const QString& text = {}) {
    QJsonArray wordList;
    for (int i = 0; i < words; ++i)
        wordList.append(QJsonObject{{u"pt"_s, u"palavra%1"_s.arg(i)}, {u"gloss"_s, u"word %1"_s.arg(i)}});
    QJsonArray sourceList;
    for (int i = 0; i < sources; ++i)
        sourceList.append(QJsonObject{{u"title"_s, u"Headline %1"_s.arg(i)},
                                      {u"link"_s, u"https://news.example/%1"_s.arg(i)},
                                      {u"feed"_s, i % 2 ? u"Second feed"_s : u"First feed"_s}});
    return {{u"day"_s, u"2026-12-16"_s},
            {u"level"_s, level},
            {u"text"_s, text.isEmpty() ? u"Boletim do nível "_s + level + u"."_s : text},
            {u"kind"_s, u"news"_s},
            {u"words"_s, wordList},
            {u"sources"_s, sourceList}};
}

// A service that answers /api/news from `news` by level (with a delay per level) and /api/mine
// with mineStatus from the `failAt`-th card on (0-based; -1: never).
struct Fixture : AppFixture {
    explicit Fixture(QString url = {}) : AppFixture(std::move(url)) {
        runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) { return reply(r); });
    }

    ScriptedReply reply(const RecordedRequest& r) {
        if (r.path.startsWith("/api/news")) {
            const QString level = QUrlQuery(QUrl(QString::fromUtf8(r.path))).queryItemValue(u"level"_s);
            ScriptedReply s = newsStatus == 200 ? ScriptedReply::json(200, jsonBytes(news.value(level, bulletinJson(level))))
                                                : ScriptedReply::json(newsStatus, "{\"error\":\"The feeds are resting\"}");
            s.delayMs = newsDelay.value(level);
            return s;
        }
        if (r.path == "/api/mine") {
            const int at = int(mineBodies.size());
            mineBodies.append(QJsonDocument::fromJson(r.body).object());
            if (failAt >= 0 && at >= failAt) return ScriptedReply::json(mineStatus, "{\"error\":\"The deck is locked\"}");
            // As the service does: a word the account already has is the same card, not added.
            const QString term = mineBodies.last().value(u"term"_s).toString();
            const bool added = !kept.contains(term);
            kept.insert(term);
            return ScriptedReply::json(200, added ? "{\"id\":\"m1\",\"added\":true}" : "{\"id\":\"m1\",\"added\":false}");
        }
        if (r.path.startsWith("/api/deck")) return ScriptedReply::json(200, "{\"cards\":[]}");
        return ScriptedReply::json(404, "{\"error\":\"no script\"}");
    }

    QList<RecordedRequest> seen(const QByteArray& prefix) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix)) out.append(r);
        return out;
    }

    QHash<QString, QJsonObject> news;
    QHash<QString, int> newsDelay;
    int newsStatus = 200;
    int failAt = -1;
    int mineStatus = 500;
    QList<QJsonObject> mineBodies;
    QSet<QString> kept;
};

QStringList noticesOf(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) out.append(args.at(0).toString());
    return out;
}

} // namespace

class NewsControllerTest : public QObject {
    Q_OBJECT

  private slots:
    void opensAtB1InTheInterfaceLanguage() {
        Fixture f;
        f.notifiers().setSettings(Settings{}.copyWith({.ui = u"ru"_s}));
        NewsController news(*f.services);
        QCOMPARE(news.state().level, u"b1"_s);
        QVERIFY(news.state().loading);
        QVERIFY(runTask(news._load()).ok());
        QCOMPARE(f.seen("/api/news").size(), 1);
        QCOMPARE(f.seen("/api/news").first().path, QByteArray("/api/news?level=b1&ui=ru"));
        QVERIFY(!f.seen("/api/news").first().headers.contains("authorization"));
        QVERIFY(!news.state().loading);
        QCOMPARE(news.state().bulletin->text, u"Boletim do nível b1."_s);
        QCOMPARE(news.state().bulletin->words.size(), 2);
    }

    // A level picked while the first fetch is on its way: the later pick is shown even when the
    // earlier answer arrives last, and it stays loading until that pick's answer is in.
    void theLastPickedLevelWins() {
        Fixture f;
        f.newsDelay[u"b1"_s] = 400;
        NewsController news(*f.services);
        auto first = news._load();
        QVERIFY(f.server.waitForRequests(1, 3000));
        f.newsDelay[u"a2"_s] = 150;
        auto second = news.pickLevel(u"a2"_s);
        QVERIFY(runTask(news.pickLevel(u"b2"_s)).ok());
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(second)).ok());
        QCOMPARE(news.state().level, u"b2"_s);
        QCOMPARE(news.state().bulletin->text, u"Boletim do nível b2."_s);
        QVERIFY(!news.state().loading);

        // The current level, or one not offered, asks for nothing; a refresh asks again.
        QVERIFY(runTask(news.pickLevel(u"b2"_s)).ok());
        QVERIFY(runTask(news.pickLevel(u"c1"_s)).ok());
        QCOMPARE(f.seen("/api/news").size(), 3);
        f.news[u"b2"_s] = bulletinJson(u"b2"_s, 0, 0, u"Notícia nova."_s);
        QVERIFY(runTask(news._load()).ok());
        QCOMPARE(f.seen("/api/news").size(), 4);
        QCOMPARE(f.seen("/api/news").last().path.left(22), QByteArray("/api/news?level=b2&ui="));
        QCOMPARE(news.state().bulletin->text, u"Notícia nova."_s);
    }

    void failuresAreShownInPlaceOfTheBulletin_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("no connection") << true << 0 << u"The bulletin needs a connection."_s;
        QTest::newRow("service message") << false << 503 << u"The feeds are resting"_s;
        QTest::newRow("unknown level") << false << 400 << u"The feeds are resting"_s;
    }
    void failuresAreShownInPlaceOfTheBulletin() {
        QFETCH(bool, offline);
        QFETCH(int, status);
        QFETCH(QString, error);
        Fixture f(offline ? deadAddress() : QString());
        f.newsStatus = status;
        NewsController news(*f.services);
        QVERIFY(runTask(news._load()).ok());
        QVERIFY(!news.state().loading);
        QCOMPARE(news.state().error, std::optional<QString>(error));
        if (!offline) {
            // After a good answer, a failed refresh keeps the old bulletin behind the error, and
            // the next good answer clears the error.
            f.newsStatus = 200;
            QVERIFY(runTask(news._load()).ok());
            QVERIFY(!news.state().error);
            f.newsStatus = status;
            QVERIFY(runTask(news._load()).ok());
            QCOMPARE(news.state().error, std::optional<QString>(error));
            QCOMPARE(news.state().bulletin->text, u"Boletim do nível b1."_s);
        }
    }

    void keepingTheWords_data() {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("all twelve") << 12 << -1 << 0 << 12 << true << QStringList{u"Added to your deck: 12"_s};
        QTest::newRow("the first fails") << 12 << 0 << 500 << 1 << false
                                         << QStringList{u"The deck is locked"_s, u"You already have all of those"_s};
        QTest::newRow("unpaired at the third") << 5 << 2 << 401 << 3 << false
                                               << QStringList{u"Pair the device first"_s, u"Added to your deck: 2"_s};
        QTest::newRow("forbidden") << 3 << 0 << 403 << 1 << false
                                   << QStringList{u"Pair the device first"_s, u"You already have all of those"_s};
    }
    void keepingTheWords() {
        QFETCH(int, words);
        QFETCH(int, failAt);
        QFETCH(int, status);
        QFETCH(int, sent);
        QFETCH(bool, synced);
        QFETCH(QStringList, notices);
        Fixture f;
        f.news[u"b1"_s] = bulletinJson(u"b1"_s, words);
        f.failAt = failAt;
        f.mineStatus = status;
        NewsController news(*f.services);
        QVERIFY(runTask(news._load()).ok());
        QSignalSpy spy(&news, &NewsController::notice);
        QList<bool> adding;
        connect(&news, &NewsController::changed, this, [&] { adding.append(news.state().adding); });

        // A second press while the words go out sends nothing more.
        QVERIFY(runTask(twice(news._keepWords(), news._keepWords())).ok());
        QCOMPARE(f.mineBodies.size(), sent);
        for (int i = 0; i < sent; ++i) {
            const QJsonObject& body = f.mineBodies[i];
            QCOMPARE(body.value(u"term"_s).toString(), u"palavra%1"_s.arg(i));
            QCOMPARE(body.value(u"trans"_s).toString(), u"word %1"_s.arg(i));
            QCOMPARE(body.value(u"course"_s).toString(), u"pt"_s);
            QCOMPARE(body.value(u"note"_s).toString(), u"From the bulletin of 2026-12-16"_s);
        }
        QCOMPARE(!f.seen("/api/deck").isEmpty(), synced);
        QCOMPARE(noticesOf(spy), notices);
        QVERIFY(!news.state().adding);
        QVERIFY(adding.contains(true));
    }

    // Pressed again once they are in, the words are not counted as added a second time.
    void keepingTheSameWordsAgain() {
        Fixture f;
        f.news[u"b1"_s] = bulletinJson(u"b1"_s, 3);
        NewsController news(*f.services);
        QVERIFY(runTask(news._load()).ok());
        QSignalSpy spy(&news, &NewsController::notice);
        QVERIFY(runTask(news._keepWords()).ok());
        f.kept.remove(u"palavra1"_s); // one of them deleted meanwhile
        QVERIFY(runTask(news._keepWords()).ok());
        QVERIFY(runTask(news._keepWords()).ok());
        QCOMPARE(noticesOf(spy), (QStringList{u"Added to your deck: 3"_s, u"Added to your deck: 1"_s,
                                              u"You already have all of those"_s}));
    }

    void keepingNothingDoesNothing() {
        Fixture f;
        f.news[u"b1"_s] = bulletinJson(u"b1"_s, 0);
        NewsController news(*f.services);
        QSignalSpy spy(&news, &NewsController::notice);
        QVERIFY(runTask(news._keepWords()).ok()); // no bulletin yet
        QVERIFY(runTask(news._load()).ok());
        QVERIFY(runTask(news._keepWords()).ok()); // a bulletin without words
        QVERIFY(f.mineBodies.isEmpty());
        QCOMPARE(spy.count(), 0);
    }

    // Eight sources: five linked, their feeds named once each; a path is a page of the service; an
    // address that is not a web page is never handed to the system.
    void sourcesAndWhereTheyLead() {
        Fixture f;
        QJsonObject bulletin = bulletinJson(u"b1"_s, 1, 8);
        QJsonArray sources = bulletin.value(u"sources"_s).toArray();
        sources[1] = QJsonObject{{u"title"_s, u"Local"_s}, {u"link"_s, u"/news/item-7"_s}, {u"feed"_s, u"Collection"_s}};
        sources[2] = QJsonObject{{u"title"_s, u"Script"_s}, {u"link"_s, u"javascript:alert(1)"_s}, {u"feed"_s, u"First feed"_s}};
        sources[3] = QJsonObject{{u"title"_s, u"File"_s}, {u"link"_s, u"file:///etc/passwd"_s}};
        bulletin[u"sources"_s] = sources;
        f.news[u"b1"_s] = bulletin;
        NewsController news(*f.services);
        QVERIFY(runTask(news._load()).ok());

        QCOMPARE(news.state().bulletin->sources.size(), 8);
        QCOMPARE(news.shownSources().size(), NewsController::kMaxSources);
        QCOMPARE(news.feedTitles(), (QStringList{u"First feed"_s, u"Collection"_s, u"Second feed"_s}));
        QSignalSpy spy(&news, &NewsController::notice);
        for (int i = 0; i < 8; ++i) news.openSource(i);
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(u"https://news.example/0"_s), QUrl(f.server.baseUrl() + u"/news/item-7"_s),
                                        QUrl(u"https://news.example/4"_s)}));
        QCOMPARE(spy.count(), 0);

        // A desktop with no browser: the page says so, with the address to copy.
        f.urlsOpen = false;
        news.openSource(0);
        QCOMPARE(noticesOf(spy), QStringList{u"No program could open the link: https://news.example/0"_s});
    }

    // What the page draws from the state: a bulletin's parts shown or left out, five source rows of
    // eight, text from the service as typed, the current level chip, the button while adding.
    void thePageDrawsTheBulletin() {
        Fixture f;
        QJsonObject b1Json = bulletinJson(u"b1"_s, 3, 8, u"<b>Chove</b> no Funchal."_s);
        QJsonArray words = b1Json.value(u"words"_s).toArray();
        words[0] = QJsonObject{{u"pt"_s, u"<i>chuva</i>"_s}, {u"gloss"_s, u"<b>rain</b>"_s}};
        b1Json[u"words"_s] = words;
        QJsonArray sources = b1Json.value(u"sources"_s).toArray();
        sources[0] = QJsonObject{{u"title"_s, u"<u>Chuva</u>"_s}, {u"link"_s, u"/news/1"_s}, {u"feed"_s, u"First feed"_s}};
        b1Json[u"sources"_s] = sources;
        f.news[u"b1"_s] = b1Json;
        f.news[u"a2"_s] = bulletinJson(u"a2"_s, 0, 0);
        FakePageHost host;
        NewsPage page(*f.services, host);
        page.resize(420, 800);
        page.show();
        NewsController& news = page.controller();
        QVERIFY(QTest::qWaitFor([&] { return !news.state().loading; }, 5000));

        auto* learn = page.findChild<QPushButton*>(u"newsLearn"_s);
        QVERIFY(learn->isVisible());
        QCOMPARE(learn->text(), u"Learn these words · 3"_s);
        QCOMPARE(page.findChild<ToneLabel*>(u"newsDay"_s)->text(), u"2026-12-16"_s);
        QCOMPARE(page.findChild<ToneLabel*>(u"newsAttribution"_s)->text(),
                 u"Written from the headlines of First feed, Second feed"_s);
        int shownSources = 0;
        for (auto* row : page.findChildren<ListRow*>(u"newsSource"_s)) shownSources += row->isVisible() ? 1 : 0;
        QCOMPARE(shownSources, 5);
        // Whatever came from the service is plain text wherever it shows.
        QCOMPARE(page.findChild<TextBlock*>(u"newsText"_s)->text(), u"<b>Chove</b> no Funchal."_s);
        int marked = 0;
        for (auto* label : page.findChildren<QLabel*>()) {
            if (!label->text().contains(u'<')) continue;
            ++marked;
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(marked, 3); // the word, its gloss and the headline, tags and all

        // The current level's chip stays on when pressed again and asks for nothing.
        auto* b1 = page.findChild<PillChip*>(u"newsLevel_b1"_s);
        QVERIFY(b1->isChecked());
        b1->click();
        QVERIFY(b1->isChecked());
        QCOMPARE(f.seen("/api/news").size(), 1);

        // A bulletin without words or sources: no word panel, no button, no attribution.
        page.findChild<PillChip*>(u"newsLevel_a2"_s)->click();
        QVERIFY(!b1->isChecked());
        QVERIFY(QTest::qWaitFor([&] { return !news.state().loading; }, 5000));
        QVERIFY(page.findChild<QPushButton*>(u"newsListen"_s)->isVisible());
        QVERIFY(!learn->isVisible());
        QVERIFY(!page.findChild<QWidget*>(u"newsWordsCaption"_s)->isVisible());
        QVERIFY(!page.findChild<ToneLabel*>(u"newsAttribution"_s)->isVisible());

        // An error hides the bulletin.
        f.newsStatus = 500;
        QTest::keyClick(&page, Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([&] { return !news.state().loading; }, 5000));
        QVERIFY(page.findChild<ToneLabel*>(u"newsError"_s)->isVisible());
        QCOMPARE(page.findChild<ToneLabel*>(u"newsError"_s)->text(), u"The feeds are resting"_s);
        QVERIFY(!page.findChild<QPushButton*>(u"newsListen"_s)->isVisible());
    }

    // The keyboard: Enter on a focused headline opens it, Alt+Left leaves the page like Back.
    void keyboardOpensHeadlinesAndGoesBack() {
        Fixture f;
        FakePageHost host;
        QWidget window;
        window.resize(420, 700);
        window.show();
        auto* page = new NewsPage(*f.services, host);
        auto closed = openRouteFrame(&window, page);
        QVERIFY(QTest::qWaitFor([&] { return !page->controller().state().loading; }, 5000));
        auto* headline = page->findChild<ListRow*>(u"newsSource"_s);
        headline->setFocus();
        QTest::keyClick(headline, Qt::Key_Return);
        QCOMPARE(f.opened, QList<QUrl>{QUrl(u"https://news.example/0"_s)});
        QTest::keyClick(headline, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(runTask(std::move(closed), 3000).ok());
    }

    void theButtonSaysAddingMeanwhile() {
        Fixture f;
        FakePageHost host;
        NewsPage page(*f.services, host);
        page.show();
        QVERIFY(QTest::qWaitFor([&] { return !page.controller().state().loading; }, 5000));
        auto* learn = page.findChild<QPushButton*>(u"newsLearn"_s);
        f.server.setHandler([&f](const RecordedRequest& r) {
            ScriptedReply s = f.reply(r);
            if (r.path == "/api/mine") s.delayMs = 200;
            return s;
        });
        learn->click();
        QCOMPARE(learn->text(), u"Adding…"_s);
        QVERIFY(!learn->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return learn->isEnabled(); }, 5000));
        QCOMPARE(learn->text(), u"Learn these words · 2"_s);
        QCOMPARE(f.mineBodies.size(), 2);
    }
};

QTEST_MAIN(NewsControllerTest)
#include "test_news_controller.moc"
