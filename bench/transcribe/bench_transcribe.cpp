// Transcription of a recorded English answer of about five seconds (the 5.3-second sentence of
// pocketsphinx's test data, encoded as the program records: AAC-LC in MPEG-4, 44.1 kHz, stereo,
// 64 kbit/s):
//  - in process: decoding to 16 kHz mono, recognition, both (wall time and the CPU time they use);
//  - through HTTP: POST /api/transcribe to the real service started with --warm.
// The machine is shared; CPU time tells what the work costs when wall time is stretched by others.
// Usage: bench_transcribe [--service BIN] [--sample WAV] [--runs N]

#include "speech/audio_decoder.h"
#include "speech/speech_recogniser.h"
#include "support/speech_take.h"
#include "support/service_bench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void report(const char* what, const std::vector<double>& ms) { bench::report(what, ms, 1, 44); }

struct Posted {
    int status = 0;
    QString text;
    double ms = 0;
};

Posted postTake(QNetworkAccessManager& nam, const QString& base, const QByteArray& take) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart language;
    language.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"language\"");
    language.setBody("en");
    form->append(language);
    QHttpPart audio;
    audio.setHeader(QNetworkRequest::ContentDispositionHeader,
                    "form-data; name=\"audio\"; filename=\"coach_take.m4a\"");
    audio.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    audio.setBody(take);
    form->append(audio);
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = nam.post(QNetworkRequest(QUrl(base + "/api/transcribe")), form);
    form->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Posted out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
               QJsonDocument::fromJson(reply->readAll()).object().value("text").toString(),
               double(timer.nsecsElapsed()) / 1e6};
    reply->deleteLater();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({{"service", "lingrove-service binary", "file", LINGROVE_SERVICE},
                     {"sample", "the English recording", "file", LINGROVE_SPEECH_SAMPLE},
                     {"runs", "timed transcriptions of each kind", "n", "10"}});
    args.process(app);
    const int runs = std::max(1, args.value("runs").toInt());

    QString error;
    const QByteArray take = lg::test::encodeTakeFromFile(args.value("sample"), &error);
    if (take.isEmpty()) {
        std::fprintf(stderr, "cannot encode %s: %s\n", qPrintable(args.value("sample")), qPrintable(error));
        return 1;
    }
    const auto first = lg::service::decodeSpeech(take, std::chrono::seconds(60));
    if (first.failure != lg::service::DecodedSpeech::Failure::None) {
        std::fprintf(stderr, "the take does not decode: %s\n", qPrintable(first.detail));
        return 1;
    }
    std::printf("take of %.2f s, %lld bytes\n", double(first.samples.size()) / lg::service::kSpeechRate,
                static_cast<long long>(take.size()));

    QElapsedTimer load;
    load.start();
    const auto recogniser = lg::service::makeEnglishRecogniser(&error);
    if (!recogniser) {
        std::fprintf(stderr, "no recogniser: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("model loaded in %lld ms\n", static_cast<long long>(load.elapsed()));

    std::vector<double> decodeMs, recogniseMs, totalMs, totalCpuMs;
    QString heard;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuMs();
        const auto decoded = lg::service::decodeSpeech(take, std::chrono::seconds(60));
        decodeMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        const qint64 mid = timer.nsecsElapsed();
        heard = recogniser->recognise(decoded.samples);
        recogniseMs.push_back(double(timer.nsecsElapsed() - mid) / 1e6);
        totalMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        totalCpuMs.push_back(cpuMs() - cpu);
    }
    std::printf("heard: %s\n", qPrintable(heard));
    report("decode (GStreamer), wall", decodeMs);
    report("recognise (pocketsphinx), wall", recogniseMs);
    report("decode + recognise, wall", totalMs);
    report("decode + recognise, CPU of this process", totalCpuMs);

    const bench::ServiceProcess service(args.value("service"), {}, {}, {}, {"--warm", "--quota", "100000"});
    const QString& base = service.base();
    if (base.isEmpty()) return 1;
    QNetworkAccessManager nam;
    int failures = postTake(nam, base, take).status != 200; // waits for the warm-up
    std::vector<double> httpMs;
    for (int i = 0; i < runs; ++i) {
        const Posted p = postTake(nam, base, take);
        failures += p.status != 200;
        httpMs.push_back(p.ms);
    }
    report("POST /api/transcribe, wall", httpMs);
    std::printf("%d answers other than 200\n", failures);
    return failures == 0 ? 0 : 1;
}
