// The coach on the real service with its engines warm: every authored scene played from its start
// to its end through POST /api/coach (the first example of the first intent at each turn, and one
// message that fits nothing), in each gloss language, then its recap. A learner turn is the
// corrections, the gloss of the message, the match and the turn stored in the database.
// The service is started with the built packs and a fresh data directory, on SQLite unless --db
// names another database (the PostgreSQL cluster of tests/support/with-postgres.sh, say).
// Usage: bench_coach [--service BIN] [--packs DIR] [--content DIR] [--db SPEC] [--rounds N]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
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
#include <map>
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

void report(const QString& what, const std::vector<double>& ms) {
    if (ms.empty()) return;
    std::printf("%-44s n=%zu  p50 %.1f ms  p95 %.1f ms  max %.1f ms\n", qPrintable(what), ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

QList<QJsonObject> scenes(const QString& contentDir, const QString& course) {
    QList<QJsonObject> out;
    const QDir dir(contentDir + "/coach/" + course);
    for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out.append(QJsonDocument::fromJson(f.readAll()).object());
    }
    return out;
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
         {"rounds", "times every scene is played in each gloss language", "n", "3"}});
    args.process(app);

    QTemporaryDir data;
    QStringList serviceArgs{"serve", "--listen", "127.0.0.1:0", "--data", data.path(), "--content",
                            args.value("content"), "--packs", args.value("packs"), "--warm", "--quota", "1000000"};
    if (args.isSet("db")) serviceArgs << "--db" << args.value("db");
    QProcess service;
    service.setProgram(args.value("service"));
    service.setArguments(serviceArgs);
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
    std::printf("service on %s (%s)\n", qPrintable(base), args.isSet("db") ? "the given database" : "SQLite");

    Client client(base);
    client.token = client.post("/api/device", {{"courses", "pt,en"}}).json.value("token").toString().toUtf8();
    const int rounds = std::max(1, args.value("rounds").toInt());
    // The gloss languages of each course: machine translation for one, the dictionary for Russian.
    const std::map<QString, QStringList> uis{{"pt", {"en", "ru"}}, {"en", {"pt", "ru"}}};
    std::map<QString, std::vector<double>> turns;
    std::vector<double> starts, stops;
    int failures = 0, unfinished = 0;
    bool warmed = false;
    for (const auto& [course, languages] : uis) {
        const QList<QJsonObject> list = scenes(args.value("content"), course);
        for (int round = 0; round <= rounds; ++round) {
            for (const QString& ui : languages) {
                for (const QJsonObject& scene : list) {
                    const QString key = scene["key"].toString();
                    const QJsonObject sceneTurns = scene["turns"].toObject();
                    QJsonObject body{{"course", course}, {"scenario", key}, {"level", "normal"}, {"ui", ui}};
                    QJsonObject open = body;
                    open.insert("start", true);
                    const Reply opened = client.post("/api/coach", open);
                    QString at = scene["start"].toString();
                    // The first round waits for the warm-up and fills the caches; it is not timed.
                    const bool timed = round > 0 && warmed;
                    if (timed) starts.push_back(opened.ms);
                    failures += opened.status != 200;
                    bool repaired = false, done = false;
                    for (int step = 0; step < 12 && !done; ++step) {
                        const QJsonObject expect = sceneTurns[at].toObject()["expect"].toArray().at(0).toObject();
                        body.insert("message", repaired ? expect["examples"].toArray().at(0).toString()
                                                        : QStringLiteral("Hmm…"));
                        const Reply said = client.post("/api/coach", body);
                        failures += said.status != 200;
                        done = said.json["done"].toBool();
                        if (timed) turns[course + " course, " + ui + " interface"].push_back(said.ms);
                        if (repaired) at = expect["next"].toString();
                        repaired = true;
                    }
                    unfinished += !done;
                    const Reply recap = client.post("/api/coach", {{"stop", true}, {"ui", ui}});
                    failures += recap.status != 200;
                    if (timed) stops.push_back(recap.ms);
                }
            }
            warmed = true;
        }
    }
    for (const auto& [what, ms] : turns) report("learner turn, " + what, ms);
    report("start of a scene", starts);
    report("stop with its recap", stops);
    std::printf("failed requests: %d; scenes not played to their end: %d\n", failures, unfinished);
    service.terminate();
    service.waitForFinished(10000);
    return failures == 0 ? 0 : 1;
}
