// The card article sheet: what it asks the service for, what it keeps, what it shows on failure,
// and its buttons, driven offscreen against a scripted service.

#include "data/notifiers.h"
#include "data/store/due_schedule.h"
#include "services/app_services.h"
#include "services/vision/vision.h"
#include "support/app_fixture.h"
#include "support/images.h"
#include "support/await.h"
#include "ui/bottom_sheet.h"
#include "ui/conj_table.h"
#include "ui/entry_controller.h"
#include "ui/entry_sheet.h"
#include "ui/snackbar.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(lg::test::ScriptedReply)

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject article(const QString& meaning) {
    QJsonObject conj;
    conj.insert(u"presente"_s, QJsonArray{u"lembro"_s, u"lembras"_s});
    conj.insert(u"futuro"_s, QJsonArray{u"lembrarei"_s});
    return QJsonObject{
        {u"meanings"_s, QJsonArray{QJsonObject{{u"trans"_s, meaning}, {u"note"_s, u"a building"_s}}}},
        {u"synonyms"_s, QJsonArray{u"lar"_s, u"morada"_s}},
        {u"collocations"_s, QJsonArray{QJsonObject{{u"t"_s, u"em casa"_s}, {u"trans"_s, u"at home"_s}}}},
        {u"grammar"_s, u"Feminine noun."_s},
        {u"conj"_s, conj},
        {u"corpus"_s,
         QJsonArray{QJsonObject{{u"t"_s, u"Fui para casa."_s}, {u"tag"_s, u"pre-reform,br,news"_s}}}},
        {u"lit"_s, QJsonArray{QJsonObject{{u"text"_s, u"A casa era grande."_s}, {u"src"_s, u"Eça"_s}}}},
    };
}

DeckCard makeCard(const QString& id, const QString& term, bool withArticle) {
    DeckCard card;
    card.id = id;
    card.term = term;
    card.trans = u"house"_s;
    card.transRu = u"дом"_s;
    card.pos = u"noun"_s;
    card.gender = u"f"_s;
    card.unit = u"home"_s;
    card.tags = {u"frase"_s};
    card.note = u"Also: home."_s;
    card.exT = u"A casa é grande."_s;
    card.exTrans = u"The house is big."_s;
    if (withArticle) card.entry = Entry::tryParse(article(u"house (stored)"_s));
    return card;
}


bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stand-ins for the photo picker: free functions, so nothing dangles across the await.
QCoro::Task<std::optional<QString>> pickedFile(std::optional<QString> file) {
    co_return file;
}
QCoro::Task<std::optional<QString>> brokenCamera() {
    throw PhotoError("no camera found");
    co_return std::nullopt;
}

struct Replies {
    ScriptedReply entry = ScriptedReply::json(200, json({{u"entry"_s, article(u"house (fetched)"_s)}}));
    ScriptedReply wiki = ScriptedReply::json(200, "{}");
    ScriptedReply conj = ScriptedReply::json(404, "{\"error\":\"unknown verb\"}");
    ScriptedReply learn = ScriptedReply::json(200, "{\"added\":true}");
    ScriptedReply lookup = ScriptedReply::json(200, "{\"card\":null}");
};

} // namespace

class EntrySheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> app;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<Replies> replies;

    void route() {
        auto r = replies;
        app->server.setHandler([r](const RecordedRequest& request) {
            if (request.path.startsWith("/api/entry/")) return r->entry;
            if (request.path.startsWith("/api/wiki/")) return r->wiki;
            if (request.path.startsWith("/api/conjugate")) return r->conj;
            if (request.path.startsWith("/api/deck/learn")) return r->learn;
            if (request.path.startsWith("/api/lookup")) return r->lookup;
            if (request.path.startsWith("/lingrove/audio/") || request.path.startsWith("/api/tts"))
                return ScriptedReply{200, {}, QByteArray("ID3 sound"), 0, false, false, false};
            return ScriptedReply::json(404, "{\"error\":\"not here\"}");
        });
    }

    QStringList requestPaths(const QByteArray& prefix) const {
        QStringList paths;
        for (const RecordedRequest& request : app->server.requests())
            if (request.path.startsWith(prefix)) paths.append(QString::fromUtf8(request.path));
        return paths;
    }

    EntryController* open(const DeckCard& card) {
        showEntrySheet(window.get(), *app->services, card);
        auto* controller = window->findChild<EntryController*>(u"entryController"_s);
        return controller;
    }

    // Waits until every request of the opening has been answered.
    static bool settled(EntryController* c) { return c->wikiLoaded() && !c->loading(); }

    QStringList tableKeys() const {
        QStringList keys;
        for (auto* table : window->findChildren<ConjTable*>())
            if (table->isVisible()) keys.append(table->key());
        return keys;
    }

    // Widgets put into a shown layout appear from the event loop, so let it run first.
    template <typename T> T* visibleChild(const QString& name) const {
        QCoreApplication::processEvents();
        for (T* child : window->findChildren<T*>(name))
            if (child->isVisible()) return child;
        return nullptr;
    }

    QString snackText() const {
        auto* bar = window->findChild<Snackbar*>();
        return bar ? bar->text() : QString();
    }

  private slots:
    void init() {
        app = std::make_unique<AppFixture>();
        app->services->settings().loadSettings(u"en"_s);
        QVERIFY(runTask(app->services->tokens().setDeviceToken(u"tok-linked"_s)).ok());
        replies = std::make_shared<Replies>();
        route();
        window = std::make_unique<QWidget>();
        window->resize(560, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        window.reset();
        QTest::qWait(50); // late answers find the sheet gone
        app.reset();
    }

    // A stored English article is enough for an English reader; Russian readers get theirs from the
    // service, and only English articles are kept with the card.
    void articleRequestFollowsTheLanguage_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("kept");
        QTest::newRow("English, stored") << u"en"_s << true << QString() << u"house (stored)"_s << true;
        QTest::newRow("English, missing")
            << u"en"_s << false << u"/api/entry/c1?ui=en"_s << u"house (fetched)"_s << true;
        QTest::newRow("Russian, stored")
            << u"ru"_s << true << u"/api/entry/c1?ui=ru"_s << u"house (fetched)"_s << false;
        QTest::newRow("Russian, missing")
            << u"ru"_s << false << u"/api/entry/c1?ui=ru"_s << u"house (fetched)"_s << false;
    }
    void articleRequestFollowsTheLanguage() {
        QFETCH(QString, ui);
        QFETCH(bool, stored);
        QFETCH(QString, request);
        QFETCH(QString, shown);
        QFETCH(bool, kept);
        app->services->settings().setUiLanguage(ui);
        const DeckCard card = makeCard(u"c1"_s, u"casa"_s, stored);
        app->services->decks().saveDeck(u"pt"_s, {card});

        auto* controller = open(card);
        QVERIFY(controller);
        QTRY_VERIFY(settled(controller));

        QCOMPARE(requestPaths("/api/entry/"), request.isEmpty() ? QStringList() : QStringList{request});
        QVERIFY(requestPaths("/api/conjugate").isEmpty()); // a noun has no conjugation
        QVERIFY(controller->card().entry);
        QCOMPARE(controller->card().entry->meanings.value(0).trans, shown);
        QCOMPARE(visibleChild<QWidget>(u"articleState"_s), nullptr);

        const auto deck = app->services->decks().loadCachedDeck(u"pt"_s);
        QCOMPARE(deck.size(), 1);
        const QString keptMeaning = deck[0].entry ? deck[0].entry->meanings.value(0).trans : QString();
        if (kept)
            QCOMPARE(keptMeaning, shown);
        else
            QCOMPARE(keptMeaning, stored ? u"house (stored)"_s : QString());
        app->services->settings().setUiLanguage(u"en"_s);
    }

    // Every way the article can fail shows its own text; Retry is offered where asking again can
    // help (no reply, a failure of the service), and fetches again.
    void articleFailureShowsItsTextAndRetries_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retryHelps");
        QTest::newRow("no article") << ScriptedReply::json(200, "{\"entry\":null}")
                                    << u"Nothing to add for this one."_s << false;
        QTest::newRow("empty article") << ScriptedReply::json(200, "{\"entry\":{\"meanings\":[]}}")
                                       << u"Nothing to add for this one."_s << false;
        QTest::newRow("refused") << ScriptedReply::json(404, "{\"error\":\"unknown card\"}") << u"Unknown card"_s
                                 << false;
        QTest::newRow("service error")
            << ScriptedReply::json(503, "{\"error\":\"The writer is busy\"}") << u"The writer is busy"_s << true;
        ScriptedReply cut;
        cut.body = json({{u"entry"_s, article(u"never whole"_s)}});
        cut.closeMidBody = true;
        QTest::newRow("no connection") << cut << u"No connection — the article needs one the first time."_s << true;
    }
    void articleFailureShowsItsTextAndRetries() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, retryHelps);
        replies->entry = reply;
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, false));
        QTRY_VERIFY(settled(controller));
        QCOMPARE(controller->error().value_or(QString()), message);
        auto* shown = visibleChild<QLabel>(u"articleMessage"_s);
        QVERIFY(shown);
        QCOMPARE(shown->text(), message);
        auto* retry = visibleChild<QPushButton>(u"retryButton"_s);
        if (!retryHelps) {
            QCOMPARE(retry, nullptr);
            return;
        }
        QVERIFY(retry);

        replies->entry = Replies().entry;
        retry->click();
        QTRY_VERIFY(controller->card().entry.has_value());
        QVERIFY(!controller->error());
        QCOMPARE(requestPaths("/api/entry/").size(), 2);
        QCOMPARE(visibleChild<QPushButton>(u"retryButton"_s), nullptr);
    }

    void otherFailuresReadAsTimeOut() {
        QCOMPARE(EntryController::articleFailure(app->l10n(), std::runtime_error("boom")),
                 u"The server took too long — the article can be retried."_s);
    }

    // The infinitive of a reflexive verb is asked for; the full conjugation is shown a group at a
    // time, leaving out tenses without forms.
    void verbConjugationByGroup() {
        QJsonObject conj;
        conj.insert(u"presente"_s, QJsonArray{u"lembro"_s, u"lembras"_s, u"lembra"_s});
        conj.insert(u"imperativo"_s, QJsonArray{QString(), u"lembra"_s});
        conj.insert(u"pps"_s, QJsonArray{u"lembrei"_s});
        conj.insert(u"imperfeito"_s, QJsonArray{});
        conj.insert(u"mais_que_perfeito"_s, QJsonArray{u"tinha lembrado"_s});
        conj.insert(u"participio"_s, u"lembrado"_s);
        conj.insert(u"gerundio"_s, u"lembrando"_s);
        replies->conj = ScriptedReply::json(200, json({{u"verb"_s, u"lembrar"_s}, {u"conj"_s, conj}}));
        DeckCard card = makeCard(u"v1"_s, u"lembrar-se"_s, true);
        card.pos = u"Verb (reflexive)"_s;

        auto* controller = open(card);
        QTRY_VERIFY(controller->conjugation().has_value());
        QCOMPARE(requestPaths("/api/conjugate"), QStringList{u"/api/conjugate?v=lembrar"_s});
        QCOMPARE(controller->tenseGroup(), u"Present"_s);
        QTRY_COMPARE(tableKeys(), (QStringList{u"presente"_s, u"imperativo"_s}));
        // The imperative has no "eu": its table starts at "tu".
        QStringList imperative;
        for (auto* table : window->findChildren<ConjTable*>())
            if (table->isVisible() && table->key() == u"imperativo")
                for (auto* text : table->findChildren<QLabel*>())
                    if (text->isVisible() && text->objectName() != u"conjTitle") imperative.append(text->text());
        QCOMPARE(imperative, (QStringList{u"tu"_s, u"lembra"_s}));
        auto* forms = visibleChild<QLabel>(u"verbalForms"_s);
        QVERIFY(forms);
        QCOMPARE(forms->text(), u"particípio lembrado · gerúndio lembrando"_s);

        QAbstractButton* past = nullptr;
        for (auto* chip : window->findChildren<QAbstractButton*>(u"tenseGroupChip"_s))
            if (chip->isVisible() && chip->property("group").toString() == u"Past") past = chip;
        QVERIFY(past);
        // The sheet is drawn in place: the chip keeps the focus, the tables are the same widgets.
        past->setFocus();
        QCOMPARE(past->window()->focusWidget(), past);
        const QList<ConjTable*> tables = window->findChildren<ConjTable*>();
        past->click();
        QCOMPARE(controller->tenseGroup(), u"Past"_s);
        QTRY_COMPARE(tableKeys(), (QStringList{u"pps"_s, u"mais_que_perfeito"_s}));
        QCOMPARE(past->window()->focusWidget(), past);
        QCOMPARE(window->findChildren<ConjTable*>(), tables);
    }

    // Without the full conjugation the article's own table is shown, whole.
    void articleTableWhenConjugationFails() {
        DeckCard card = makeCard(u"v2"_s, u"lembrar"_s, true);
        card.pos = u"verb"_s;
        auto* controller = open(card);
        QTRY_VERIFY(settled(controller));
        QTRY_COMPARE(requestPaths("/api/conjugate").size(), 1);
        QTest::qWait(30);
        QVERIFY(!controller->conjugation());
        QStringList expected;
        for (const auto& [key, forms] : card.entry->conjugation)
            expected.append(key);
        QCOMPARE(expected.size(), 2);
        QTRY_COMPARE(tableKeys(), expected);
        QCOMPARE(visibleChild<QWidget>(u"tenseGroupChip"_s), nullptr);
    }

    // Attaching, replacing and removing the card's own picture; a cancelled pick changes nothing,
    // a broken camera says why. The encyclopedia's "add a picture" offer shows only without one.
    void pictureReplaceAndRemove() {
        replies->wiki =
            ScriptedReply::json(200, json({{u"pt"_s, QJsonObject{{u"lang"_s, u"pt"_s},
                                                                 {u"title"_s, u"Casa"_s},
                                                                 {u"extract"_s, u"Uma casa."_s}}}}));
        QTemporaryDir pictures;
        const QString red = pictures.filePath(u"red.png"_s);
        const QString blue = pictures.filePath(u"blue.png"_s);
        QVERIFY(writeFile(red, pngBytes(Qt::red)));
        QVERIFY(writeFile(blue, pngBytes(Qt::blue)));
        auto* controller = open(makeCard(u"c/1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        QVERIFY(!controller->picture());
        QTRY_VERIFY(visibleChild<QPushButton>(u"addPicture"_s));

        controller->setPhotoPicker([red](bool) { return pickedFile(red); });
        QVERIFY(runTask(controller->attachPicture(false)).ok());
        const QString stored = app->path(u"card_c_1.jpg"_s);
        QCOMPARE(controller->picture().value_or(QString()), stored);
        QCOMPARE(readAll(stored), pngBytes(Qt::red));
        QTRY_VERIFY(visibleChild<QWidget>(u"cardPicture"_s));
        QCOMPARE(visibleChild<QPushButton>(u"addPicture"_s), nullptr);

        controller->setPhotoPicker([](bool) { return pickedFile(std::nullopt); });
        QVERIFY(runTask(controller->attachPicture(true)).ok());
        QCOMPARE(readAll(stored), pngBytes(Qt::red));

        controller->setPhotoPicker([](bool) { return brokenCamera(); });
        QVERIFY(runTask(controller->attachPicture(true)).ok());
        QCOMPARE(snackText(), u"Camera unavailable: no camera found"_s);
        QCOMPARE(controller->picture().value_or(QString()), stored);

        // "Replace" takes a photo with the camera.
        auto cameraAsked = std::make_shared<QList<bool>>();
        controller->setPhotoPicker([blue, cameraAsked](bool camera) {
            cameraAsked->append(camera);
            return pickedFile(blue);
        });
        auto* replace = visibleChild<QPushButton>(u"replacePicture"_s);
        QVERIFY(replace);
        replace->click();
        QTRY_COMPARE(readAll(stored), pngBytes(Qt::blue));
        QCOMPARE(*cameraAsked, QList<bool>{true});

        auto* remove = visibleChild<QPushButton>(u"removePicture"_s);
        QVERIFY(remove);
        remove->click();
        QVERIFY(!controller->picture());
        QVERIFY(!QFile::exists(stored));
        QTRY_VERIFY(visibleChild<QPushButton>(u"addPicture"_s));
        QCOMPARE(visibleChild<QWidget>(u"cardPicture"_s), nullptr);
    }

    // The encyclopedia section needs at least one summary; a failed request leaves it out.
    void wikiSectionOnlyWithSummaries_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("no summaries")
            << ScriptedReply::json(200, "{\"pt\":null,\"en\":{\"title\":\"x\"}}") << QStringList();
        QTest::newRow("request fails") << ScriptedReply::json(500, "{\"error\":\"down\"}") << QStringList();
        const QJsonObject both{
            {u"pt"_s,
             QJsonObject{{u"lang"_s, u"pt"_s}, {u"title"_s, u"Casa"_s}, {u"extract"_s, u"Uma casa."_s}}},
            {u"en"_s, QJsonObject{{u"title"_s, u"House"_s},
                                  {u"extract"_s, u"A house."_s},
                                  {u"url"_s, u"https://en.wikipedia.org/wiki/House"_s}}}};
        QTest::newRow("both") << ScriptedReply::json(200, json(both)) << QStringList{u"pt"_s, u"en"_s};
    }
    void wikiSectionOnlyWithSummaries() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, cards);
        replies->wiki = reply;
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        QTest::qWait(10);
        QStringList shown;
        for (auto* card : window->findChildren<QWidget*>(u"wikiCard"_s))
            if (card->isVisible()) shown.append(card->property("lang").toString());
        QCOMPARE(shown, cards);
        QCOMPARE(visibleChild<QPushButton>(u"addPicture"_s) != nullptr, !cards.isEmpty());
        // A summary with an address offers its article, opened by the system.
        if (auto* read = visibleChild<QPushButton>(u"readWiki"_s)) {
            read->click();
            QCOMPARE(app->opened, QList<QUrl>{QUrl(u"https://en.wikipedia.org/wiki/House"_s)});
        }
    }

    // A tap plays the recording at normal speed and a held press slowly; a card without a recording
    // has no speaker at all.
    void speakerTapAndHold() {
        DeckCard card = makeCard(u"c1"_s, u"casa"_s, true);
        card.audio = u"casa.mp3"_s;
        auto* controller = open(card);
        QTRY_VERIFY(settled(controller));
        auto* speaker = visibleChild<SpeakerButton>(u"speakerButton"_s);
        QVERIFY(speaker);

        QTest::mouseClick(speaker, Qt::LeftButton);
        QTRY_VERIFY(app->audio && app->audio->rates.size() == 1);
        QTest::mousePress(speaker, Qt::LeftButton);
        QTest::qWait(SpeakerButton::kHoldMs + 150);
        QTest::mouseRelease(speaker, Qt::LeftButton);
        QTRY_COMPARE(app->audio->rates.size(), 2);
        QTest::qWait(30);
        QCOMPARE(app->audio->rates, (QList<double>{1.0, 0.65}));
        QVERIFY(!requestPaths("/lingrove/audio/casa.mp3").isEmpty());
    }

    void cardWithoutRecordingHasNoSpeaker() {
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        QVERIFY(!visibleChild<SpeakerButton>(u"speakerButton"_s));
    }

    // What the card carries is shown as written, markup and all.
    void theCardsTextShowsAsWritten() {
        DeckCard card = makeCard(u"c1"_s, u"<b>casa</b>"_s, true);
        card.note = u"<i>not italic</i>"_s;
        auto* controller = open(card);
        QTRY_VERIFY(settled(controller));
        auto* term = visibleChild<QLabel>(u"entryTerm"_s);
        QCOMPARE(term->text(), u"<b>casa</b>"_s);
        QCOMPARE(term->textFormat(), Qt::PlainText);
        QCOMPARE(visibleChild<QLabel>(u"entryNote"_s)->text(), u"<i>not italic</i>"_s);
        QCOMPARE(visibleChild<QLabel>(u"entryNote"_s)->textFormat(), Qt::PlainText);
    }

    // The star shows the stored state at opening and toggles it by card id; a change made elsewhere
    // (another sheet, the dictionary) shows too.
    void starFollowsFavourites() {
        QVERIFY(app->services->favorites().toggleFavorite(u"c1"_s));
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        QVERIFY(controller->favourite());
        auto* star = visibleChild<QToolButton>(u"starButton"_s);
        QVERIFY(star);
        QCOMPARE(star->property("favourite").toBool(), true);
        star->click();
        QVERIFY(!controller->favourite());
        QVERIFY(!app->services->favorites().isFavorite(u"c1"_s));
        QCOMPARE(star->property("favourite").toBool(), false);
        QVERIFY(app->services->favorites().toggleFavorite(u"c1"_s));
        QVERIFY(controller->favourite());
        QCOMPARE(star->property("favourite").toBool(), true);
    }

    void learnReportsTheOutcome_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("added") << ScriptedReply::json(200, "{\"added\":true}")
                               << u"Added — it comes back for review"_s;
        QTest::newRow("known") << ScriptedReply::json(200, "{\"added\":false}") << u"Already in your deck"_s;
        QTest::newRow("refused") << ScriptedReply::json(409, "{\"error\":\"Deck is full\"}")
                                 << u"Deck is full"_s;
    }
    void learnReportsTheOutcome() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        replies->learn = reply;
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        auto* learn = visibleChild<QPushButton>(u"learnButton"_s);
        QVERIFY(learn);
        learn->click();
        QTRY_COMPARE(snackText(), message);
        const auto sent = requestPaths("/api/deck/learn");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(app->server.requests().last().body, QByteArray("{\"id\":\"c1\"}"));
    }

    // An own card is its own article: its texts, no request for one, no "no article" with Retry,
    // and no offer to learn what is already studied.
    void anOwnCardIsItsOwnArticle() {
        DeckCard card = makeCard(u"mine-1"_s, u"o estaleiro"_s, false);
        card.unit = u"mine"_s;
        auto* controller = open(card);
        QTRY_VERIFY(controller->wikiLoaded());
        QVERIFY(requestPaths("/api/entry/").isEmpty());
        QCOMPARE(visibleChild<QWidget>(u"articleState"_s), nullptr);
        QCOMPARE(visibleChild<QLabel>(u"entryTranslation"_s)->text(), u"house"_s);
        QCOMPARE(visibleChild<QLabel>(u"entryNote"_s)->text(), u"Also: home."_s);
        QVERIFY(visibleChild<QWidget>(u"examplePanel"_s));
        auto* learn = visibleChild<QPushButton>(u"learnButton"_s);
        QVERIFY(learn);
        QCOMPARE(learn->text(), u"In your deck"_s);
        QVERIFY(!learn->isEnabled());
    }

    // A deck card answered on this device, or just learned, is in the deck too.
    void learnIsNotOfferedForACardInStudy() {
        app->services->due().bumpLocalDueFrom(u"c2"_s, 3, QDateTime::currentDateTime());
        auto* studied = open(makeCard(u"c2"_s, u"sala"_s, true));
        QTRY_VERIFY(settled(studied));
        QCOMPARE(visibleChild<QPushButton>(u"learnButton"_s)->text(), u"In your deck"_s);
        window->findChild<BottomSheet*>()->deleteLater();
        QTRY_VERIFY(!window->findChild<BottomSheet*>());

        auto* fresh = open(makeCard(u"c3"_s, u"quarto"_s, true));
        QTRY_VERIFY(settled(fresh));
        auto* learn = visibleChild<QPushButton>(u"learnButton"_s);
        QCOMPARE(learn->text(), u"Learn this word"_s);
        learn->click();
        QTRY_COMPARE(learn->text(), u"In your deck"_s);
        QVERIFY(!learn->isEnabled());
    }

    // A synonym opens its own article over this one; one the service does not know says so.
    void synonymChipsOpenTheirArticle() {
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        QList<QAbstractButton*> chips;
        for (auto* chip : window->findChildren<QAbstractButton*>(u"synonymChip"_s))
            if (chip->isVisible()) chips.append(chip);
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0]->accessibleName(), u"lar"_s);

        QTest::mouseClick(chips[0], Qt::LeftButton);
        QTRY_COMPARE(snackText(), u"No article for this word."_s);
        QCOMPARE(window->findChildren<BottomSheet*>().size(), 1);

        QJsonObject lar{{u"id"_s, u"c7"_s}, {u"term"_s, u"lar"_s}, {u"trans"_s, u"home"_s}};
        replies->lookup = ScriptedReply::json(200, json({{u"card"_s, lar}}));
        QTest::mouseClick(chips[1], Qt::LeftButton);
        QTRY_COMPARE(window->findChildren<BottomSheet*>().size(), 2);
        QCOMPARE(requestPaths("/api/lookup"), (QStringList{u"/api/lookup?q=lar"_s, u"/api/lookup?q=morada"_s}));
        bool opened = false;
        for (auto* c : window->findChildren<EntryController*>())
            opened = opened || c->card().id == u"c7";
        QVERIFY(opened);
    }

    // Copy gives the word and its meaning; share adds the example, and no address: the fixture's
    // service is on this computer, where nobody else could open it.
    void copyAndShareTexts() {
        auto* controller = open(makeCard(u"c1"_s, u"casa"_s, true));
        QTRY_VERIFY(settled(controller));
        visibleChild<QToolButton>(u"copyButton"_s)->click();
        QCOMPARE(QApplication::clipboard()->text(), u"casa — house"_s);
        QCOMPARE(snackText(), u"Copied"_s);
        visibleChild<QToolButton>(u"shareButton"_s)->click();
        QCOMPARE(QApplication::clipboard()->text(),
                 u"casa — house\nA casa é grande."_s);
    }

    // The card part and the article's sections in order, with corpus tags in readers' words.
    void cardAndArticleContent() {
        DeckCard card = makeCard(u"e1"_s, u"house"_s, false);
        card.course = u"en"_s;
        card.trans = u"house"_s;
        card.transPt = u"casa"_s;
        auto* controller = open(card);
        QTRY_VERIFY(settled(controller));
        QTRY_VERIFY(visibleChild<QLabel>(u"corpusTag"_s));
        QCOMPARE(visibleChild<QLabel>(u"entryTranslation"_s)->text(), u"house"_s);
        QCOMPARE(visibleChild<QLabel>(u"entrySecondLine"_s)->text(), u"🇵🇹 casa"_s);
        QCOMPARE(visibleChild<QLabel>(u"entryNote"_s)->text(), u"Also: home."_s);
        QCOMPARE(visibleChild<QLabel>(u"corpusTag"_s)->text(),
                 u"pre-1911 spelling, Brazilian usage, news"_s);
        QStringList chips;
        for (auto* chip : window->findChildren<QWidget*>(u"labelChip"_s))
            if (chip->isVisible() && chip->parentWidget()->objectName() == u"labelChips")
                chips.append(chip->accessibleName());
        // The unit by its title (a set this program does not know: its name capitalised); tags as they are.
        QCOMPARE(chips, (QStringList{u"noun"_s, u"f"_s, u"Home"_s, u"frase"_s}));
        QStringList sections;
        for (auto* section : window->findChildren<QLabel*>(u"sectionLabel"_s))
            if (section->isVisible()) sections.append(section->text());
        QCOMPARE(sections, (QStringList{u"MEANINGS"_s, u"SYNONYMS"_s, u"COLLOCATIONS"_s, u"GRAMMAR"_s,
                                        u"CONJUGATION"_s, u"FROM REAL TEXTS"_s, u"IN LITERATURE"_s}));
    }
};

QTEST_MAIN(EntrySheetTest)
#include "test_entry_sheet.moc"
