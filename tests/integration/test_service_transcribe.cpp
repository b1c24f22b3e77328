// /api/transcribe on the real service: recorded English sentences, encoded as the program records
// its takes and sent by the program's own client, come back as their words; Portuguese, bad
// forms, files that are not audio, oversized bodies and takes and spent allowances are refused
// with their statuses, the learner-facing ones in the request's language.

#include "data/api/api.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "support/await.h"
#include "support/service_call.h"
#include "support/service_process.h"
#include "support/speech_take.h"
#include "support/temp_store.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

// Starts a warmed service and checks speech transcription end to end. Real recordings, encoded as
// takes, go through the program's Api client and must come back with most of their words, while
// hand-built multipart bodies probe the refusals. formBody and takeForm assemble the form, with
// kBoundary as the separator shared by the body and its Content-Type. postForm sends the form raw,
// with an optional Accept-Language and device token, and wordRecall scores what was heard. Takes
// are encoded once in initTestCase and reused by later tests.
const QByteArray kBoundary = "b0undary-7f3a";

struct FormPart {
    QByteArray name;
    QByteArray fileName; // empty: a plain field
    QByteArray bytes;
};

// Each part opens with the boundary line and a Content-Disposition; file parts also get a filename
// and an octet-stream type. The body ends with the boundary followed by two dashes.
QByteArray formBody(const QList<FormPart>& parts) {
    QByteArray body;
    for (const FormPart& p : parts) {
        body += "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
        if (!p.fileName.isEmpty())
            body += "; filename=\"" + p.fileName + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + p.bytes + "\r\n";
    }
    return body + "--" + kBoundary + "--\r\n";
}

QByteArray takeForm(const QByteArray& language, const QByteArray& audio) {
    // The language field comes before the audio part, which carries the take's file name.
    return formBody({{"language", {}, language}, {"audio", "coach_take.m4a", audio}});
}

// Bypasses the Api client so tests can send any content type, header or broken body; a fresh
// network manager for each call keeps requests apart.
ServiceReply postForm(const QString& base, const QByteArray& body, const QByteArray& acceptLanguage = {},
                      const QByteArray& token = {},
                      const QByteArray& contentType = "multipart/form-data; boundary=" + kBoundary) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(base + "/api/transcribe"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!acceptLanguage.isEmpty()) request.setRawHeader("Accept-Language", acceptLanguage);
    if (!token.isEmpty()) request.setRawHeader("x-device-token", token);
    QNetworkReply* reply = nam.post(request, body);
    // Waits up to 45 s, since recognition can be slow. A reply that never finishes yields status
    // 0, because the missing attribute converts to 0.
    if (!reply->isFinished()) QSignalSpy(reply, &QNetworkReply::finished).wait(45000);
    ServiceReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     QJsonDocument::fromJson(reply->readAll()).object()};
    reply->deleteLater();
    return out;
}

// The share of the reference's words the recogniser heard, each counted as often as it is said.
double wordRecall(const QString& reference, const QString& heard) {
    // The heard text is lowercased and split on anything other than letters and apostrophes; the
    // reference is split on spaces as it stands.
    QStringList left = heard.toLower().split(QRegularExpression("[^a-z']+"), Qt::SkipEmptyParts);
    const QStringList words = reference.split(u' ', Qt::SkipEmptyParts);
    int found = 0;
    // removeOne consumes each match, so a word said twice must be heard twice: the reference "the
    // cat the" against the heard "The cat." finds the and cat, then misses the second the, giving
    // 2/3.
    for (const QString& w : words)
        if (left.removeOne(w)) ++found;
    // An empty reference scores 0 rather than dividing by zero.
    return words.isEmpty() ? 0 : double(found) / double(words.size());
}

} // namespace

class ServiceTranscribeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    // Samples and their encoded takes share the same index.
    QList<SpeechSample> m_samples;
    QList<QByteArray> m_takes;

  private slots:
    void initTestCase() {
        m_samples = englishSpeechSamples();
        QVERIFY2(m_samples.size() >= 5, "pocketsphinx-testdata's recordings are missing (scripts/setup)");
        for (const SpeechSample& s : m_samples) {
            QString error;
            m_takes.append(encodeTakeFromFile(s.wavPath, &error));
            QVERIFY2(!m_takes.last().isEmpty(), qPrintable(error));
        }
        m_service = std::make_unique<ServiceProcess>(QStringList{"--warm"});
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
    }

    // Through the program's client, with a linked device as the Coach page sends it.
    void recognisesEnglishTakes() {
        // A device linked for en; the Api client reads its token from the temporary token store.
        const QByteArray token =
            callService(m_service->baseUrl(), "POST", "/api/device", {}, "{\"courses\":\"en\"}")
                .json.value("token")
                .toString()
                .toUtf8();
        QVERIFY(!token.isEmpty());
        Notifiers notifiers;
        L10n l10n{notifiers};
        TempStore store;
        runTask(store.tokens->setDeviceToken(QString::fromUtf8(token)));
        Api api(ApiConfig{.baseUrl = m_service->baseUrl(), .l10n = &l10n}, *store.tokens);
        QTemporaryDir dir;
        double recallSum = 0;
        for (qsizetype i = 0; i < m_samples.size(); ++i) {
            QFile take(dir.filePath("coach_take.m4a"));
            QVERIFY(take.open(QIODevice::WriteOnly));
            take.write(m_takes[i]);
            take.close();
            // Every sample in turn is written to the same file name and sent through the client's
            // transcribe call.
            const auto heard = runTask(api.transcribe(take.fileName(), "en"), 45000);
            if (const auto failure = heard.errorAs<ApiException>()) QFAIL(qPrintable(failure->message));
            QVERIFY(heard.ok());
            const QString text = *heard.value;
            const double recall = wordRecall(m_samples[i].words, text);
            qInfo().noquote() << QString::number(recall, 'f', 2) << "said:" << m_samples[i].words
                              << "| heard:" << text;
            // Each take must reach half of its words, and the mean across all takes at least 0.7;
            // the text must also start with a capital letter.
            QVERIFY2(recall >= 0.5, qPrintable(text));
            QVERIFY(text.front().isUpper());
            recallSum += recall;
        }
        QVERIFY(recallSum / double(m_samples.size()) >= 0.7);
    }

    void portugueseIsRefusedInTheRequestsLanguage_data() {
        QTest::addColumn<QByteArray>("acceptLanguage");
        QTest::addColumn<QString>("words");
        // The message language follows the Accept-Language weights. With no header, or no
        // supported language, English is used; en;q=0.2 loses to ru, whose weight defaults to 1.
        QTest::newRow("none") << QByteArray() << "no Portuguese speech recogniser";
        QTest::newRow("Portuguese first")
            << QByteArray("pt-PT,pt;q=0.9,en;q=0.8") << "reconhecimento de voz para português";
        QTest::newRow("Russian weighs more") << QByteArray("en;q=0.2, ru") << "португальской речи";
        QTest::newRow("none of ours") << QByteArray("de-DE,*;q=0.5") << "no Portuguese speech recogniser";
    }

    void portugueseIsRefusedInTheRequestsLanguage() {
        QFETCH(QByteArray, acceptLanguage);
        QFETCH(QString, words);
        const ServiceReply reply =
            postForm(m_service->baseUrl(), takeForm("pt", m_takes.first()), acceptLanguage);
        QCOMPARE(reply.status, 422);
        const QString error = reply.json.value("error").toString();
        QVERIFY2(error.contains(words), qPrintable(error));
        QVERIFY(error.endsWith(u'.'));
    }

    void refusesWhatIsNoTake_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        const QByteArray form = "multipart/form-data; boundary=" + kBoundary;
        const QByteArray take = m_takes.first();
        QTest::newRow("a text file") << takeForm("en", "this is not a recording, only words\n") << form
                                     << 400;
        QTest::newRow("noise bytes") << takeForm("en", QByteArray(20000, '\x5a')) << form << 400;
        QTest::newRow("the take cut short") << takeForm("en", take.first(take.size() / 3)) << form << 400;
        QTest::newRow("an empty file") << takeForm("en", {}) << form << 400;
        QTest::newRow("no audio part") << formBody({{"language", {}, "en"}}) << form << 400;
        QTest::newRow("no language") << formBody({{"audio", "coach_take.m4a", take}}) << form << 400;
        QTest::newRow("another language") << takeForm("fr", take) << form << 400;
        QTest::newRow("two audio parts")
            << formBody({{"language", {}, "en"}, {"audio", "a.m4a", take}, {"audio", "b.m4a", take}}) << form
            << 400;
        QTest::newRow("a JSON body") << QByteArray("{\"language\":\"en\"}") << QByteArray("application/json")
                                     << 400;
        // chopped(30) drops the closing boundary and the tail of the audio part.
        QTest::newRow("a form cut off") << takeForm("en", take).chopped(30) << form << 400;
        // 8 MiB of zeros plus the form's own bytes exceed the body limit, which answers 413 rather
        // than 400.
        QTest::newRow("over 8 MB") << takeForm("en", QByteArray(8 * 1024 * 1024, '\0')) << form << 413;
    }

    void refusesWhatIsNoTake() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        const ServiceReply reply = postForm(m_service->baseUrl(), body, {}, {}, contentType);
        // The error text goes into the failure message, so a failing row shows why it failed.
        QVERIFY2(reply.status == status,
                 qPrintable(QString::number(reply.status) + ' ' + reply.json.value("error").toString()));
        QVERIFY(!reply.json.value("error").toString().isEmpty());
    }

    // The decoded length is bounded: a minute and more of (cheaply compressed) sound is refused.
    void refusesATakeOverAMinute() {
        QString error;
        // 62 s of silence: 2,670 buffers of 1,024 samples at 44.1 kHz.
        const QByteArray longTake = encodeTake("audiotestsrc wave=silence num-buffers=2670", &error);
        QVERIFY2(!longTake.isEmpty(), qPrintable(error));
        // Accept-Language ru makes the refusal Russian, which is what the word check looks for.
        const ServiceReply reply = postForm(m_service->baseUrl(), takeForm("en", longTake), "ru");
        QCOMPARE(reply.status, 413);
        QVERIFY(reply.json.value("error").toString().contains("минуты"));
    }

    void silenceIsAnEmptyText() {
        QString error;
        const QByteArray quiet = encodeTake("audiotestsrc wave=silence num-buffers=130", &error); // 3 s
        QVERIFY2(!quiet.isEmpty(), qPrintable(error));
        const ServiceReply reply = postForm(m_service->baseUrl(), takeForm("en", quiet));
        QCOMPARE(reply.status, 200);
        // Silence is a success with empty text, not a refusal.
        QCOMPARE(reply.json.value("text"), QJsonValue(""));
    }

    // Counted per device when a token comes, else per address; the refusal is a sentence.
    void allowanceIsCountedPerDeviceOrAddress() {
        // A separate service with an allowance of one, so the shared service's count stays
        // untouched.
        ServiceProcess service({"--quota", "1"});
        QVERIFY2(service.start(), qPrintable(service.error()));
        const QByteArray notAudio = takeForm("en", "not a recording");
        QCOMPARE(postForm(service.baseUrl(), notAudio).status, 400); // counted: the work was started
        // The second request from the same address is refused, in Portuguese because of pt-PT.
        const ServiceReply spent = postForm(service.baseUrl(), notAudio, "pt-PT");
        QCOMPARE(spent.status, 429);
        QVERIFY2(spent.json.value("error").toString().contains("respostas por voz de hoje"),
                 qPrintable(spent.json.value("error").toString()));
        // Portuguese is refused before anything is counted.
        QCOMPARE(postForm(service.baseUrl(), takeForm("pt", "x")).status, 422);

        const QByteArray token =
            callService(service.baseUrl(), "POST", "/api/device", {}, "{\"courses\":\"en\"}")
                .json.value("token")
                .toString()
                .toUtf8();
        QVERIFY(!token.isEmpty());
        // A linked device has a count of its own, which is fresh even though the address's
        // allowance is spent.
        QCOMPARE(postForm(service.baseUrl(), notAudio, {}, token).status, 400);
        const ServiceReply deviceSpent = postForm(service.baseUrl(), notAudio, {}, token);
        QCOMPARE(deviceSpent.status, 429);
        // With no Accept-Language header the refusal is in English.
        QVERIFY(deviceSpent.json.value("error").toString().contains("today's voice answers"));
        // An unknown token is refused as unauthorised rather than falling back to the address
        // count.
        QCOMPARE(postForm(service.baseUrl(), notAudio, {}, "no-such-token").status, 401);
    }
};

QTEST_GUILESS_MAIN(ServiceTranscribeTest)
#include "test_service_transcribe.moc"
