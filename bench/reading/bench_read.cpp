// The reader's analysis on the real service with its analyser warm: POST /api/read of a text of
// about 4,000 characters (bench/reading/text_pt.txt), for a linked learner with some of its words
// in study (statuses read from the database) and without a token.
// The service is started with the built packs and a fresh data directory, on SQLite unless --db
// names another database (the PostgreSQL cluster of tests/support/with-postgres.sh, say).
// Usage: bench_read [--service BIN] [--packs DIR] [--content DIR] [--db SPEC] [--text FILE] [--runs N]

#include "support/service_bench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <cstdio>
#include <utility>

using bench::Client;
using bench::Reply;
using bench::report;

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

    const bench::ServiceProcess service(args.value("service"), args.value("content"), args.value("packs"),
                                        args.value("db"), {"--warm", "--quota", "100000"});
    const QString& base = service.base();
    if (base.isEmpty()) return 1;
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
    return failures == 0 ? 0 : 1;
}
