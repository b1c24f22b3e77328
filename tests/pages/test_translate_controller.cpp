// The Translate page without a screen: the direction sent, translating a second after typing,
// shared text, the dictionary when the translator fails, example sentences, photos, adding a
// result to the deck, the language menus and the phrases of the day.

#include "data/api/api_exception.h"
#include "data/inbox.h"
#include "data/notifiers.h"
#include "lang/pack/gzip.h"
#include "pages/phrasebook/phrasebook_controller.h"
#include "pages/translate/translate_controller.h"
#include "services/vision/vision.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Compact JSON bytes, used as scripted reply bodies.
QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Fills only source, translation and direction; every other `Translation` field keeps its default.
Translation translation(const QString& source, const QString& target, const QString& direction) {
    Translation t;
    t.source = source;
    t.translation = target;
    t.direction = direction;
    return t;
}

// A dictionary hit whose meaning is the term plus " (meaning)"; its remaining four fields stay
// empty.
QJsonObject hitJson(const QString& term) {
    return LexHit{term, term + u" (meaning)"_s, {}, {}, {}, {}}.toJson();
}

// The example's `dst` is its `src` wrapped in angle brackets, so the two sides can be told apart.
QJsonObject exampleJson(const QString& src) {
    return QJsonObject{{u"src"_s, src}, {u"dst"_s, u"<"_s + src + u">"_s}};
}

// Card `n` gets id "f<n>". It is tagged "frase" unless `tagged` is false. The optional from
// `fromJson` is dereferenced without a check.
DeckCard phrase(int n, bool tagged = true) {
    QJsonObject card{{u"id"_s, u"f%1"_s.arg(n)}, {u"term"_s, u"frase %1"_s.arg(n)}, {u"trans"_s, u"phrase"_s}};
    if (tagged) card.insert(u"tags"_s, QJsonArray{u"frase"_s});
    return *DeckCard::fromJson(card);
}

// Completes at once with the given file. `nullopt` stands for a picker the user cancelled.
QCoro::Task<std::optional<QString>> pickedFile(std::optional<QString> file) {
    co_return file;
}

// The `co_return` makes this a coroutine, so the `PhotoError` is carried by the returned task
// rather than thrown from the call itself.
QCoro::Task<std::optional<QString>> brokenCamera() {
    throw PhotoError("no camera");
    co_return std::nullopt;
}

// The services over a temporary directory and a scripted service that answers by path. The
// translator answers from `translate` (by the text sent), or with `translateStatus`.
struct Fixture : AppFixture {
    // The token is stored first, and every request then goes through `reply`. Passing false for
    // `withController` lets a test put shared text into the inbox before the controller exists.
    explicit Fixture(std::optional<QString> baseUrl = std::nullopt, bool withController = true)
        : AppFixture(baseUrl.value_or(QString())) {
        runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) { return reply(r); });
        if (withController) controller = std::make_unique<TranslateController>(*services);
    }

    // Answers by request path. Each branch reads the scripting fields, so a test changes the
    // service's behaviour between calls just by assigning them.
    ScriptedReply reply(const RecordedRequest& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (r.path == "/api/translate") {
            // With `translateStatus` other than 200, the error body carries the reason "too long".
            // The 422 case expects the message to end with "Too long".
            if (translateStatus != 200) return ScriptedReply::json(translateStatus, "{\"error\":\"too long\"}");
            const QString text = body.value(u"text").toString();
            ScriptedReply s = ScriptedReply::json(
                200, jsonBytes(translate.value(text, translation(text, text.toUpper(), u"pt->en"_s)).toJson()));
            // `QHash::value` gives 0 for a text with no entry, so unlisted texts answer without
            // delay.
            s.delayMs = translateDelay.value(text);
            return s;
        }
        if (r.path == "/api/vision") {
            if (visionStatus != 200) return ScriptedReply::json(visionStatus, "{\"error\":\"unreadable\"}");
            return ScriptedReply::json(200, jsonBytes(translation(u"Saída"_s, u"Exit"_s, u"pt->en"_s).toJson()));
        }
        if (r.path.startsWith("/api/search")) {
            // The course is read from the query string, so hits are named after it. With the
            // default of 4, "pt" gives pt-hit0 to pt-hit3.
            const QString course = QUrlQuery(QUrl(QString::fromUtf8(r.path))).queryItemValue(u"course"_s);
            QJsonArray words;
            for (int i = 0; i < serviceHits; ++i) words.append(hitJson(course + u"-hit%1"_s.arg(i)));
            // `lookupStatus` is applied to the search reply even though the body is built as if
            // successful.
            ScriptedReply s = ScriptedReply::json(lookupStatus, jsonBytes({{u"words"_s, words}}));
            s.delayMs = lookupDelay;
            return s;
        }
        if (r.path.startsWith("/api/examples")) {
            // The query is fully decoded, so accented words such as "cão" compare as written.
            const QString q = QUrlQuery(QUrl(QString::fromUtf8(r.path))).queryItemValue(u"q"_s, QUrl::FullyDecoded);
            ScriptedReply s = ScriptedReply::json(
                lookupStatus, jsonBytes({{u"examples"_s, QJsonArray{exampleJson(u"Frase com "_s + q)}}}));
            // An example reply waits for the shared lookup delay plus any delay set for that
            // query.
            s.delayMs = lookupDelay + exampleDelay.value(q);
            return s;
        }
        if (r.path == "/api/mine") {
            // The body is recorded before the status is chosen, so failed attempts are counted
            // too.
            mineBodies.append(body);
            return ScriptedReply::json(mineStatus, mineStatus == 200 ? "{\"id\":\"m1\"}" : "{\"error\":\"no\"}");
        }
        // Deck requests always get an empty card list.
        if (r.path.startsWith("/api/deck")) return ScriptedReply::json(200, "{\"cards\":[]}");
        // Any unscripted path gets a 404.
        return ScriptedReply::json(404, "{\"error\":\"no script\"}");
    }

    // The requests whose path starts with `prefix`, in order.
    QList<RecordedRequest> seen(const QByteArray& prefix) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path.startsWith(prefix)) out.append(r);
        return out;
    }
    // The `text` field of each translate request, in the order sent.
    QStringList sentTexts() const {
        QStringList out;
        for (const RecordedRequest& r : seen("/api/translate"))
            out.append(QJsonDocument::fromJson(r.body).object().value(u"text").toString());
        return out;
    }
    void setSettings(const Settings::Changes& changes) {
        // Applies the changes to the current settings, not to the defaults, and saves the result.
        services->settings().saveSettings(services->settings().settings().copyWith(changes));
    }
    void writePack(const QString& id, const QJsonArray& rows) const {
        // Writes the rows as gzipped compact JSON to packs/<id>.json.gz under the fixture's
        // directory. A failed `QVERIFY` returns only from this helper.
        QDir().mkpath(path(u"packs"_s));
        QFile file(path(u"packs/"_s + id + u".json.gz"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gzip(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    }
    // Types the text and translates it at once, as the Translate button does.
    void translateNow(const QString& text) {
        // Typing first sets the input; `_translate` then runs to completion without waiting for
        // the one-second timer.
        controller->_onTyped(text);
        QVERIFY(runTask(controller->_translate()).ok());
    }
    const TranslateController::State& state() const { return controller->state(); }

    std::unique_ptr<TranslateController> controller;
    // Scripted translations by the exact text sent; texts not listed get the upper-case default.
    QHash<QString, Translation> translate;
    QHash<QString, int> translateDelay;
    int translateStatus = 200;
    int visionStatus = 200;
    // How many hits each search reply carries.
    int serviceHits = 4;
    int lookupStatus = 200;
    int lookupDelay = 0;
    QHash<QString, int> exampleDelay;
    // Status for /api/mine: 200 answers with an id, and anything else answers with an error.
    int mineStatus = 200;
    QList<QJsonObject> mineBodies;
};

QStringList terms(const QList<LexHit>& hits) {
    QStringList out;
    for (const LexHit& h : hits) out.append(h.term);
    return out;
}

} // namespace

class TranslateControllerTest : public QObject {
    Q_OBJECT

  private slots:
    void directionFollowsTheLanguages_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("direction"); // empty: none sent
        // Each row pairs a source and a target with the direction string expected to be sent.
        QTest::newRow("auto to pt") << "auto" << "pt" << "auto->pt";
        QTest::newRow("auto to en") << "auto" << "en" << "auto->en";
        QTest::newRow("en to pt") << "en" << "pt" << "en->pt";
        QTest::newRow("pt to ru") << "pt" << "ru" << "pt->ru";
        // The same language on both sides yields no direction.
        QTest::newRow("same language") << "pt" << "pt" << "";
    }
    void directionFollowsTheLanguages() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, direction);
        // `value_or` turns "no direction" into an empty string, so the last row can be compared.
        QCOMPARE(TranslateController::directionFor(from, to).value_or(QString()), direction);
    }

    void theDirectionAndInterfaceLanguageReachTheService() {
        Fixture f;
        f.setSettings({.ui = u"ru"_s});
        // The text is trimmed before sending, and the interface language goes along as `ui`.
        f.translateNow(u"  Hello  "_s);
        QCOMPARE(QJsonDocument::fromJson(f.seen("/api/translate").last().body).object(),
                 (QJsonObject{{"text", "Hello"}, {"direction", "auto->pt"}, {"ui", "ru"}}));
        QCOMPARE(f.state().lastText, u"Hello"_s);
        // Only white space: nothing is sent.
        f.controller->_onTyped(u"   \n "_s);
        QVERIFY(runTask(f.controller->_translate()).ok());
        // The white-space-only input must not add a second request.
        QCOMPARE(f.server.requestCount(), 1);
    }

    void typingTranslatesASecondAfterTheLastKey() {
        Fixture f;
        f.controller->_onTyped(u"o"_s);
        // A single letter does not arm the typing timer.
        QVERIFY(!f.controller->typingPending()); // one letter: nothing
        f.controller->_onTyped(u"ol"_s);
        QVERIFY(f.controller->typingPending());
        // After 600 ms the one-second timer has not fired yet, so nothing has been sent.
        QTest::qWait(600);
        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return !f.state().busy && f.state().result.has_value(); }, 3000));
        QCOMPARE(f.sentTexts(), QStringList{u"ol"_s});
        // The same text again (a space added and taken away) starts nothing.
        f.controller->_onTyped(u"ol "_s);
        QVERIFY(!f.controller->typingPending());
        f.controller->_onTyped(u"olá"_s);
        QVERIFY(f.controller->typingPending());
        // The button translates now and the pending second is dropped.
        QVERIFY(runTask(f.controller->_translate()).ok());
        QVERIFY(!f.controller->typingPending());
        // The wait runs past the second the dropped timer would have taken, to show it never
        // fires.
        QTest::qWait(1200);
        QCOMPARE(f.sentTexts(), (QStringList{u"ol"_s, u"olá"_s}));
    }

    void progressOfALongTextIsShownAndCleared() {
        Fixture f;
        QList<std::optional<std::pair<int, int>>> seen;
        // The progress is recorded at every `changed` signal, so a value shown only in passing is
        // still caught.
        connect(f.controller.get(), &TranslateController::changed, this,
                [&] { seen.append(f.state().progress); });
        // Two paragraphs must report progress (1, 2) on the way. The progress is cleared at the
        // end, and the full text is kept as one history entry.
        f.translateNow(u"Um.\n\nDois."_s);
        QVERIFY(seen.contains(std::make_pair(1, 2)));
        QVERIFY(!f.state().progress);
        QCOMPARE(f.state().result->translation, u"UM.\n\nDOIS."_s);
        QCOMPARE(f.state().history.first().src, u"Um.\n\nDois."_s);
    }

    void sharedTextIsTakenOnce() {
        // Shared before the page existed: taken once the page has started.
        Fixture f(std::nullopt, false);
        f.services->inbox().setSharedText(u"bom dia"_s);
        f.controller = std::make_unique<TranslateController>(*f.services);
        f.controller->start();
        QVERIFY(QTest::qWaitFor([&] { return f.state().result.has_value(); }, 3000));
        QCOMPARE(f.state().input, u"bom dia"_s);
        // The inbox is emptied once the text is taken, so the text cannot be taken twice.
        QVERIFY(!f.services->inbox().sharedText());
        // Calling `_onShared` again with an empty inbox must send nothing.
        f.controller->_onShared();
        // While the page is open: taken at once.
        f.services->inbox().setSharedText(u"boa noite"_s);
        QVERIFY(!f.services->inbox().sharedText());
        QVERIFY(QTest::qWaitFor([&] { return f.sentTexts().size() == 2; }, 3000));
        // The short wait lets any extra request show up before the list is compared.
        QTest::qWait(100);
        QCOMPARE(f.sentTexts(), (QStringList{u"bom dia"_s, u"boa noite"_s}));
    }

    void failuresShowTheirMessage_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Offline rows use status 0, since the request never reaches the service.
        QTest::newRow("no connection") << true << 0 << "The translator needs a connection.";
        QTest::newRow("the service's own reason") << false << 422 << "Too long";
        // A 503 gives the general message instead of the service's reason.
        QTest::newRow("server error") << false << 503 << "The translator stumbled. Click Translate again.";
    }
    void failuresShowTheirMessage() {
        QFETCH(bool, offline);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Offline rows point the services at `deadAddress()`.
        Fixture f(offline ? std::optional(deadAddress()) : std::nullopt);
        f.translateStatus = status;
        f.translateNow(u"Uma frase com muitas palavras"_s);
        QVERIFY(f.state().error);
        QVERIFY2(f.state().error->endsWith(message), qPrintable(*f.state().error));
        // Offline errors carry the no-connection prefix before the translator's own sentence.
        if (offline) QVERIFY(f.state().error->startsWith(u"No connection to the Lingrove service. "_s));
        QVERIFY(!f.state().busy);
        // Four words: no dictionary look-up at all.
        QTest::qWait(100);
        // A text of this many words triggers neither a dictionary search nor an example request.
        QVERIFY(f.seen("/api/search").isEmpty() && f.seen("/api/examples").isEmpty());
        QVERIFY(f.state().hits.isEmpty());
    }

    void aFailedResultKeepsThePreviousOne() {
        Fixture f;
        f.translateNow(u"casa"_s);
        // From here on, every translate request fails with 500.
        f.translateStatus = 500;
        f.translateNow(u"casas"_s);
        QVERIFY(f.state().error);
        QCOMPARE(f.state().result->source, u"casa"_s);
        // The failed translation adds nothing to the history, which still holds only "casa".
        QCOMPARE(f.state().history.size(), 1);

        // A past translation tapped is translated again; Clear empties the list and its file.
        f.translateStatus = 200;
        // Entry 0 is "casa"; opening it puts it back into the input and sends it again.
        QVERIFY(runTask(f.controller->openHistory(0)).ok());
        QCOMPARE(f.state().input, u"casa"_s);
        QVERIFY(!f.state().error);
        QCOMPARE(f.sentTexts().last(), u"casa"_s);
        f.controller->clearHistory();
        QVERIFY(f.state().history.isEmpty());
        // Clearing also empties the stored history, not only the state.
        QVERIFY(f.services->translations().translationHistory().isEmpty());
    }

    // The packs answer first, Portuguese before English, six at most; the service is asked only for
    // what they lack.
    void dictionaryFallbackTakesThePacksFirst() {
        Fixture f;
        f.translateStatus = 500;
        // Pack rows use "t" for the term, "e" for the meaning and "r" for the rank.
        f.writePack(u"pt"_s, {QJsonObject{{"t", "casa"}, {"e", "house"}, {"r", 1}},
                              QJsonObject{{"t", "casaco"}, {"e", "coat"}, {"r", 2}},
                              QJsonObject{{"t", "casamento"}, {"e", "wedding"}, {"r", 3}},
                              QJsonObject{{"t", "casal"}, {"e", "couple"}, {"r", 4}},
                              QJsonObject{{"t", "casarão"}, {"e", "mansion"}, {"r", 5}}});
        f.writePack(u"en"_s, {QJsonObject{{"t", "casanova"}, {"e", "sedutor"}, {"r", 1}},
                              QJsonObject{{"t", "casaba"}, {"e", "melão"}, {"r", 2}}});
        // "casa" matches all five pt rows and both en rows. Six are kept: five from pt, then one
        // from en.
        f.translateNow(u"casa"_s);
        QVERIFY(QTest::qWaitFor([&] { return !f.state().hits.isEmpty(); }, 3000));
        QCOMPARE(f.state().hits.first().term, u"casa"_s);
        QCOMPARE(f.state().hitCourses, (QStringList{"pt", "pt", "pt", "pt", "pt", "en"}));
        // The packs filled all six places, so no search request went to the service.
        QVERIFY(f.seen("/api/search").isEmpty());
        // No examples pack: those come from the service.
        QVERIFY(QTest::qWaitFor([&] { return !f.state().examples.isEmpty(); }, 3000));
        QCOMPARE(f.seen("/api/examples").size(), 1);
        // The translator's error stays set while the fallback fills in hits and examples.
        QVERIFY(f.state().error);
    }

    void dictionaryFallbackAsksTheServiceAllAtOnce() {
        Fixture f;
        f.translateStatus = 500;
        // Every lookup reply waits 1.5 s, so requests sent one after another could not all arrive
        // within a second.
        f.lookupDelay = 1500;
        f.translateNow(u"bom dia"_s);
        // Asked one after another, the second request would come 1.5 s after the first.
        QVERIFY(QTest::qWaitFor([&] { return f.seen("/api/search").size() + f.seen("/api/examples").size() == 3; },
                                1000));
        QVERIFY(QTest::qWaitFor([&] { return !f.state().hits.isEmpty(); }, 3000));
        // With no packs, four service hits come from pt and two from en, filling the six places.
        QCOMPARE(terms(f.state().hits), (QStringList{u"pt-hit0"_s, u"pt-hit1"_s, u"pt-hit2"_s, u"pt-hit3"_s,
                                                     u"en-hit0"_s, u"en-hit1"_s}));
        QCOMPARE(f.state().examples.size(), 1);
    }

    void dictionaryFallbackFailsSilently() {
        Fixture f;
        f.translateStatus = 500;
        f.lookupStatus = 500;
        f.translateNow(u"casa"_s);
        // Both searches answer 500; the wait confirms they were made before their silence is
        // checked.
        QVERIFY(QTest::qWaitFor([&] { return f.seen("/api/search").size() == 2; }, 3000));
        QTest::qWait(200);
        QVERIFY(f.state().hits.isEmpty() && f.state().examples.isEmpty());
        // The error is only the translator's own message; the failed lookups add nothing to it.
        QCOMPARE(*f.state().error, u"The translator stumbled. Click Translate again."_s);
    }

    void examplesUseThePortugueseSide_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("asked"); // empty: no request
        // The Portuguese side is the target here, so the example request asks for "cão".
        QTest::newRow("English word into pt") << "dog" << "cão" << "en->pt" << "cão";
        QTest::newRow("Portuguese into ru") << "gato" << "кот" << "pt->ru" << "gato";
        // Four Portuguese words are too many to look up examples for.
        QTest::newRow("four Portuguese words") << "eu gosto de gatos" << "I like cats" << "pt->en" << "";
        // Neither side is Portuguese, so no examples are asked for.
        QTest::newRow("no Portuguese") << "cat" << "кот" << "en->ru" << "";
    }
    void examplesUseThePortugueseSide() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, direction);
        QFETCH(QString, asked);
        Fixture f;
        f.translate.insert(source, translation(source, target, direction));
        f.translateNow(source);
        // The short wait lets a request that should not happen show up before the check.
        QTest::qWait(150);
        const QList<RecordedRequest> requests = f.seen("/api/examples");
        if (asked.isEmpty()) {
            QVERIFY(requests.isEmpty());
            QVERIFY(f.state().examples.isEmpty());
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(QUrlQuery(QUrl(QString::fromUtf8(requests.first().path))).queryItemValue(u"q"_s, QUrl::FullyDecoded),
                 asked);
        QVERIFY(QTest::qWaitFor([&] { return !f.state().examples.isEmpty(); }, 3000));
    }

    void lateExamplesAreDropped() {
        Fixture f;
        // Only the query "casa" answers 600 ms late; "cão" answers at once.
        f.exampleDelay.insert(u"casa"_s, 600);
        f.translate.insert(u"house"_s, translation(u"house"_s, u"casa"_s, u"en->pt"_s));
        f.translate.insert(u"dog"_s, translation(u"dog"_s, u"cão"_s, u"en->pt"_s));
        f.translateNow(u"house"_s);
        f.translateNow(u"dog"_s);
        QVERIFY(QTest::qWaitFor([&] { return f.seen("/api/examples").size() == 2; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return !f.state().examples.isEmpty(); }, 3000));
        // After 900 ms the delayed "casa" answer has arrived. It must not replace the examples for
        // "dog", the later translation.
        QTest::qWait(900); // the first answer has come by now
        QCOMPARE(f.state().examples.size(), 1);
        QCOMPARE(f.state().examples.first().src, u"Frase com cão"_s);
    }

    void photoFailuresByStatus_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A 422 means no text was found; the other statuses map as the rows show.
        QTest::newRow("no text") << false << 422 << "No text found in that picture.";
        QTest::newRow("no connection") << true << 0 << "Reading a photo needs a connection.";
        // For any other status the service's own reason is shown, here "unreadable" as
        // "Unreadable".
        QTest::newRow("other") << false << 413 << "Unreadable";
    }
    void photoFailuresByStatus() {
        QFETCH(bool, offline);
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f(offline ? std::optional(deadAddress()) : std::nullopt);
        f.visionStatus = status;
        const QString file = f.path(u"sign.png"_s);
        // A real 8×8 image is saved so the picker hands over a readable file.
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(file));
        // The picker ignores its bool argument and always returns this file.
        f.controller->setPhotoPicker([file](bool) { return pickedFile(file); });
        QVERIFY(runTask(f.controller->_fromPhoto(true)).ok());
        QCOMPARE(f.state().error.value_or(QString()), message);
        QVERIFY(!f.state().busy);
        // The picked photo stays in the state even when reading it failed.
        QCOMPARE(f.state().photo, std::optional(file));
    }

    void photoReadsTheTextIntoTheInput() {
        Fixture f;
        f.translateNow(u"casa"_s);
        // The earlier result is added to the deck first, so the reset of `added` by the photo can
        // be seen.
        QVERIFY(runTask(f.controller->_addToDeck()).ok());
        QVERIFY(f.state().added);
        const QString file = f.path(u"sign.png"_s);
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(file));
        f.controller->setPhotoPicker([file](bool) { return pickedFile(file); });
        QVERIFY(runTask(f.controller->_fromPhoto(false)).ok());
        QCOMPARE(f.state().input, u"Saída"_s);
        QCOMPARE(f.state().result->translation, u"Exit"_s);
        QVERIFY(!f.state().added); // "Learn this word" again
        QCOMPARE(f.state().history.size(), 1); // not kept in the history
        const QJsonObject body = QJsonDocument::fromJson(f.seen("/api/vision").first().body).object();
        // The request carries the file's bytes as base64, compared byte for byte with the file.
        QCOMPARE(QByteArray::fromBase64(body.value(u"image").toString().toLatin1()), f.fileText(u"sign.png"_s));
        QCOMPARE(body.value(u"direction").toString(), u"auto->pt"_s);

        // Cancelled: nothing sent, nothing changed; a broken camera says so.
        f.controller->setPhotoPicker([](bool) { return pickedFile(std::nullopt); });
        // The cancelled picker must send nothing more, the vision count staying at 1, and set no
        // error.
        QVERIFY(runTask(f.controller->_fromPhoto(true)).ok());
        QCOMPARE(f.seen("/api/vision").size(), 1);
        QVERIFY(!f.state().error);
        f.controller->setPhotoPicker([](bool) { return brokenCamera(); });
        QVERIFY(runTask(f.controller->_fromPhoto(true)).ok());
        // The `PhotoError` text appears after the "Camera unavailable: " prefix.
        QCOMPARE(f.state().error.value_or(QString()), u"Camera unavailable: no camera"_s);
    }

    void addToDeckPicksTheLearnedSide_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("corrected"); // empty: none
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("trans");
        QTest::addColumn<QString>("course");
        // When Portuguese is one side, the Portuguese text is the term, with a corrected source
        // used when present, and the course is pt.
        QTest::newRow("pt->en, corrected") << "pt->en" << "nao" << "não" << "no" << "não" << "no" << "pt";
        QTest::newRow("pt->en") << "pt->en" << "gato" << "" << "cat" << "gato" << "cat" << "pt";
        QTest::newRow("en->pt") << "en->pt" << "cat" << "" << "gato" << "gato" << "cat" << "pt";
        QTest::newRow("ru->pt") << "ru->pt" << "кот" << "" << "gato" << "gato" << "кот" << "pt";
        // Without Portuguese, the English side is the term and the course is en.
        QTest::newRow("en->ru") << "en->ru" << "cat" << "" << "кот" << "cat" << "кот" << "en";
        QTest::newRow("ru->en") << "ru->en" << "кот" << "" << "cat" << "cat" << "кот" << "en";
    }
    void addToDeckPicksTheLearnedSide() {
        QFETCH(QString, direction);
        QFETCH(QString, source);
        QFETCH(QString, corrected);
        QFETCH(QString, target);
        QFETCH(QString, term);
        QFETCH(QString, trans);
        QFETCH(QString, course);
        Fixture f;
        Translation t = translation(source, target, direction);
        if (!corrected.isEmpty()) t.correctedSource = corrected;
        f.translate.insert(source, t);
        QSignalSpy notices(f.controller.get(), &TranslateController::notice);
        f.translateNow(source);
        // When the direction involves pt, the test waits for the example request; otherwise the
        // wait ends at once.
        QVERIFY(QTest::qWaitFor([&] { return f.seen("/api/examples").size() == 1 || !direction.contains(u"pt"); },
                                3000));
        QTest::qWait(100);
        QVERIFY(runTask(f.controller->_addToDeck()).ok());
        // Exactly one mine request is expected per add.
        QCOMPARE(f.mineBodies.size(), 1);
        const QJsonObject body = f.mineBodies.first();
        QCOMPARE(body.value(u"term").toString(), term);
        QCOMPARE(body.value(u"trans").toString(), trans);
        QCOMPARE(body.value(u"course").toString(), course);
        // A one-word term takes the first example along.
        QCOMPARE(body.contains(u"ex_t"), !f.state().examples.isEmpty());
        QVERIFY(f.state().added);
        QCOMPARE(notices.last().first().toString(), u"Added: "_s + term);
    }

    void addToDeckReportsAMissingPairingAndCanBeRepeated() {
        Fixture f;
        f.translateNow(u"gato"_s);
        // 401 stands for an unpaired device.
        f.mineStatus = 401;
        QSignalSpy notices(f.controller.get(), &TranslateController::notice);
        QVERIFY(runTask(f.controller->_addToDeck()).ok());
        QCOMPARE(notices.last().first().toString(), u"Pair the device first (Settings)"_s);
        QVERIFY(!f.state().added);
        f.mineStatus = 200;
        QVERIFY(runTask(f.controller->_addToDeck()).ok());
        QVERIFY(f.state().added);
        // The retry after the 401 sends a second body and marks the result added.
        QCOMPARE(f.mineBodies.size(), 2);
        // Once added, the button is done.
        QVERIFY(runTask(f.controller->_addToDeck()).ok());
        // A third add after success sends nothing.
        QCOMPARE(f.mineBodies.size(), 2);
    }

    void menusFollowTheRussianSwitch_data() {
        QTest::addColumn<bool>("ru");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("targetsFromEn");
        QTest::addColumn<bool>("more");
        // With Russian off, there are fewer menu entries and more languages are offered.
        QTest::newRow("Russian off") << false << QStringList{"auto", "pt", "en"} << QStringList{"pt"} << true;
        QTest::newRow("Russian on") << true << QStringList{"auto", "pt", "en", "ru"} << QStringList{"pt", "ru"}
                                    << false;
    }
    void menusFollowTheRussianSwitch() {
        QFETCH(bool, ru);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, targetsFromEn);
        QFETCH(bool, more);
        Fixture f;
        f.setSettings({.ruEnabled = ru});
        QCOMPARE(f.controller->sourceChoices(), sources);
        // The targets are pt and en, plus ru when it is switched on.
        QCOMPARE(f.controller->targetChoices(), (QStringList{"pt", "en"} + QStringList(ru ? 1 : 0, u"ru"_s)));
        QCOMPARE(f.controller->offersMoreLanguages(), more);
        // After picking English as the source, English is no longer among the targets.
        QVERIFY(runTask(f.controller->pickSource(u"en"_s)).ok());
        QCOMPARE(f.controller->targetChoices(), targetsFromEn);
        // Picking the target's language as the source moves the target to the first other one.
        QVERIFY(runTask(f.controller->pickSource(u"pt"_s)).ok());
        QCOMPARE(f.state().to, u"en"_s);
        QVERIFY(f.seen("/api/translate").isEmpty()); // nothing typed yet
    }

    void swapAndPicksTranslateAgain() {
        Fixture f;
        f.setSettings({.ruEnabled = true});
        f.translate.insert(u"gato"_s, translation(u"gato"_s, u"cat"_s, u"pt->en"_s));
        f.translateNow(u"gato"_s);
        // The scripted reply sets no detected language, so `detected` stays empty.
        QCOMPARE(f.state().detected, std::nullopt); // the reply named no language
        // Swap does nothing while the source is automatic.
        QVERIFY(runTask(f.controller->_swap()).ok());
        QCOMPARE(f.state().from, u"auto"_s);
        QCOMPARE(f.seen("/api/translate").size(), 1);

        QVERIFY(runTask(f.controller->pickSource(u"pt"_s)).ok());
        QCOMPARE(f.state().to, u"en"_s);
        QVERIFY(runTask(f.controller->_swap()).ok());
        QCOMPARE(std::make_pair(f.state().from, f.state().to), std::make_pair(u"en"_s, u"pt"_s));
        QVERIFY(runTask(f.controller->pickTarget(u"ru"_s)).ok());
        QStringList directions;
        for (const RecordedRequest& r : f.seen("/api/translate"))
            directions.append(QJsonDocument::fromJson(r.body).object().value(u"direction").toString(u"none"_s));
        // The first request is the typed "gato". Each later pick and the swap sent "gato" again,
        // in the new direction.
        QCOMPARE(directions, (QStringList{"auto->pt", "pt->en", "en->pt", "en->ru"}));

        // Russian switched off: a chosen Russian gives way.
        f.setSettings({.ruEnabled = false});
        // The target was ru; with Russian off it falls back, leaving en->pt.
        QCOMPARE(std::make_pair(f.state().from, f.state().to), std::make_pair(u"en"_s, u"pt"_s));

        // One character: the languages change, nothing is sent.
        f.controller->clearInput();
        f.controller->_onTyped(u"a"_s);
        QVERIFY(runTask(f.controller->_swap()).ok());
        // After the one-letter input, the swap still sends nothing, so the count stays at four.
        QCOMPARE(f.seen("/api/translate").size(), 4);
    }

    void autoReportsTheDetectedLanguage() {
        Fixture f;
        Translation t = translation(u"cat"_s, u"gato"_s, u"en->pt"_s);
        t.detected = u"en"_s;
        f.translate.insert(u"cat"_s, t);
        f.translateNow(u"cat"_s);
        QCOMPARE(f.state().detected, std::optional(u"en"_s));
        // The chip shows Auto with the detected language in upper case.
        QCOMPARE(f.controller->chipLabel(f.state().from, f.state().detected), u"Auto · EN"_s);
        QVERIFY(runTask(f.controller->pickSource(u"en"_s)).ok());
        // Choosing a fixed source clears the detected language.
        QCOMPARE(f.state().detected, std::nullopt);
    }

    void phrasesOfTheDayStayAllDayAndChangeTheNext() {
        QList<DeckCard> deck;
        // Cards with `i % 4 == 3` are untagged (f3, f7, f11, f15, f19), leaving 15 tagged ones.
        for (int i = 0; i < 20; ++i) deck.append(phrase(i, i % 4 != 3)); // 15 tagged
        const QDate day(2026, 3, 10);
        const auto ids = [&](const QDateTime& at) {
            QStringList out;
            for (const DeckCard& c : TranslateController::phrasesOfTheDay(deck, at)) out.append(c.id);
            return out;
        };
        // The same six ids must come back at the last minute of the day and differ the next day.
        const QStringList morning = ids(QDateTime(day, QTime(0, 1)));
        QCOMPARE(morning.size(), 6);
        QCOMPARE(ids(QDateTime(day, QTime(23, 59))), morning);
        QVERIFY(ids(QDateTime(day.addDays(1), QTime(0, 1))) != morning);
        // No untagged card may be among the chosen.
        for (int i = 3; i < 20; i += 4) QVERIFY(!morning.contains(u"f%1"_s.arg(i)));
        QCOMPARE(TranslateController::dayNumber(QDateTime(QDate(2026, 1, 2), QTime(12, 0))), 1);

        // Fewer than six: all of them.
        QCOMPARE(TranslateController::phrasesOfTheDay(deck.mid(0, 4), QDateTime(day, QTime(9, 0))).size(), 3);
        // From the Portuguese deck only.
        Fixture f;
        // Cards saved only under en give no phrases.
        f.services->decks().saveDeck(u"en"_s, deck);
        QVERIFY(f.controller->_phrasebook().isEmpty());
        f.services->decks().saveDeck(u"pt"_s, deck);
        QCOMPARE(f.controller->_phrasebook().size(), 6);

        // "all phrases": the tag is waiting when the Dictionary page is asked for.
        std::optional<QString> tagWhenAsked;
        // The tag is read at the moment the tab request fires, which shows it was set before the
        // request.
        connect(&f.services->inbox(), &Inbox::tabRequestChanged, this,
                [&] { tagWhenAsked = f.services->inbox().dictTagRequest(); });
        f.controller->openAllPhrases();
        // The Dictionary page is requested as tab 3.
        QCOMPARE(f.services->inbox().tabRequest(), std::optional(3));
        QCOMPARE(tagWhenAsked, std::optional(u"frase"_s));
    }

    void phrasebookSearchIgnoresCase_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("everything") << "" << QStringList{"p1", "p2", "p3"};
        // A query of spaces only acts like an empty query.
        QTest::newRow("spaces only") << "   " << QStringList{"p1", "p2", "p3"};
        QTest::newRow("term, other case") << "BOM" << QStringList{"p1"};
        QTest::newRow("English meaning") << "thank" << QStringList{"p2"};
        QTest::newRow("Russian meaning") << "СПАСИБО" << QStringList{"p2"};
        QTest::newRow("nothing") << "zebra" << QStringList{};
    }
    void phrasebookSearchIgnoresCase() {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        Fixture f;
        PhrasebookController phrasebook(*f.services);
        // Before any deck is saved, the empty message says the deck is missing.
        QCOMPARE(phrasebook.emptyMessage(), u"The deck has not been downloaded yet."_s);
        const auto card = [](const char* id, const char* term, const char* trans, const char* ru, const char* unit) {
            return *DeckCard::fromJson(QJsonObject{{"id", id}, {"term", term}, {"trans", trans}, {"trans_ru", ru},
                                                   {"unit", unit}});
        };
        f.services->decks().saveDeck(
            u"pt"_s, {card("p1", "Bom dia", "Good morning", "Доброе утро", "frases"),
                      card("p2", "Obrigado", "Thank you", "Спасибо", "madeira"),
                      card("x", "obrigado", "thanks", "спасибо", "casa"),
                      card("p3", "Até logo", "See you", "", "frases")});
        phrasebook.setQuery(query);
        QStringList got;
        for (const DeckCard& c : phrasebook._phrases()) got.append(c.id);
        QCOMPARE(got, ids);
        // With a deck saved, the empty message is "Nothing matches that." for every row, even when
        // results exist.
        QCOMPARE(phrasebook.emptyMessage(), u"Nothing matches that."_s);
    }
};

QTEST_MAIN(TranslateControllerTest)
#include "test_translate_controller.moc"
