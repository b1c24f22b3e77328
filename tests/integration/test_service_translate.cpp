// The translator on the real service with the real engines (apertium, hunspell, libexttextcat,
// tesseract): translations both ways, automatic direction, corrections of a learner's sentence,
// dictionary answers for Russian, text in photos, refused bodies, the allowance, the word search,
// and a pipeline that loses a program mid-run.

#include "lang/hunspell/speller.h"
#include "lang/pack/gzip.h"
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace lg;
using namespace lg::test;

namespace {

struct Reply {
    int status = 0;
    QJsonObject json;
};

// Sends one request and blocks in a local event loop until it finishes. The Content-Type header is
// set even for GET requests. Callers pass post=false for the search queries.
Reply exchange(const QString& url, const QByteArray& body, bool post = true) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = post ? nam.post(request, body) : nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    // A timeout does not fail the test here. The reply then reads as status 0 and an empty object,
    // which the callers' comparisons reject.
    done.wait(60000);
    // fromJson on a body that is not JSON, or that is a JSON array, yields an empty object, so
    // later value() lookups give empty strings.
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
              QJsonDocument::fromJson(reply->readAll()).object()};
    reply->deleteLater();
    return out;
}

// Compact form, so the bytes sent are exactly the object with no added whitespace.
QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Bundles what a test needs from one HTTP answer: the status code, which is 0 when no answer came,
// and the body as a JSON object, which is empty when the body was not a JSON object.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The translator's tables as reviewed in content/, so the learner's sentence below meets the real ones.
QByteArray contentTable(const QString& name) {
    // The macro is a string literal joined to the subdirectory at compile time. A missing table
    // yields empty bytes, which writeFile still writes as an empty file.
    QFile f(QStringLiteral(LINGROVE_CONTENT_DIR "/translate/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes two small gzipped word packs for the service. Several tests depend on these entries.
// "gato" gives the Russian answer and the search result. "facto" and "realidade" both carry
// "факт", so ru->pt returns both. "acção" carries "действие" for the respelling check.
void writePacks(const QString& dir) {
    // "o" has no "ru" field, so it can answer only in the English direction.
    const QJsonArray pt{
        QJsonObject{{"t", "gato"}, {"p", "noun"}, {"r", 370}, {"e", "cat"}, {"ru", "кот; кошка"}},
        QJsonObject{{"t", "casa"}, {"p", "noun"}, {"r", 100}, {"e", "house; home"}, {"ru", "дом"}},
        QJsonObject{{"t", "comboio"}, {"p", "noun"}, {"r", 801}, {"e", "train"}, {"ru", "поезд"}},
        QJsonObject{{"t", "chegar"}, {"p", "verb"}, {"r", 300}, {"e", "arrive"}, {"ru", "прибывать"}},
        QJsonObject{{"t", "o"}, {"p", "article"}, {"r", 1}, {"e", "the"}},
        QJsonObject{{"t", "facto"}, {"p", "noun"}, {"r", 500}, {"e", "fact"}, {"ru", "факт"}},
        QJsonObject{{"t", "realidade"}, {"p", "noun"}, {"r", 600}, {"e", "reality"}, {"ru", "реальность; факт"}},
        QJsonObject{{"t", "acção"}, {"p", "noun"}, {"r", 700}, {"e", "action"}, {"ru", "действие"}},
    };
    // The English pack has one headword, whose "pt" field is what the search test expects for
    // course=en.
    const QJsonArray en{QJsonObject{{"t", "house"}, {"r", 200}, {"pt", "casa"}, {"ru", "дом"}}};
    writeFile(dir + "/pt.json.gz", gzip(QJsonDocument(pt).toJson(QJsonDocument::Compact)));
    writeFile(dir + "/en.json.gz", gzip(QJsonDocument(en).toJson(QJsonDocument::Compact)));
}

// A picture of a line of text, as a phone would send it (JPEG, larger than the reader uses).
QByteArray textPhoto(const QString& text) {
    // The image is 2600 by 700 pixels with 110-pixel glyphs. The text box is inset 60 pixels and
    // vertically centred, leaving a white margin on every side.
    QImage image(2600, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(110);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(60, 0, 2500, 700), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is saved as JPEG at quality 90, so the reader gets lossy input rather than exact
    // pixels.
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// The processes whose parent is `parent`.
QList<pid_t> childProcesses(pid_t parent) {
    // Scans every numeric directory under /proc. Entries that cannot be opened, including
    // non-process directories and processes that exited after the listing, are skipped.
    QList<pid_t> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // The name field may contain spaces or parentheses, so the fields are taken after the last
        // ')' plus the following space. For "123 (bash) S 45 ...", rest is ["S", "45", ...], and
        // rest[1] is the parent pid, 45.
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toInt() == parent) out.append(entry.toInt());
    }
    return out;
}

// Returns the short command name with its trailing newline trimmed. It returns an empty string
// once the process is gone.
QString processName(pid_t pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

} // namespace

// m_content holds copies of the reviewed tables, and m_packs the generated packs. Both are removed
// when the test object is destroyed. m_service is one service shared by every slot except the
// allowance test, which starts its own.
class ServiceTranslateTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_content;
    QTemporaryDir m_packs;
    std::unique_ptr<ServiceProcess> m_service;

    Reply translate(const QJsonObject& body) const {
        return exchange(m_service->baseUrl() + "/api/translate", json(body));
    }
    Reply vision(const QJsonObject& body) const { return exchange(m_service->baseUrl() + "/api/vision", json(body)); }

  private slots:
    // The tables and packs must be on disk before the service starts, because it is given their
    // directories on the command line. Only the two translator tables are copied.
    void initTestCase() {
        QVERIFY(m_content.isValid() && m_packs.isValid());
        writeFile(m_content.path() + "/translate/br_diff.json", contentTable("br_diff.json"));
        writeFile(m_content.path() + "/translate/learner_errors.json", contentTable("learner_errors.json"));
        writePacks(m_packs.path());
        m_service = std::make_unique<ServiceProcess>(
            QStringList{"--content", m_content.path(), "--packs", m_packs.path(), "--warm"});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // Both directions through Spanish, and "auto" resolved from the text; the reply's direction is
    // always the resolved one and no unknown-word mark reaches the text.
    void translatesAndResolvesTheDirection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("resolved");
        // "detected" is expected to be empty whenever the direction was given explicitly rather
        // than resolved from the text.
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("keyword");
        QTest::newRow("pt->en") << "Eu gosto de comer pão." << "pt->en" << "pt->en" << "" << "bread";
        QTest::newRow("en->pt") << "The house is very big." << "en->pt" << "en->pt" << "" << "casa";
        QTest::newRow("auto, English to pt") << "Where is the train station?" << "auto->pt" << "en->pt" << "en"
                                             << "comboio";
        QTest::newRow("auto, Portuguese to pt") << "Obrigado pela ajuda, até amanhã." << "auto->pt" << "pt->en"
                                                << "pt" << "help";
        // An empty direction is left out of the body entirely, so the service's default applies.
        // That default resolves to pt->en, with "pt" detected.
        QTest::newRow("default direction, one word") << "obrigado" << "" << "pt->en" << "pt" << "thank";
        QTest::newRow("auto, Cyrillic") << "кошка" << "auto->pt" << "ru->pt" << "ru" << "gato";
        // "xpto" is not in any dictionary and must pass through as the bare word.
        QTest::newRow("unknown word kept") << "O xpto chega." << "pt->en" << "pt->en" << "" << "xpto";
    }
    void translatesAndResolvesTheDirection() {
        QFETCH(QString, text);
        QFETCH(QString, direction);
        QFETCH(QString, resolved);
        QFETCH(QString, detected);
        QFETCH(QString, keyword);
        QJsonObject body{{"text", text}};
        if (!direction.isEmpty()) body.insert("direction", direction);
        const Reply r = translate(body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value("direction").toString(), resolved);
        QCOMPARE(r.json.value("detected").toString(), detected);
        const QString translation = r.json.value("translation").toString();
        QVERIFY2(translation.contains(keyword, Qt::CaseInsensitive), qPrintable(translation));
        QVERIFY2(!translation.contains(u'*') && !translation.contains(u'#') && !translation.contains(u'@'),
                 qPrintable(translation));
        // The source field echoes the request's text unchanged.
        QCOMPARE(r.json.value("source").toString(), text);
    }

    // Three typical errors: three corrections with their reasons, a corrected source hunspell
    // pt_PT accepts, translated as corrected; the European words then get their Brazilian notes.
    void correctsALearnersSentence() {
        // The "ui" field asks for the explanations in Portuguese; the sentence holds the three
        // errors compared below.
        const Reply r = translate(
            {{"text", "Eu estou fazendo o jantar mas nao tenho tempo para apanhar o ônibus"}, {"ui", "pt"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.value("direction").toString(), QStringLiteral("pt->en"));
        const QJsonArray corrections = r.json.value("corrections").toArray();
        QStringList wrong;
        for (const QJsonValue& c : corrections) {
            wrong << c.toObject().value("wrong").toString();
            QVERIFY(!c.toObject().value("why").toString().isEmpty());
        }
        // Corrections come back in the order their wrong text appears in the sentence.
        QCOMPARE(wrong, (QStringList{"estou fazendo", "nao", "ônibus"}));
        QVERIFY(corrections[2].toObject().value("why").toString().contains(QStringLiteral("Portugal")));
        const QString corrected = r.json.value("corrected_source").toString();
        QCOMPARE(corrected, QStringLiteral("Eu estou a fazer o jantar mas não tenho tempo para apanhar o autocarro"));
        const Speller ptPt(kHunspellDir, QStringLiteral("pt_PT"));
        // The sentence has no punctuation, so splitting on single spaces gives plain words for the
        // pt_PT speller to check.
        for (const QString& word : corrected.split(u' ')) QVERIFY2(ptPt.accepts(word), qPrintable(word));
        QVERIFY2(r.json.value("translation").toString().contains(QStringLiteral("bus")),
                 qPrintable(r.json.value("translation").toString()));
        QStringList european;
        // Collects the European form named in each br_diff entry.
        for (const QJsonValue& d : r.json.value("br_diff").toArray()) european << d.toObject().value("pt").toString();
        QVERIFY2(european.contains(QStringLiteral("autocarro")), qPrintable(european.join(u',')));

        // Correct European Portuguese is left alone: nothing invented.
        const Reply clean = translate({{"text", "O comboio chega amanhã."}, {"direction", "pt->en"}});
        QCOMPARE(clean.status, 200);
        QVERIFY(clean.json.value("corrections").toArray().isEmpty());
        // isNull() holds only for an explicit JSON null. A missing key reads as undefined and
        // would fail this check.
        QVERIFY(clean.json.value("corrected_source").isNull());
    }

    // Russian has no engine: up to three words answer from the lexicon, longer texts are refused
    // with a reason the page can show.
    void russianByDictionary() {
        // One word within the three-word limit is answered with the pack's Russian field verbatim,
        // plus a note.
        const Reply shortText = translate({{"text", "gato"}, {"direction", "pt->ru"}, {"ui", "ru"}});
        QCOMPARE(shortText.status, 200);
        QCOMPARE(shortText.json.value("translation").toString(), QStringLiteral("кот; кошка"));
        QVERIFY(!shortText.json.value("note").toString().isEmpty());
        // Five words exceed the three-word limit, so the service refuses the text with 422 rather
        // than 400.
        const Reply longText = translate({{"text", "o gato dorme no sofá"}, {"direction", "pt->ru"}});
        QCOMPARE(longText.status, 422);
        QVERIFY(longText.json.value("error").toString().contains(QStringLiteral("three words")));
        const Reply unknown = translate({{"text", "xyzzy"}, {"direction", "pt->ru"}});
        QCOMPARE(unknown.status, 422);
        // A list of alternatives is no text: no word-by-word line beside it.
        const Reply toPt = translate({{"text", "факт"}, {"direction", "ru->pt"}});
        QCOMPARE(toPt.status, 200);
        QCOMPARE(toPt.json.value("translation").toString(), QStringLiteral("facto; realidade"));
        // As above, "literal" must be present as an explicit null.
        QVERIFY(toPt.json.value("literal").isNull());
        // Headwords from older sources answer in today's spelling.
        const Reply respelled = translate({{"text", "действие"}, {"direction", "ru->pt"}});
        // The pack's headword is "acção", but the answer must use today's spelling, "ação".
        QCOMPARE(respelled.json.value("translation").toString(), QStringLiteral("ação"));
    }

    void refusesBadRequests_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // exchange posts these bytes unchanged, so malformed JSON actually reaches the service.
        QTest::newRow("not JSON") << QByteArray("/api/translate") << QByteArray("text=oi") << 400;
        QTest::newRow("no text") << QByteArray("/api/translate") << QByteArray("{\"text\":\"  \"}") << 400;
        QTest::newRow("bad direction") << QByteArray("/api/translate")
                                       << QByteArray("{\"text\":\"oi\",\"direction\":\"pt->pt\"}") << 400;
        QTest::newRow("bad ui") << QByteArray("/api/translate") << QByteArray("{\"text\":\"oi\",\"ui\":\"de\"}")
                                << 400;
        // 70 KiB of text is over the 64 KiB cap, so the status is 413 rather than 400.
        QTest::newRow("text over the cap") << QByteArray("/api/translate")
                                           << "{\"text\":\"" + QByteArray(70 * 1024, 'a') + "\"}" << 413;
        QTest::newRow("bad Base64") << QByteArray("/api/vision") << QByteArray("{\"image\":\"@@not base64@@\"}")
                                    << 400;
        // This is valid Base64 that decodes to bytes that are not an image.
        QTest::newRow("not a picture") << QByteArray("/api/vision")
                                       << "{\"image\":\"" + QByteArray("just some bytes").toBase64() + "\"}" << 400;
    }
    void refusesBadRequests() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Reply r = exchange(m_service->baseUrl() + QString::fromLatin1(path), body);
        QCOMPARE(r.status, status);
        QVERIFY(!r.json.value("error").toString().isEmpty());
    }

    // A photo may be megabytes, far past the 64 KiB of text requests, but not without end: the
    // declared length alone gets the refusal, before any of the body is sent.
    void photoBodyCap() {
        const QUrl url(m_service->baseUrl());
        // Uses a raw socket so the declared Content-Length can differ from what is actually sent.
        // The lambda returns 0 when nothing or no HTTP status line comes back.
        const auto statusFor = [&url](qint64 length) {
            QTcpSocket socket;
            socket.connectToHost(url.host(), quint16(url.port()));
            if (!socket.waitForConnected(5000)) return 0;
            // Only the headers and the start of the JSON are sent. The declared body never
            // follows.
            socket.write("POST /api/vision HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(length) + "\r\n\r\n{\"image\":\"");
            QByteArray head;
            while (!head.contains("\r\n") && socket.waitForReadyRead(10000)) head += socket.readAll();
            // For "HTTP/1.1 413 Payload Too Large", mid(9, 3) is "413".
            return head.startsWith("HTTP/1.1 ") ? head.mid(9, 3).toInt() : 0;
        };
        // 29 MiB is declared, which is 30408704 bytes.
        QCOMPARE(statusFor(29LL * 1024 * 1024), 413);
        // Several megabytes are let in: the body is awaited (no answer before it comes).
        QTcpSocket socket;
        socket.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(socket.waitForConnected(5000));
        // 8000000 bytes are declared but only "{" is sent. This request carries no Content-Type.
        socket.write("POST /api/vision HTTP/1.1\r\nHost: x\r\nContent-Length: 8000000\r\n\r\n{");
        // No byte within 500 ms means the service neither refused nor answered early.
        QVERIFY(!socket.waitForReadyRead(500));
    }

    // A photo of a line of text is read and translated; a blank one has no text (422); read
    // text in a direction without an engine still comes back, with a note.
    void readsPhotos() {
        const QByteArray photo = textPhoto(QStringLiteral("O comboio chega amanhã."));
        const Reply r = vision({{"image", QString::fromLatin1(photo.toBase64())}});
        QCOMPARE(r.status, 200);
        QVERIFY2(r.json.value("source").toString().contains(QStringLiteral("comboio chega")),
                 qPrintable(r.json.value("source").toString()));
        QCOMPARE(r.json.value("direction").toString(), QStringLiteral("pt->en"));
        QVERIFY2(r.json.value("translation").toString().contains(QStringLiteral("train")),
                 qPrintable(r.json.value("translation").toString()));

        // An all-white 1200 by 900 PNG, so nothing in it can be read as text.
        QImage blank(1200, 900, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blank.save(&buffer, "PNG");
        const Reply none = vision({{"image", QString::fromLatin1(png.toBase64())}});
        QCOMPARE(none.status, 422);
        QVERIFY(!none.json.value("error").toString().isEmpty());

        const Reply noEngine = vision({{"image", QString::fromLatin1(photo.toBase64())}, {"direction", "pt->ru"}});
        QCOMPARE(noEngine.status, 200);
        QVERIFY(noEngine.json.value("source").toString().contains(QStringLiteral("comboio")));
        // Comparing with a null QString passes for either an empty or a missing translation.
        QCOMPARE(noEngine.json.value("translation").toString(), QString());
        QVERIFY(!noEngine.json.value("note").toString().isEmpty());
    }

    void searchesTheLexicon() {
        // A GET with an empty body; the query string carries the term and the course.
        const Reply pt = exchange(m_service->baseUrl() + "/api/search?q=gato&course=pt", {}, false);
        QCOMPARE(pt.status, 200);
        const QJsonArray words = pt.json.value("words").toArray();
        QVERIFY(!words.isEmpty());
        QCOMPARE(words[0].toObject().value("term").toString(), QStringLiteral("gato"));
        QCOMPARE(words[0].toObject().value("trans_ru").toString(), QStringLiteral("кот; кошка"));
        const Reply en = exchange(m_service->baseUrl() + "/api/search?q=house&course=en", {}, false);
        const QJsonArray enWords = en.json.value("words").toArray();
        QVERIFY(!enWords.isEmpty());
        QCOMPARE(enWords[0].toObject().value("trans_pt").toString(), QStringLiteral("casa"));
        // A one-letter query gives an empty list; its status is not checked.
        QCOMPARE(exchange(m_service->baseUrl() + "/api/search?q=g&course=pt", {}, false)
                     .json.value("words").toArray().size(),
                 0);
        // An unknown course is refused with 400.
        QCOMPARE(exchange(m_service->baseUrl() + "/api/search?q=gato&course=de", {}, false).status, 400);
    }

    // A program of a pipeline killed between requests: the chain is replaced, the request is
    // answered, and so is the next one.
    void survivesAKilledApertiumProcess() {
        // A first request before the kill, so the translation pipelines already have running
        // programs to kill.
        QCOMPARE(translate({{"text", "A casa é grande."}, {"direction", "pt->en"}}).status, 200);
        int killed = 0;
        // Walks two levels down from the service, to its shells and then their programs, and kills
        // only the apertium-tagger processes.
        for (const pid_t shell : childProcesses(pid_t(m_service->processId())))
            for (const pid_t program : childProcesses(shell))
                if (processName(program) == u"apertium-tagger" && ::kill(program, SIGKILL) == 0) ++killed;
        QVERIFY(killed >= 2); // every pipeline has one
        // Both requests after the kill must succeed, not only the first.
        for (const QString& text : {QStringLiteral("A casa é grande."), QStringLiteral("O gato dorme.")}) {
            const Reply r = translate({{"text", text}, {"direction", "pt->en"}});
            QCOMPARE(r.status, 200);
            QVERIFY2(!r.json.value("translation").toString().isEmpty(), qPrintable(text));
        }
        // The other direction must also still work after the kill.
        const Reply back = translate({{"text", "The house is big."}, {"direction", "en->pt"}});
        QCOMPARE(back.status, 200);
        QVERIFY2(back.json.value("translation").toString().contains(QStringLiteral("casa")),
                 qPrintable(back.json.value("translation").toString()));
    }

    // No token: each address has a daily allowance, shared by the translator and the photo reader.
    void dailyAllowancePerAddress() {
        // A separate service with an allowance of one request, so the limit affects only this
        // slot. It is stopped when the object leaves scope.
        ServiceProcess limited({"--content", m_content.path(), "--packs", m_packs.path(), "--quota", "1"});
        QVERIFY2(limited.start(), qPrintable(limited.error()));
        const QString url = limited.baseUrl() + "/api/translate";
        QCOMPARE(exchange(url, json({{"text", "casa"}, {"direction", "pt->en"}})).status, 200);
        // The second request from the same address exceeds the allowance, so it gets 429 and the
        // error "quota".
        const Reply spent = exchange(url, json({{"text", "gato"}, {"direction", "pt->en"}}));
        QCOMPARE(spent.status, 429);
        QCOMPARE(spent.json.value("error").toString(), QStringLiteral("quota"));
    }
};

// QTEST_MAIN is used rather than the GUI-less form, because textPhoto draws with QFont and
// QPainter, which need a GUI application object.
QTEST_MAIN(ServiceTranslateTest)
#include "test_service_translate.moc"
