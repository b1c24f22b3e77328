// A coach turn on the real service with its engines warm: POST /api/coach with a learner's
// message, for every scene of content/coach walked from its start to its end with the authored
// examples (each scene played to "done" through HTTP, or the run fails), then again with one
// letter of each message's longest word slipped, which sends the corrections to hunspell's
// suggestions. Portuguese and English scenes are timed apart, in each gloss language (English or
// Portuguese by machine translation, Russian word by word from the dictionary), and the recap too.
// The service is started with the built packs and a fresh data directory, on SQLite unless --db
// names another database (the PostgreSQL cluster of tests/support/with-postgres.sh, say).
// Usage: bench_coach [--service BIN] [--packs DIR] [--content DIR] [--db SPEC] [--rounds N]

#include "support/service_bench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using bench::Client;
using bench::Reply;

void report(const QString& what, const std::vector<double>& ms) { bench::report(what, ms, 1, 60); }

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

    const bench::ServiceProcess service(args.value("service"), args.value("content"), args.value("packs"),
                                        args.value("db"), {"--warm", "--quota", "1000000"});
    const QString& base = service.base();
    if (base.isEmpty()) return 1;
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
    return failures == 0 && unfinished == 0 ? 0 : 1;
}
