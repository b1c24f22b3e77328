// A coach turn on the real service with its engines warm: POST /api/coach with a learner's
// message, for every scene of content/coach walked from its start to its end with the authored
// examples (each scene played to "done" through HTTP, or the run fails), then again with one
// letter of each message's longest word slipped, which sends the corrections to hunspell's
// suggestions. Portuguese and English scenes are timed apart, in each gloss language (English or
// Portuguese by machine translation, Russian word by word from the dictionary), and the recap too.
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
    std::printf("%-60s n=%zu  p50 %.1f ms  p95 %.1f ms  max %.1f ms\n", qPrintable(what), ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

// A scene's shortest way from its start to a done turn, one authored example per step.
struct Walk {
    QString course, key;
    QList<QStringList> steps; // the examples of the intent taken at each step
};

Walk walkOf(const QJsonObject& scene) {
    Walk walk{scene.value("course").toString(), scene.value("key").toString(), {}};
    const QJsonObject turns = scene.value("turns").toObject();
    QHash<QString, int> toEnd;
    for (auto it = turns.begin(); it != turns.end(); ++it)
        if (it.value().toObject().value("done").toBool()) toEnd.insert(it.key(), 0);
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = turns.begin(); it != turns.end(); ++it)
            for (const QJsonValue& e : it.value().toObject().value("expect").toArray()) {
                const QString next = e.toObject().value("next").toString();
                if (toEnd.contains(next) && toEnd.value(it.key(), 1000) > toEnd[next] + 1)
                    toEnd[it.key()] = toEnd[next] + 1, grew = true;
            }
    }
    QString at = scene.value("start").toString();
    while (toEnd.value(at, 0) > 0) {
        QJsonObject best;
        for (const QJsonValue& e : turns.value(at).toObject().value("expect").toArray())
            if (best.isEmpty() || toEnd.value(e.toObject().value("next").toString(), 1000) <
                                      toEnd.value(best.value("next").toString(), 1000))
                best = e.toObject();
        QStringList examples;
        for (const QJsonValue& v : best.value("examples").toArray())
            examples.append(v.toString());
        walk.steps.append(examples);
        at = best.value("next").toString();
    }
    return walk;
}

// Two neighbouring letters of the longest word swapped: a slip the corrections must look into.
QString slipped(const QString& message) {
    QString longest;
    for (const QString& w : message.split(QRegularExpression(QStringLiteral("[^\\p{L}]+"))))
        if (w.size() > longest.size()) longest = w;
    if (longest.size() < 4) return message;
    QString wrong = longest;
    std::swap(wrong[wrong.size() / 2], wrong[wrong.size() / 2 - 1]);
    return QString(message).replace(longest, wrong);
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
         {"rounds", "times every scene is walked with each kind of message", "n", "3"}});
    args.process(app);

    QList<Walk> walks;
    for (const char* course : {"pt", "en"}) {
        const QDir dir(args.value("content") + "/coach/" + course);
        for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) walks.append(walkOf(QJsonDocument::fromJson(f.readAll()).object()));
        }
    }
    if (walks.isEmpty()) {
        std::fprintf(stderr, "no scenes under %s/coach\n", qPrintable(args.value("content")));
        return 1;
    }

    QTemporaryDir data;
    QStringList serviceArgs{"serve",    "--listen",           "127.0.0.1:0", "--data", data.path(), "--content",
                            args.value("content"), "--packs", args.value("packs"), "--warm", "--quota", "1000000"};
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
    std::printf("service on %s (%s); %lld scenes\n", qPrintable(base),
                args.isSet("db") ? "the given database" : "SQLite", static_cast<long long>(walks.size()));

    Client client(base);
    client.token = client.post("/api/device", {{"courses", "pt,en"}}).json.value("token").toString().toUtf8();
    if (client.token.isEmpty()) {
        std::fprintf(stderr, "no device token\n");
        return 1;
    }

    std::map<QString, std::vector<double>> messages; // by course, slip and gloss language
    std::vector<double> starts, stops;
    int failures = 0, unfinished = 0;
    const int rounds = std::max(1, args.value("rounds").toInt());
    // Round 0 is the warm-up: the first turns wait for the engines and fill the caches.
    for (int round = 0; round <= rounds; ++round)
        for (const bool russian : {false, true})
            for (const bool slip : {false, true})
                for (const Walk& walk : walks) {
                    const QString ui = russian ? "ru" : walk.course == "pt" ? "en" : "pt";
                    const QJsonObject scene{{"course", walk.course}, {"scenario", walk.key}, {"level", "normal"},
                                            {"ui", ui}};
                    QJsonObject start = scene;
                    start.insert("start", true);
                    const Reply opened = client.post("/api/coach", start);
                    failures += opened.status != 200;
                    if (round > 0) starts.push_back(opened.ms);
                    bool done = false;
                    for (const QStringList& examples : walk.steps) {
                        const QString said = examples.value(round % examples.size());
                        QJsonObject message = scene;
                        message.insert("message", slip ? slipped(said) : said);
                        const Reply r = client.post("/api/coach", message);
                        failures += r.status != 200;
                        done = r.json.value("done").toBool();
                        if (round == 0) continue;
                        messages[(walk.course == "pt" ? QStringLiteral("Portuguese") : QStringLiteral("English")) +
                                 ", glosses in " + ui + (slip ? ", a slip" : "")]
                            .push_back(r.ms);
                    }
                    // The authored examples must carry every scene to its end; a slip may not.
                    if (!done && !slip) {
                        ++unfinished;
                        std::fprintf(stderr, "%s did not end\n", qPrintable(walk.key));
                    }
                    const Reply recap = client.post("/api/coach", {{"stop", true}, {"ui", ui}});
                    failures += recap.status != 200;
                    if (round > 0) stops.push_back(recap.ms);
                }

    std::printf("%d answers other than 200; %d walks with the authored examples that did not end\n", failures,
                unfinished);
    report("POST /api/coach start", starts);
    std::vector<double> all;
    for (const auto& [what, ms] : messages) {
        report("POST /api/coach message, " + what, ms);
        all.insert(all.end(), ms.begin(), ms.end());
    }
    report("POST /api/coach message, all", all);
    report("POST /api/coach stop, with the recap", stops);
    service.terminate();
    service.waitForFinished(10000);
    return failures == 0 && unfinished == 0 ? 0 : 1;
}
