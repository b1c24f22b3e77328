// The reader's analysis on the real service with its analyser warm: POST /api/read of a text of
// about 4,000 characters (bench/reading/text_pt.txt), for a linked learner with some of its words
// in study (statuses read from the database) and without a token.
// The service is started with the built packs and a fresh data directory, on SQLite unless --db
// names another database (the PostgreSQL cluster of tests/support/with-postgres.sh, say).
// Usage: bench_read [--service BIN] [--packs DIR] [--content DIR] [--db SPEC] [--text FILE] [--runs N]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Reply {
    int status = 0;
    QJsonObject json;
    double ms = 0;
};

class Client {
  public:
    explicit Client(QString base) : m_base(std::move(base)) {}

    Reply post(const QString& path, const QJsonObject& body) {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty()) request.setRawHeader("x-device-token", token);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = m_nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  QJsonDocument::fromJson(reply->readAll()).object(), double(timer.nsecsElapsed()) / 1e6};
        reply->deleteLater();
        return out;
    }

    QByteArray token;

  private:
    QString m_base;
    QNetworkAccessManager m_nam;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-40s n=%zu  p50 %.1f ms  p95 %.1f ms  max %.1f ms\n", what, ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions(
        {{"service", "lingrove-service binary", "file", LINGROVE_SERVICE},
         {"packs", "built packs", "dir", LINGROVE_BUILT_PACKS},
         {"content", "authored content", "dir", LINGROVE_CONTENT},
         {"db", "database (sqlite:PATH or postgresql://…); SQLite in a temporary directory if none", "spec"},
         {"text", "the text to read", "file", LINGROVE_READ_TEXT},
         {"runs", "timed requests of each kind", "n", "40"}});
    args.process(app);

    QFile textFile(args.value("text"));
    if (!textFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read\n", qPrintable(args.value("text")));
        return 1;
    }
    const QString text = QString::fromUtf8(textFile.readAll()).trimmed();

    QTemporaryDir data;
    QStringList serviceArgs{"serve",
                            "--listen",
                            "127.0.0.1:0",
                            "--data",
                            data.path(),
                            "--content",
                            args.value("content"),
                            "--packs",
                            args.value("packs"),
                            "--warm",
                            "--quota",
                            "100000"};
    if (args.isSet("db")) serviceArgs << "--db" << args.value("db");
    QProcess service;
    service.setProgram(args.value("service"));
    service.setArguments(serviceArgs);
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start();
    QString base;
    static const QRegularExpression listening(QStringLiteral("listening on (https?://\\S+)"));
    QElapsedTimer started;
    started.start();
    QByteArray output;
    while (base.isEmpty() && started.elapsed() < 120000 && service.state() != QProcess::NotRunning) {
        service.waitForReadyRead(200);
        output += service.readAllStandardOutput() + service.readAllStandardError();
        if (const auto m = listening.match(QString::fromUtf8(output)); m.hasMatch()) base = m.captured(1);
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "the service did not start:\n%s\n", output.constData());
        return 1;
    }
    std::printf("service on %s (%s); text of %lld characters\n", qPrintable(base),
                args.isSet("db") ? "the given database" : "SQLite",
                static_cast<long long>(text.toUcs4().size()));

    Client client(base);
    const QJsonObject body{{"text", text}, {"ui", "en"}};
    // The first answers wait for the warm-up and fill the caches the way a running service has them.
    Reply first;
    for (int i = 0; i < 3; ++i)
        first = client.post("/api/read", body);
    if (first.status != 200) {
        std::fprintf(stderr, "POST /api/read answered %d\n", first.status);
        return 1;
    }
    const QJsonArray words = first.json.value("words").toArray();

    // A learner with every third word of the text among its own cards.
    client.token = client.post("/api/device", {{"courses", "pt"}}).json.value("token").toString().toUtf8();
    for (qsizetype i = 0; i < words.size(); i += 3) {
        const QJsonObject w = words.at(i).toObject();
        if (!w.value("gloss").toString().isEmpty())
            client.post("/api/mine",
                        {{"term", w.value("lemma")}, {"trans", w.value("gloss").toString().left(200)}});
    }
    const int runs = std::max(1, args.value("runs").toInt());
    std::vector<double> linked, anonymous;
    int failures = 0;
    QJsonObject counts;
    for (int i = 0; i < runs; ++i) {
        const Reply r = client.post("/api/read", body);
        failures += r.status != 200;
        counts = r.json.value("counts").toObject();
        linked.push_back(r.ms);
    }
    const QByteArray token = std::exchange(client.token, {});
    for (int i = 0; i < runs; ++i) {
        const Reply r = client.post("/api/read", body);
        failures += r.status != 200;
        anonymous.push_back(r.ms);
    }
    std::printf(
        "%lld words to learn; distinct lemmas for the learner: %d new, %d in deck, %d known; %d answers "
        "other than 200\n",
        static_cast<long long>(words.size()), counts.value("new").toInt(), counts.value("in_deck").toInt(),
        counts.value("known").toInt(), failures);
    report("POST /api/read, linked (statuses)", linked);
    report("POST /api/read, no token", anonymous);
    service.terminate();
    service.waitForFinished(10000);
    return failures == 0 ? 0 : 1;
}
