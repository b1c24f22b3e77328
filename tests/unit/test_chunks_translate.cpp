// Cutting long texts for the translator, and translating them piece by piece.

#include "core/text/chunks.h"
#include "data/api/api.h"
#include "support/await.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <QJsonDocument>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// A sentence of exactly n characters ending in a full stop, words of 9 letters.
QString sentence(int n, QChar letter = u'a') {
    // The loop builds n-1 characters with a space at every tenth position (9, 19, ...), giving
    // 9-letter words. A trailing space becomes a letter, so the stop never follows a space.
    // Example: sentence(12) is nine letters, a space, one letter and "."; sentence(11) is a
    // 10-letter word and ".".
    QString s;
    while (s.size() < n - 1)
        s += (s.size() % 10 == 9) ? QChar(u' ') : letter;
    if (s.endsWith(u' '))
        s[s.size() - 1] = letter;
    return s + u'.';
}

// Pieces are compared by length only.
QList<int> sizes(const QStringList& pieces) {
    QList<int> out;
    for (const QString& p : pieces)
        out.append(int(p.size()));
    return out;
}

} // namespace

class ChunksTranslateTest : public QObject {
    Q_OBJECT

private slots:
    // The limit is 600 UTF-16 units. Blank lines split paragraphs, which stay apart, and within a
    // paragraph sentences are packed until the next one would pass the limit.
    void chunksFollowParagraphsSentencesAndTheLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("600 in one paragraph") << sentence(600) << QList<int>{600};
        // 300 plus a space plus 300 is 601, one over the limit, so the text splits at the sentence
        // end.
        QTest::newRow("601 split at sentence ends")
            << sentence(300) + u' ' + sentence(300, u'b') << QList<int>{300, 300};
        QTest::newRow("two short paragraphs stay apart") << u"Olá mundo.\n  \nAdeus."_s << QList<int>{10, 6};
        QTest::newRow("blank paragraphs skipped") << u"\n\n  \n\nSó isto.\n\n\n"_s << QList<int>{8};
        // There is no space anywhere, so the cuts fall hard at 600 and 1200.
        QTest::newRow("1500 without a space") << QString(1500, u'x') << QList<int>{600, 600, 300};
        QTest::newRow("400 + 300 exceed the limit together")
            << sentence(400) + u' ' + sentence(300, u'b') << QList<int>{400, 300};
        // Five sentences of 100, one of 95 and five spaces make exactly 600, so this is one piece.
        QTest::newRow("600 of short sentences is one piece")
            << QStringList{sentence(100), sentence(100), sentence(100), sentence(100), sentence(100), sentence(95)}
                   .join(u' ')
            << QList<int>{600};
        QTest::newRow("only white space gives nothing") << u" \n\t\n  "_s << QList<int>{};
        QTest::newRow("blank line of a Windows text") << u"Olá mundo.\r\n\r\nAdeus."_s << QList<int>{10, 6};
        // 10 + 1 + 6 = 17.
        QTest::newRow("a single line break is no paragraph") << u"Olá mundo.\nAdeus."_s << QList<int>{17};
        // The 100 is flushed alone before the 700 x's are cut into 600 and 100.
        QTest::newRow("an overlong sentence after a short one flushes it first")
            << sentence(100) + u' ' + QString(700, u'x') << QList<int>{100, 600, 100};
        // The chopped stop is replaced by "…" or "?", one unit each, so each sentence stays at
        // 350. Together, with the space, they make 701 and exceed the limit.
        QTest::newRow("ellipsis and question end sentences")
            << sentence(350).chopped(1) + u"… "_s + sentence(350, u'c').chopped(1) + u"?"_s << QList<int>{350, 350};
    }
    void chunksFollowParagraphsSentencesAndTheLimit() {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QCOMPARE(sizes(_chunks(text)), expected);
    }

    void longSentenceIsCutAtTheLastSpaceWithinTheLimit() {
        // 700 characters with spaces: the cut falls at the last space at or before index 600 and the
        // rest carries on into the buffer, where the next short sentence joins it.
        const QString longOne = sentence(700);
        // In sentence(700) spaces sit at 9, 19, ..., 599, so lastSpace is 599. The first piece is
        // 599 characters, and the second is the last 100 plus " Fim.", 105 in all.
        const int lastSpace = int(longOne.lastIndexOf(u' ', 600));
        const QStringList pieces = _chunks(longOne + u" Fim."_s);
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0], longOne.left(lastSpace));
        QCOMPARE(pieces[1], longOne.mid(lastSpace + 1) + u" Fim."_s);
        // Even far past the limit, no piece is empty or longer than kChunkLimit.
        for (const QString& p : _chunks(QString(5000, u'y') + u' ' + sentence(2000)))
            QVERIFY(p.size() <= kChunkLimit && !p.isEmpty());
    }

    void limitCountsUtf16Units() {
        // Emoji take two units each: 301 of them are 602 units, over the limit.
        QString emoji;
        for (int i = 0; i < 301; ++i)
            emoji += u"😀"_s;
        const QStringList pieces = _chunks(emoji);
        // 600 units hold exactly 300 emoji, so the cut falls between pairs, and the second piece
        // is the last emoji, 2 units.
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0].size(), 600);
    }

    void shortTextGoesWholeInOneRequest() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TempStore store;
        // Api talks to the local server and uses the temporary store's tokens.
        Api api({.baseUrl = server.baseUrl()}, *store.tokens);
        server.enqueue(ScriptedReply::json(200, R"({"source":"x","translation":"y","direction":"en->pt"})"));
        int progressCalls = 0;
        const QString text = u"  Hello there.  "_s;
        // The text fits in one piece, so it is sent as it is, surrounding spaces included, and
        // progress is never reported.
        auto out = runTask(api.translate(text, u"en->pt"_s, u"ru"_s, [&](int, int) { ++progressCalls; }));
        QVERIFY(out.ok());
        QCOMPARE(out.value->translation, u"y"_s);
        QCOMPARE(progressCalls, 0);
        const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
        QCOMPARE(body, (QJsonObject{{"text", text}, {"direction", "en->pt"}, {"ui", "ru"}}));
        // Without direction and ui, neither key is sent.
        server.enqueue(ScriptedReply::json(200, "{}"));
        QVERIFY(runTask(api.translate(u"Olá"_s, std::nullopt, {})).ok());
        QCOMPARE(QJsonDocument::fromJson(server.requests().last().body).object(), (QJsonObject{{"text", "Olá"}}));
    }

    void piecesGoOneAtATimeWithProgressAndMerge() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TempStore store;
        Api api({.baseUrl = server.baseUrl()}, *store.tokens);
        int inFlight = 0;
        int maxInFlight = 0;
        // inFlight rises on each received request and falls when the handler answers it. With the
        // 20 ms delay, requests sent side by side would push the maximum above 1.
        connect(&server, &ScriptedServer::requestReceived, this, [&] { maxInFlight = std::max(maxInFlight, ++inFlight); });
        server.setHandler([&](const RecordedRequest& r) {
            --inFlight;
            const QString src = QJsonDocument::fromJson(r.body).object().value("text").toString();
            QJsonObject reply{{"source", src}, {"translation", src.toUpper()}, {"direction", "pt->en"}};
            if (src == u"dois.")
                reply.insert("corrected_source", "Dois.");
            ScriptedReply s = ScriptedReply::json(200, QJsonDocument(reply).toJson());
            s.delayMs = 20;
            return s;
        });
        QList<QPair<int, int>> progress;
        auto out = runTask(api.translate(u"um.\n\ndois.\n\ntrês."_s, u"pt->en"_s, {},
                                         [&](int done, int total) { progress.append({done, total}); }));
        QVERIFY(out.ok());
        QCOMPARE(server.requestCount(), 3);
        QCOMPARE(maxInFlight, 1);
        // Progress counts finished pieces out of the total, once per piece.
        QCOMPARE(progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
        QCOMPARE(out.value->source, u"um.\n\ndois.\n\ntrês."_s);
        // The translations are joined with the same blank line that separated the paragraphs.
        QCOMPARE(out.value->translation, u"UM.\n\nDOIS.\n\nTRÊS."_s);
        // Pieces without a correction add their source unchanged, so the merged correction is
        // "um.", "Dois." and "três." joined by blank lines.
        QCOMPARE(out.value->correctedSource, std::optional<QString>(u"um.\n\nDois.\n\ntrês."_s));
    }

    void failedPieceEndsTheTranslation() {
        ScriptedServer server;
        QVERIFY(server.listen());
        TempStore store;
        Api api({.baseUrl = server.baseUrl()}, *store.tokens);
        server.enqueue(ScriptedReply::json(200, R"({"translation":"A"})"));
        // The second piece fails with 503.
        server.enqueue(ScriptedReply::json(503, R"({"error":"busy"})"));
        server.enqueue(ScriptedReply::json(200, R"({"translation":"C"})"));
        QList<int> done;
        auto out = runTask(api.translate(u"a.\n\nb.\n\nc."_s, std::nullopt, {}, [&](int d, int) { done.append(d); }));
        const auto error = out.errorAs<ApiException>();
        QVERIFY(error);
        QCOMPARE(error->status, 503);
        // The server's "busy" reaches the message capitalized as "Busy".
        QCOMPARE(error->message, u"Busy"_s);
        // Progress was reported only for the first piece.
        QCOMPARE(done, QList<int>{1});
        QCOMPARE(server.requestCount(), 2); // the third piece is never sent
    }
};

QTEST_GUILESS_MAIN(ChunksTranslateTest)
#include "test_chunks_translate.moc"
