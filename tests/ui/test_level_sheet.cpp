// The starting-level chooser and the pack offer, driven offscreen against a scripted service.

#include "data/notifiers.h"
#include "data/offline/offline_dict.h"
#include "services/app_services.h"
#include "support/await.h"
#include "support/fake_devices.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"
#include "ui/bottom_sheet.h"
#include "ui/level_sheet.h"
#include "ui/pack_offer.h"
#include "ui/snackbar.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

const QByteArray kLevels = "{\"levels\":["
                           "{\"key\":\"a2\",\"label\":\"A2\",\"hint\":\"Simple conversations\",\"upTo\":0},"
                           "{\"label\":\"No key\",\"upTo\":50},"
                           "{\"key\":\"b1\",\"label\":\"B1\",\"hint\":\"Everyday topics\",\"upTo\":1500,\"cards\":840},"
                           "\"not an object\"]}";

// Acts on the sheet over the window once it has slid in.
QPointer<QTimer> whenSheetOpen(QWidget* window, std::function<void(BottomSheet*)> act) {
    // The poll is parented to the window so it cannot outlive it, and checks every 20 ms until a
    // sheet appears.
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, act, poll] {
        auto* sheet = window->findChild<BottomSheet*>();
        // The sheet counts as open only when its panel's bottom edge lies within the sheet's
        // height, which means the slide-in has finished and clicks land on a panel that has
        // stopped moving.
        if (!sheet || !sheet->isVisible() || sheet->panel()->y() + sheet->panel()->height() > sheet->height())
            return;
        // Deletion is deferred because this lambda is running inside the timer's own timeout; act
        // then runs once on the settled sheet.
        poll->deleteLater();
        act(sheet);
    });
    poll->start(20);
    // A QPointer is returned so a test can delete a poll whose sheet never opened; once the poll
    // has deleted itself the pointer is null, and the test's delete does nothing.
    return poll;
}

// Rows are matched by object name, and tests index into this list, so row 0 is the first level row
// found under the sheet.
QList<QAbstractButton*> levelRows(BottomSheet* sheet) {
    return sheet->findChildren<QAbstractButton*>(QStringLiteral("levelRow"));
}

} // namespace

class LevelSheetTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once for the whole class: every test shares this server, pack folder, services object
    // and shown window.
    void initTestCase() {
        QVERIFY(server.listen());
        // "en" is on disk before the first scan; the others are not.
        QVERIFY(QDir().mkpath(store.path(QStringLiteral("packs"))));
        // Only the file's presence under the pack folder matters: installedPackIsNotOffered
        // expects no offer for "en" because of it.
        store.writeFile(QStringLiteral("packs/en.json.gz"), QByteArray("not read here"));
        OfflineDictConfig dictConfig;
        dictConfig.packDir = [dir = store.path(QStringLiteral("packs"))] { return dir; };
        dictConfig.serviceUrl = server.baseUrl();

        AppServicesConfig config;
        config.dictionary = std::move(dictConfig);
        config.serviceUrl = server.baseUrl();
        config.dataDir = store.dir.path();
        config.secure = std::make_unique<FakeSecureStore>();
        config.audioOutput = [](QObject* parent) { return new FakeAudioOutput(parent); };
        center.canShow = false;
        config.notificationCenter = &center;
        // The services take ownership of the config, while the notification center stays a member;
        // it is declared before services, so it is destroyed after them.
        services = std::make_unique<AppServices>(std::move(config));
        services->settings().loadSettings(QStringLiteral("en"));
        // The device token is stored before any test, and runTask waits for it to be written.
        QVERIFY(runTask(services->tokens().setDeviceToken(QStringLiteral("tok-linked"))).ok());
        // The window is shown and exposed so sheets and snackbars have a visible parent, since
        // whenSheetOpen also requires the sheet to be visible.
        window.resize(520, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void init() {
        // Deferred deletions left by the previous test, such as polls that called deleteLater, are
        // flushed first; then old snackbars are removed so snackbarText reads only this test's
        // message.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* bar : window.findChildren<Snackbar*>())
            delete bar;
        // An empty handler resets the script, so tests that set none get the server's default
        // replies.
        server.setHandler({});
    }

    // Rows in the order received, none without a key, "~" only for a figure of at least 1; the
    // chosen key is sent for "pt", and the count comes back, 0 included.
    void chosenLevelIsSetAndReported_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("known");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing booked") << 0 << 0 << QStringLiteral("A2 · starting from the top");
        QTest::newRow("words booked") << 1 << 1200 << QStringLiteral("B1 · words booked as known: 1200");
    }
    void chosenLevelIsSetAndReported() {
        QFETCH(int, row);
        QFETCH(int, known);
        QFETCH(QString, message);
        // For example, known 1200 gives {"known":1200}, which the POST answers with and
        // pickStartLevel passes back.
        const QByteArray setReply = "{\"known\":" + QByteArray::number(known) + "}";
        server.setHandler([setReply](const RecordedRequest& request) {
            // Only the GET receives the level list; any other request, the POST that sets the
            // level, receives setReply.
            return ScriptedReply::json(200, request.method == "GET" ? kLevels : setReply);
        });
        QStringList labels;
        QStringList upTo;
        // Labels and figures are collected before the click, while the sheet and its rows still
        // exist.
        whenSheetOpen(&window, [&, row](BottomSheet* sheet) {
            for (QAbstractButton* r : levelRows(sheet)) {
                labels << r->findChild<QLabel*>(QStringLiteral("levelLabel"))->text();
                auto* figure = r->findChild<QLabel*>(QStringLiteral("levelUpTo"));
                upTo << (figure ? figure->text() : QString());
            }
            // value(row) yields null if the row index is past the rows found.
            QTest::mouseClick(levelRows(sheet).value(row), Qt::LeftButton);
        });
        // runTask waits for pickStartLevel to finish while the poll opens and clicks the sheet
        // during that wait.
        const auto outcome = runTask(pickStartLevel(&window, *services));
        QVERIFY(outcome.ok());
        // A reported 0 must come back as an engaged optional holding 0, not as an empty one.
        QCOMPARE(*outcome.value, std::optional<int>(known));
        QCOMPARE(labels, (QStringList{QStringLiteral("A2"), QStringLiteral("B1")}));
        QCOMPARE(upTo, (QStringList{QString(), QStringLiteral("up to the 1500 most frequent words — 840 cards in this deck")}));
        // The last request must be the POST carrying the chosen key and course.
        const RecordedRequest set = server.requests().last();
        QCOMPARE(set.method, QByteArray("POST"));
        const QJsonObject body = QJsonDocument::fromJson(set.body).object();
        QCOMPARE(body.value(QStringLiteral("level")).toString(), row == 0 ? QStringLiteral("a2") : QStringLiteral("b1"));
        QCOMPARE(body.value(QStringLiteral("course")).toString(), QStringLiteral("pt"));
        QCOMPARE(snackbarText(), message);
    }

    // No sheet for a list without a usable level or a refused fetch; a dismissed sheet sets nothing.
    void nothingIsSet_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("levels");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("message");
        // One entry has no key and the other has an empty key, so neither yields a row.
        QTest::newRow("no usable level") << 200 << QByteArray("{\"levels\":[{\"label\":\"A2\"},{\"key\":\"\"}]}")
                                         << false << QString();
        QTest::newRow("no list") << 200 << QByteArray("{}") << false << QString();
        // The 500 reply's error text reaches the learner capitalised as a sentence.
        QTest::newRow("refused") << 500 << QByteArray("{\"error\":\"levels are resting\"}") << false
                                 << QStringLiteral("Levels are resting"); // the service's words, as a sentence
        // The real list opens the sheet, which the poll then closes with Escape.
        QTest::newRow("dismissed") << 200 << kLevels << true << QString();
    }
    void nothingIsSet() {
        QFETCH(int, status);
        QFETCH(QByteArray, levels);
        QFETCH(bool, sheet);
        QFETCH(QString, message);
        server.setHandler(
            [status, levels](const RecordedRequest&) { return ScriptedReply::json(status, levels); });
        bool opened = false;
        QPointer<QTimer> poll = whenSheetOpen(&window, [&opened](BottomSheet* open) {
            opened = true;
            QTest::keyClick(open, Qt::Key_Escape);
        });
        // The 3000 ms limit bounds the wait in the cases where no sheet ever opens.
        const auto outcome = runTask(pickStartLevel(&window, *services), 3000);
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, std::nullopt);
        QCOMPARE(opened, sheet);
        // The count check keeps last() from being called on an empty request list.
        QCOMPARE(server.requestCount() > 0 && server.requests().last().method == "POST", false);
        QCOMPARE(snackbarText(), message);
        // In the cases without a sheet the poll is still running and is deleted here; in the
        // dismissed case it already deleted itself and the pointer is null.
        delete poll;
    }

    // The page going away during the fetch: no sheet, nothing set.
    void pageGoneBeforeTheListArrives() {
        server.setHandler([](const RecordedRequest&) {
            ScriptedReply reply = ScriptedReply::json(200, kLevels);
            // The 200 ms delay outlasts the 50 ms timer below, so the page is already deleted when
            // the list arrives.
            reply.delayMs = 200;
            return reply;
        });
        auto* page = new QWidget(&window);
        page->show();
        // The page is the timer's context, so the deletion runs on the page itself 50 ms after the
        // fetch starts.
        QTimer::singleShot(50, page, [page] { delete page; });
        const auto outcome = runTask(pickStartLevel(page, *services));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, std::nullopt);
        // The page was a child of the window, so no sheet may appear anywhere on the window
        // either.
        QVERIFY(!window.findChild<BottomSheet*>());
    }

    // The "en" pack file written in initTestCase makes the offer end without a sheet.
    void installedPackIsNotOffered() {
        bool opened = false;
        QPointer<QTimer> poll = whenSheetOpen(&window, [&opened](BottomSheet* sheet) {
            opened = true;
            sheet->dismiss();
        });
        QVERIFY(runTask(offerPack(&window, *services, QStringLiteral("en"), QStringLiteral("Look up English words.")))
                    .ok());
        // 100 ms gives the 20 ms poll several ticks to find a sheet if one had opened.
        QTest::qWait(100);
        QVERIFY(!opened);
        delete poll;
    }

    void declinedPackIsNotOfferedAgain() {
        QString title;
        QString size;
        whenSheetOpen(&window, [&](BottomSheet* sheet) {
            title = sheet->findChild<QLabel*>(QStringLiteral("packOfferTitle"))->text();
            size = sheet->findChild<QLabel*>(QStringLiteral("packOfferSize"))->text();
            QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("packOfferNotNow")), Qt::LeftButton);
        });
        const QString blurb = QStringLiteral("Find Russian words in any form.");
        QVERIFY(runTask(offerPack(&window, *services, QStringLiteral("ru_forms"), blurb)).ok());
        QCOMPARE(title, QStringLiteral("Russian word forms"));
        QCOMPARE(size, QStringLiteral("2 MB · works with no connection afterwards"));
        // Choosing "Not now" must not have started any pack download.
        for (const RecordedRequest& request : server.requests())
            QVERIFY(!request.path.startsWith("/packs/"));

        bool openedAgain = false;
        QPointer<QTimer> poll = whenSheetOpen(&window, [&openedAgain](BottomSheet* sheet) {
            openedAgain = true;
            sheet->dismiss();
        });
        // After the decline, a second offer for the same pack opens no sheet.
        QVERIFY(runTask(offerPack(&window, *services, QStringLiteral("ru_forms"), blurb)).ok());
        QTest::qWait(100);
        QVERIFY(!openedAgain);
        delete poll;
    }

    // A failed download says so and leaves the pack to be offered again; the next one lands.
    void failedDownloadIsOfferedAgain() {
        // Every request gets a 404 here, including the pack download started by the button.
        server.setHandler([](const RecordedRequest&) { return ScriptedReply::json(404, "{}"); });
        const auto download = [](BottomSheet* sheet) {
            QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("packOfferDownload")), Qt::LeftButton);
        };
        whenSheetOpen(&window, download);
        const QString blurb = QStringLiteral("Sentences that use the word.");
        QVERIFY(runTask(offerPack(&window, *services, QStringLiteral("examples"), blurb)).ok());
        // The service answered: the learner is told it lacks the pack, not to check the connection.
        QCOMPARE(snackbarText(), QStringLiteral("The Lingrove service does not offer this dictionary."));
        // After the failed download the pack stays uninstalled, which is why it is offered again
        // below.
        QVERIFY(!services->dictionary().installed(QStringLiteral("examples")));

        server.setHandler([](const RecordedRequest&) {
            ScriptedReply reply;
            // The body is stored as received, and installed() then reports the pack as present.
            reply.body = QByteArray("gzip bytes as sent");
            return reply;
        });
        bool opened = false;
        whenSheetOpen(&window, [&opened, download](BottomSheet* sheet) {
            opened = true;
            download(sheet);
        });
        QVERIFY(runTask(offerPack(&window, *services, QStringLiteral("examples"), blurb)).ok());
        QVERIFY(opened);
        QVERIFY(services->dictionary().installed(QStringLiteral("examples")));
        // The download is fetched from the pack's compressed file path.
        QCOMPARE(server.requests().last().path, QByteArray("/packs/examples.json.gz"));
    }

  private:
    // Returns the newest snackbar's text, or an empty string when none is shown.
    [[nodiscard]] QString snackbarText() const {
        const auto bars = window.findChildren<Snackbar*>();
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    // Members are destroyed in reverse order, so the window and services go before the
    // notification center, store and server they use.
    ScriptedServer server;
    TempStore store;
    FakeNotificationCenter center;
    std::unique_ptr<AppServices> services;
    QWidget window;
};

QTEST_MAIN(LevelSheetTest)
#include "test_level_sheet.moc"
