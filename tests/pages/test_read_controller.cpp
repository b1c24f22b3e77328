// The Reader without a screen: how the analysed text is cut and marked, the coverage figure, the
// example sentence of a word, analysing with its failures, adding all new words, photos, and the
// word sheet's "Learn this word".

#include "data/api/api_exception.h"
#include "pages/reader/read_controller.h"
#include "services/vision/vision.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Serialises an object in compact form, the shape of every scripted reply body built from a
// QJsonObject here.
QByteArray jsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// "surface:status" pairs; the lemma is the surface, the gloss "<surface> (gloss)".
QList<ReadWord> wordsOf(const QStringList& pairs) {
    QList<ReadWord> words;
    for (const QString& pair : pairs) {
        ReadWord word;
        // The surface is the text before the first colon and the status is everything after it:
        // "casa:new" gives surface "casa" and status "new", while a pair with no colon gets an
        // empty status.
        word.surface = pair.section(u':', 0, 0);
        word.lemma = word.surface;
        word.gloss = word.surface + u" (gloss)"_s;
        word.status = pair.section(u':', 1);
        words.append(word);
    }
    return words;
}

// Builds a result whose counts agree with its words, as the scripted /api/read answer does, so the
// counts never contradict the marking.
ReadResult resultOf(const QString& text, const QStringList& pairs) {
    ReadResult result;
    result.text = text;
    result.words = wordsOf(pairs);
    // Any status other than "new" or "in_deck" counts as known. For example, {"casa:new",
    // "azul:known", "sol:archived"} gives newCount 1, inDeck 0 and known 2.
    for (const ReadWord& w : result.words) {
        if (w.status == u"new")
            ++result.newCount;
        else if (w.status == u"in_deck")
            ++result.inDeck;
        else
            ++result.known;
    }
    return result;
}

// The JSON form of a result that /api/read answers with: text, words and counts. Each word carries
// only surface, lemma, gloss and status.
QJsonObject resultJson(const ReadResult& result) {
    QJsonArray words;
    for (const ReadWord& w : result.words)
        words.append(QJsonObject{
            {"surface", w.surface}, {"lemma", w.lemma}, {"gloss", w.gloss}, {"status", w.status}});
    return {{"text", result.text},
            {"words", words},
            {"counts",
             QJsonObject{{"new", result.newCount}, {"in_deck", result.inDeck}, {"known", result.known}}}};
}

// Names each mark as it is written in the expected "token=mark" lists of textIsCutAndMarked;
// Mark::fresh is written "new".
QString markName(ReadController::Mark mark) {
    switch (mark) {
    case ReadController::Mark::plain:
        return u"plain"_s;
    case ReadController::Mark::fresh:
        return u"new"_s;
    case ReadController::Mark::inDeck:
        return u"deck"_s;
    case ReadController::Mark::known:
        return u"known"_s;
    }
    return {};
}

// A picker answer that is ready at once: a file path, or nullopt for a pick that was cancelled.
QCoro::Task<std::optional<QString>> pickedFile(std::optional<QString> file) {
    co_return file;
}

// The co_return makes this a coroutine, so the PhotoError is thrown inside the task and comes out
// where the controller awaits it. The "camera unavailable" row expects its message to end in "no
// camera".
QCoro::Task<std::optional<QString>> brokenCamera() {
    throw PhotoError("no camera");
    co_return std::nullopt;
}

// The services over a temporary directory and a scripted service that answers by path: the
// analysis marks the sent text with `words` (or fails with `readStatus`), collecting answers
// `added` (or `collectStatus`), after which every word comes back "in_deck".
struct Fixture : AppFixture {
    // With reachable false, AppFixture gets deadAddress(), which the "no connection" row relies
    // on. The device token is set so requests go out as a paired device, and the handler is
    // installed before the controller is built.
    explicit Fixture(bool reachable = true) : AppFixture(reachable ? QString() : deadAddress()) {
        runTask(services->tokens().setDeviceToken(u"tok"_s));
        server.setHandler([this](const RecordedRequest& r) { return reply(r); });
        controller = std::make_unique<ReadController>(*services);
    }

    // Answers by path alone, so the flags below can be changed between calls of one test to script
    // the next answer.
    ScriptedReply reply(const RecordedRequest& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (r.path == "/api/read") {
            // A 429 answers "quota" and any other failing status answers a Portuguese service
            // message. The rows expect the first to become a fixed English line and the second to
            // be shown as it is.
            if (readStatus != 200)
                return ScriptedReply::json(
                    readStatus, jsonBytes({{"error", readStatus == 429 ? "quota" : "Texto ilegível"}}));
            QStringList marked = words;
            // Once a collect has succeeded, each ":new" status of the script comes back
            // ":in_deck". So the re-read after collecting sees newCount 0 and inDeck 1 for the
            // default words.
            if (collected) marked.replaceInStrings(u":new"_s, u":in_deck"_s);
            return ScriptedReply::json(
                200, jsonBytes(resultJson(resultOf(body.value("text").toString(), marked))));
        }
        if (r.path == "/api/read/collect") {
            // A failing collect leaves collected false, so later reads still mark "casa" new.
            if (collectStatus != 200) return ScriptedReply::json(collectStatus, "{\"error\":\"no\"}");
            collected = true;
            // "added" is the count the controller turns into "Added to your deck: 3" or, for 0,
            // "Nothing new to add.".
            return ScriptedReply::json(200, jsonBytes({{"added", added}}));
        }
        if (r.path == "/api/vision") {
            if (visionStatus != 200) return ScriptedReply::json(visionStatus, "{\"error\":\"unreadable\"}");
            // The source text of a picture is what the controller puts in the box and then reads.
            return ScriptedReply::json(200, jsonBytes({{"source", "Aviso: casa em obras"},
                                                       {"translation", "Notice"},
                                                       {"direction", "pt->en"}}));
        }
        if (r.path == "/api/mine") {
            if (mineStatus != 200)
                return ScriptedReply::json(mineStatus, "{\"error\":\"Base de dados cheia\"}");
            // A card id for a successful "Learn this word"; a failure sends the service's own
            // message, which the sheet shows.
            return ScriptedReply::json(200, "{\"id\":\"m1\"}");
        }
        // Every deck path answers an empty card list; learningOneWord counts these requests to see
        // whether the deck was refreshed.
        if (r.path.startsWith("/api/deck")) return ScriptedReply::json(200, "{\"cards\":[]}");
        return ScriptedReply::json(404, "{\"error\":\"no script\"}");
    }

    // Matches the path exactly, so seen("/api/read") does not include "/api/read/collect"; the
    // requests keep their arrival order.
    QList<RecordedRequest> seen(const QByteArray& path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.path == path) out.append(r);
        return out;
    }
    QJsonObject body(const RecordedRequest& r) const { return QJsonDocument::fromJson(r.body).object(); }
    const ReadController::State& state() const { return controller->state(); }
    // Sets the box and awaits one run of the analysis. QVERIFY inside this void helper returns
    // only from the helper, not from the calling test.
    void read(const QString& text) {
        controller->setInput(text);
        QVERIFY(runTask(controller->_run()).ok());
    }

    std::unique_ptr<ReadController> controller;
    // The default script marks "casa" new and "azul" known, so reading "A casa azul." gives
    // newCount 1.
    QStringList words{u"casa:new"_s, u"azul:known"_s};
    int readStatus = 200;
    int collectStatus = 200;
    // The count reported by a successful collect.
    int added = 0;
    // Set by the first successful collect and never reset within one fixture.
    bool collected = false;
    int visionStatus = 200;
    int mineStatus = 200;
};

} // namespace

class ReadControllerTest : public QObject {
    Q_OBJECT

  private slots:
    void textIsCutAndMarked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("marked"); // every piece that is not white space, "token=mark"
        // "Chove" opens the sentence, so it is matched to "chove" and keeps its comma in the
        // piece. "Funchal" has a capital inside the sentence, so it is a name and stays plain
        // although "funchal" is listed. "no" is not listed at all.
        QTest::newRow("capital and comma")
            << u"Chove, no Funchal."_s << QStringList{u"chove:new"_s, u"funchal:known"_s}
            << QStringList{u"Chove,=new"_s, u"no=plain"_s, u"Funchal.=plain"_s};
        // A capital inside a sentence, or a run of capitals at its start, is a name even where
        // the same letters are a word of the text.
        QTest::newRow("names beside the same words")
            << u"A Loja do Cidadão abre.\nLoja do Cidadão, Casa Branca; cartão de cidadão, casa."_s
            << QStringList{u"cidadão:new"_s, u"loja:new"_s, u"casa:known"_s}
            << QStringList{u"A=plain"_s,      u"Loja=plain"_s,    u"do=plain"_s,     u"Cidadão=plain"_s,
                           u"abre.=plain"_s,  u"Loja=plain"_s,    u"do=plain"_s,     u"Cidadão,=plain"_s,
                           u"Casa=plain"_s,   u"Branca;=plain"_s, u"cartão=plain"_s, u"de=plain"_s,
                           u"cidadão,=new"_s, u"casa.=known"_s};
        // The apostrophe and the hyphen stay inside their pieces. The brackets stay attached to
        // "(já)", yet the piece still matches "já".
        QTest::newRow("apostrophe and hyphen kept")
            << u"Dá-me d'água (já)"_s << QStringList{u"dá-me:in_deck"_s, u"d'água:new"_s, u"já:new"_s}
            << QStringList{u"Dá-me=deck"_s, u"d'água=new"_s, u"(já)=new"_s};
        QTest::newRow("unknown status drawn as known")
            << u"O sol"_s << QStringList{u"sol:archived"_s} << QStringList{u"O=plain"_s, u"sol=known"_s};
        // Both tokens match both listed surfaces whatever their case, and the later status, known,
        // marks both of them.
        QTest::newRow("the later of two equal surfaces wins")
            << u"Casa casa"_s << QStringList{u"casa:new"_s, u"Casa:known"_s}
            << QStringList{u"Casa=known"_s, u"casa=known"_s};
        QTest::newRow("combining accent is part of the word")
            << u"Um cafe\u0301!"_s << QStringList{u"cafe\u0301:new"_s}
            << QStringList{u"Um=plain"_s, u"cafe\u0301!=new"_s};
        // Leading, doubled, tab, CRLF and trailing white space each make their own space pieces.
        // The no-break space between "fim" and "já" also splits them. "Olá" opens the text and is
        // not listed, so it is plain.
        QTest::newRow("white space as it was")
            << u"  Olá  mundo\n\n\tadeus \r\n fim\u00a0já "_s << QStringList{u"mundo:new"_s, u"já:in_deck"_s}
            << QStringList{u"Olá=plain"_s, u"mundo=new"_s, u"adeus=plain"_s, u"fim=plain"_s, u"já=deck"_s};
    }
    void textIsCutAndMarked() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QStringList, marked);
        // Pieces are cut from the text and words of a result alone, with no service call; the
        // static call needs no fixture.
        const QList<ReadController::Piece> pieces = ReadController::pieces(resultOf(text, words));
        QString joined;
        QStringList shown;
        for (const ReadController::Piece& piece : pieces) {
            joined += piece.text;
            // QString::trimmed drops every QChar::isSpace character, the no-break space included,
            // so a piece counts as space exactly when it holds nothing else.
            QCOMPARE(piece.space, piece.text.trimmed().isEmpty());
            // Found words are the tappable ones.
            QCOMPARE(piece.word.has_value(), piece.mark != ReadController::Mark::plain);
            if (!piece.space) shown.append(piece.text + u"="_s + markName(piece.mark));
        }
        // Joined back in order, the pieces must give the input character for character, white
        // space included.
        QCOMPARE(joined, text);
        QCOMPARE(shown, marked);
    }

    void cutAtAWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        // The limit is the most characters kept, and a cut never leaves half a word or trailing
        // white space.
        QTest::newRow("fits") << u"bom dia"_s << 7 << u"bom dia"_s;
        // 10 characters end inside "amigo" ("bom dia am"), so that word is dropped along with the
        // space before it.
        QTest::newRow("limit inside a word") << u"bom dia amigo"_s << 10 << u"bom dia"_s;
        QTest::newRow("limit before a space") << u"bom dia amigo"_s << 7 << u"bom dia"_s;
        // The first 9 characters are "bom dia" plus two spaces; the spaces are dropped.
        QTest::newRow("limit after a space") << u"bom dia  amigo"_s << 9 << u"bom dia"_s;
        QTest::newRow("line breaks count as spaces") << u"bom\ndia\namigo"_s << 9 << u"bom\ndia"_s;
        // A first word longer than the limit leaves nothing, not a piece of the word.
        QTest::newRow("one word longer than the limit") << u"otorrinolaringologista"_s << 10 << QString();
        // "ok " is 3 code units and each emoji is 2. A limit of 5 ends between the two emoji,
        // which form one word with no space between them, so only "ok" is kept.
        QTest::newRow("a pair of surrogates is not split") << u"ok 😀😀"_s << 5 << u"ok"_s;
    }
    void cutAtAWord() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QCOMPARE(ReadController::cutAtWord(text, limit), kept);
    }

    void coverageCountsWhatDoesNotStopAReader_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("coverage"); // -1: none
        // Three words to learn: one learned, one in the deck; the name, the number and the function
        // words do not count.
        QTest::newRow("only words to learn count")
            << u"O Funchal tem 3 casas e sol."_s
            << QStringList{u"tem:known"_s, u"casas:new"_s, u"sol:in_deck"_s} << 66;
        QTest::newRow("rounded down")
            << u"casa mesa sol"_s << QStringList{u"casa:known"_s, u"mesa:known"_s, u"sol:new"_s} << 66;
        // 0 of 2 met gives a figure of 0, unlike the rows with nothing countable, which give no
        // figure.
        QTest::newRow("nothing met")
            << u"casa, mesa, de o a"_s << QStringList{u"casa:new"_s, u"mesa:new"_s} << 0;
        // "mesa" in the deck counts as met alongside known words: 1 of 2 gives 50.
        QTest::newRow("in the deck counts")
            << u"casa, mesa, de o a"_s << QStringList{u"casa:new"_s, u"mesa:in_deck"_s} << 50;
        // Only a number, a dash and a time: nothing to count, so there is no figure at all rather
        // than 0 or 100.
        QTest::newRow("no words") << u"2026 — 14:30"_s << QStringList{} << -1;
        QTest::newRow("function words only") << u"de o a"_s << QStringList{} << -1;
    }
    void coverageCountsWhatDoesNotStopAReader() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(int, coverage);
        // value_or(-1) turns "no figure" into the -1 of the data column.
        QCOMPARE(ReadController::coverage(resultOf(text, words)).value_or(-1), coverage);
    }

    void exampleIsTheFirstSentenceWithTheWord_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("sentence"); // empty: none
        // The lower-case surface finds "Funchal", and the first sentence holding it is returned
        // with its full stop.
        QTest::newRow("first of two")
            << u"Vivo no Funchal. O Funchal é bonito!"_s << u"funchal"_s << u"Vivo no Funchal."_s;
        QTest::newRow("white space collapsed")
            << u"Olá.\n\n  A   casa\n é\tazul.  Fim."_s << u"casa"_s << u"A casa é azul."_s;
        // "?" and "…" close sentences, so the word is found in the third sentence, "Vou já.".
        QTest::newRow("question and ellipsis end sentences")
            << u"Vens? Sim… Vou já."_s << u"vou"_s << u"Vou já."_s;
        QTest::newRow("no sentence has it") << u"Bom dia."_s << u"noite"_s << QString();
        // 5 + 194 + 1 gives exactly 200 characters, the longest example kept.
        const QString words200 = u"Casa "_s + QString(194, u'a') + u"."_s;
        QTest::newRow("200 characters") << words200 << u"casa"_s << words200;
        // This first sentence is 201 characters, so there is no example. The search does not go on
        // to "Uma casa.", which also holds the word.
        QTest::newRow("longer than 200: none, not the next one")
            << u"Casa "_s + QString(195, u'a') + u". Uma casa."_s << u"casa"_s << QString();
    }
    void exampleIsTheFirstSentenceWithTheWord() {
        QFETCH(QString, input);
        QFETCH(QString, surface);
        QFETCH(QString, sentence);
        QCOMPARE(ReadController::exampleSentence(input, surface).value_or(QString()), sentence);
    }

    void runSendsTheTrimmedText() {
        Fixture f;
        f.read(u"  A casa azul.\n"_s);
        // The request carries the trimmed text while the state keeps the box as typed.
        QCOMPARE(f.body(f.seen("/api/read").first()).value("text").toString(), u"A casa azul."_s);
        QVERIFY(f.state().result);
        // One new word, "casa", from the fixture's default script.
        QCOMPARE(f.state().result->newCount, 1);
        QVERIFY(!f.state().busy);
        QCOMPARE(f.state().input, u"  A casa azul.\n"_s); // the box keeps what was typed
        // Nothing to read: nothing sent.
        f.read(u" \n\t "_s);
        // White space alone sends nothing, and this count covers every path, so no other request
        // was made either.
        QCOMPARE(f.server.requestCount(), 1);
    }

    void analysisFailureKeepsThePreviousResult_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // 429 becomes a fixed English line, whatever error text the service sent.
        QTest::newRow("daily limit") << true << 429 << u"Daily free limit reached — try again tomorrow."_s;
        QTest::newRow("service message") << true << 400 << u"Texto ilegível"_s;
        // The status is unused here: nothing reaches the scripted service at a dead address.
        QTest::newRow("no connection") << false << 200 << u"The reader needs a connection."_s;
    }
    void analysisFailureKeepsThePreviousResult() {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QString, error);
        Fixture f(reachable);
        // Only a reachable fixture can give a first result; unreachable, "previous" is nullopt and
        // must stay so.
        if (reachable) f.read(u"casa"_s);
        const std::optional<ReadResult> previous = f.state().result;
        QCOMPARE(previous.has_value(), reachable);
        f.readStatus = status;
        f.read(u"Outra casa."_s);
        QCOMPARE(f.state().error.value_or(QString()), error);
        QVERIFY(!f.state().busy);
        // A failed analysis leaves the earlier result in place, not an empty one.
        QCOMPARE(f.state().result, previous);
        // The next success clears the message.
        if (reachable) {
            f.readStatus = 200;
            f.read(u"Outra casa."_s);
            QVERIFY(!f.state().error);
        }
    }

    void collectAddsThenReadsAgain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");
        QTest::newRow("some added") << 200 << 3 << u"Added to your deck: 3"_s;
        QTest::newRow("nothing new") << 200 << 0 << u"Nothing new to add."_s;
        // 401 and 403 both give the pairing message.
        QTest::newRow("not paired") << 401 << 0 << u"Pair the device first"_s;
        QTest::newRow("forbidden") << 403 << 0 << u"Pair the device first"_s;
    }
    void collectAddsThenReadsAgain() {
        QFETCH(int, status);
        QFETCH(int, added);
        QFETCH(QString, message);
        Fixture f;
        f.collectStatus = status;
        f.added = added;
        f.read(u" A casa azul. "_s);
        // The spy and the connection are made after the first read, so they see only what the
        // collect emits.
        QSignalSpy notices(f.controller.get(), &ReadController::notice);
        QList<bool> collecting;
        // Records the collecting flag at each change, to show it was set during the call as well
        // as cleared after it.
        connect(f.controller.get(), &ReadController::changed, this,
                [&] { collecting.append(f.state().collecting); });
        QVERIFY(runTask(f.controller->_collect()).ok());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), message);
        QVERIFY(!f.state().collecting);
        QVERIFY(collecting.contains(true));
        // The whole box, untrimmed.
        QCOMPARE(f.body(f.seen("/api/read/collect").first()).value("text").toString(), u" A casa azul. "_s);
        const bool ok = status == 200;
        // Only a successful collect reads the text again; a failure leaves the single earlier
        // read.
        QCOMPARE(f.seen("/api/read").size(), ok ? 2 : 1);
        // After adding, the words come back as in the deck.
        QCOMPARE(f.state().result->newCount, ok ? 0 : 1);
        QCOMPARE(f.state().result->inDeck, ok ? 1 : 0);
    }

    void photoTextIsRead() {
        Fixture f;
        const QString file = f.path(u"notice.png"_s);
        // An 8×8 PNG in the fixture's directory gives the picker a real file whose bytes can be
        // compared.
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(file));
        // The picker ignores its bool argument and always answers this file.
        f.controller->setPhotoPicker([file](bool) { return pickedFile(file); });
        QVERIFY(runTask(f.controller->_fromPhoto(true)).ok());
        const QJsonObject vision = f.body(f.seen("/api/vision").first());
        // The image is sent as base64 of the file's bytes exactly as saved, and no "direction"
        // field is sent.
        QCOMPARE(QByteArray::fromBase64(vision.value("image").toString().toLatin1()),
                 f.fileText(u"notice.png"_s));
        QVERIFY(!vision.contains("direction"));
        // The picture's source text replaces the box and is then read as if typed.
        QCOMPARE(f.state().input, u"Aviso: casa em obras"_s);
        QCOMPARE(f.body(f.seen("/api/read").first()).value("text").toString(), u"Aviso: casa em obras"_s);
        QVERIFY(f.state().result);
        QVERIFY(!f.state().busy);
    }

    void photoFailures_data() {
        QTest::addColumn<int>("picker"); // 0: a picture, 1: cancelled, 2: broken camera
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: none
        QTest::newRow("no text in it") << 0 << 422 << u"No text found in that picture."_s;
        // The service sent "unreadable"; the message shown is that text with a capital first
        // letter.
        QTest::newRow("service message") << 0 << 500 << u"Unreadable"_s;
        // "Camera unavailable: " followed by the text of the thrown PhotoError.
        QTest::newRow("camera unavailable") << 2 << 200 << u"Camera unavailable: no camera"_s;
        QTest::newRow("cancelled") << 1 << 200 << QString();
    }
    void photoFailures() {
        QFETCH(int, picker);
        QFETCH(int, status);
        QFETCH(QString, error);
        Fixture f;
        // A first read gives a result and an input that every failure, and a cancelled pick, must
        // leave untouched.
        f.read(u"A casa."_s);
        const std::optional<ReadResult> before = f.state().result;
        f.visionStatus = status;
        const QString file = f.path(u"notice.png"_s);
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(file));
        if (picker == 0) f.controller->setPhotoPicker([file](bool) { return pickedFile(file); });
        if (picker == 1) f.controller->setPhotoPicker([](bool) { return pickedFile(std::nullopt); });
        if (picker == 2) f.controller->setPhotoPicker([](bool) { return brokenCamera(); });
        QVERIFY(runTask(f.controller->_fromPhoto(false)).ok());
        QCOMPARE(f.state().error.value_or(QString()), error);
        QVERIFY(!f.state().busy);
        QCOMPARE(f.state().input, u"A casa."_s);
        QCOMPARE(f.state().result, before);
        QCOMPARE(f.seen("/api/read").size(), 1);
        // The vision service is called only when the picker returned a file.
        QCOMPARE(f.seen("/api/vision").size(), picker == 0 ? 1 : 0);
    }

    void sheetSaysWhatTheReaderHas_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("line");
        QTest::newRow("new") << u"new"_s << int(WordSheetController::Line::learn);
        QTest::newRow("known") << u"known"_s << int(WordSheetController::Line::known);
        QTest::newRow("in deck") << u"in_deck"_s << int(WordSheetController::Line::inDeck);
        // On the sheet, an unknown status counts as in the deck, whereas the marked text draws it
        // as known.
        QTest::newRow("other status") << u"archived"_s << int(WordSheetController::Line::inDeck);
    }
    void sheetSaysWhatTheReaderHas() {
        QFETCH(QString, status);
        QFETCH(int, line);
        Fixture f;
        // "casa:" plus the status gives a word whose surface and lemma are "casa".
        const ReadWord word = wordsOf({u"casa:"_s + status}).first();
        WordSheetController sheet(*f.services, word, std::nullopt);
        QCOMPARE(int(sheet.line()), line);
    }

    void learningOneWord_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("example"); // empty: none sent
        QTest::addColumn<QString>("message");
        QTest::newRow("added with its sentence")
            << 200 << u"Bom dia. A casa é azul. Fim."_s << u"A casa é azul."_s << u"Added to your deck"_s;
        QTest::newRow("sentence too long: none")
            << 200 << u"A casa "_s + QString(200, u'a') + u"."_s << QString() << u"Added to your deck"_s;
        // The example is sent even when the card is refused; only the message differs.
        QTest::newRow("not paired") << 401 << u"A casa."_s << u"A casa."_s << u"Pair the device first"_s;
        QTest::newRow("service message") << 500 << u"A casa."_s << u"A casa."_s << u"Base de dados cheia"_s;
    }
    void learningOneWord() {
        QFETCH(int, status);
        QFETCH(QString, input);
        QFETCH(QString, example);
        QFETCH(QString, message);
        Fixture f;
        f.mineStatus = status;
        f.read(input);
        // The first word of the default script is "casa", marked new, so its sheet offers "Learn
        // this word".
        const ReadWord word = f.state().result->words.first();
        std::unique_ptr<WordSheetController> sheet(f.controller->makeSheet(word, nullptr));
        QCOMPARE(sheet->line(), WordSheetController::Line::learn);
        // Two presses are awaited together, and only one card request may go out.
        QVERIFY(runTask(twice(sheet->_add(), sheet->_add())).ok());
        QCOMPARE(sheet->line(), WordSheetController::Line::message);
        QCOMPARE(sheet->message().value_or(QString()), message);
        const QList<RecordedRequest> mine = f.seen("/api/mine");
        QCOMPARE(mine.size(), 1); // a second press adds nothing
        // The body must hold exactly these keys: the lemma as term, the gloss as trans and course
        // "pt", plus ex_t when there is an example.
        QJsonObject expected{{"term", "casa"}, {"trans", "casa (gloss)"}, {"course", "pt"}};
        if (!example.isEmpty()) expected.insert("ex_t", example);
        QCOMPARE(f.body(mine.first()), expected);
        // The deck follows a card that was added; the marking of the text does not change.
        const QList<RecordedRequest> requests = f.server.requests();
        const auto deckRequests =
            std::count_if(requests.cbegin(), requests.cend(),
                          [](const RecordedRequest& r) { return r.path.startsWith("/api/deck"); });
        // The deck is refreshed only after a card was added.
        QCOMPARE(deckRequests > 0, status == 200);
        // Adding one word does not trigger a new analysis of the text.
        QCOMPARE(f.seen("/api/read").size(), 1);
    }

    void speakerPlaysTheRecordingElseSpeaksTheLemma() {
        Fixture f;
        ReadWord word = wordsOf({u"casas:new"_s}).first();
        // Surface and lemma differ, to show which of the two is spoken.
        word.lemma = u"casa"_s;
        WordSheetController spoken(*f.services, word, std::nullopt);
        spoken.speak();
        // Without audio, the lemma "casa" is posted to /api/tts, not the surface "casas".
        QVERIFY(f.server.waitForRequests(1, 3000));
        QCOMPARE(f.server.requests().last().path, QByteArray("/api/tts"));
        QCOMPARE(f.body(f.server.requests().last()).value("text").toString(), u"casa"_s);
        word.audio = u"c42.mp3"_s;
        WordSheetController recorded(*f.services, word, std::nullopt);
        recorded.speak();
        // The count is cumulative: the second request is the recording's file, fetched under
        // /lingrove/audio/ by its name.
        QVERIFY(f.server.waitForRequests(2, 3000));
        QCOMPARE(f.server.requests().last().path, QByteArray("/lingrove/audio/c42.mp3"));
    }

    void sheetOutlivedByItsWork() {
        Fixture f;
        f.read(u"A casa."_s);
        auto* sheet = f.controller->makeSheet(f.state().result->words.first(), nullptr);
        QCoro::Task<> adding = sheet->_add();
        // The sheet is deleted after its task was started and before that task was awaited.
        delete sheet; // the sheet closed while the card was on its way
        // The task still completes without an exception and sends the card exactly once.
        QVERIFY(runTask(std::move(adding)).ok());
        QCOMPARE(f.seen("/api/mine").size(), 1);
    }
};

QTEST_MAIN(ReadControllerTest)
#include "test_read_controller.moc"
