// The Progress page's numbers on the real service: GET /api/stats (totals, forecast, readiness,
// success by exercise, weakest cards, twelve weeks of study days in the learner's zone) and
// GET /api/units, for a learner with a few thousand answers over a few hundred cards.
// The service starts on a fresh data directory, on SQLite unless --db names another database (the
// PostgreSQL cluster of tests/support/with-postgres.sh, say).
// Usage: bench_stats [--service BIN] [--packs DIR] [--content DIR] [--db SPEC] [--answers N] [--rounds N]

#include "support/service_bench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOptions({{"service", "lingrove-service binary", "bin", QStringLiteral(LINGROVE_SERVICE)},
                    {"packs", "built packs", "dir", QStringLiteral(LINGROVE_BUILT_PACKS)},
                    {"content", "content directory", "dir", QStringLiteral(LINGROVE_CONTENT)},
                    {"db", "database (default: SQLite in a temporary directory)", "spec"},
                    {"answers", "answers given before timing", "n", "3000"},
                    {"rounds", "timed requests of each kind", "n", "60"}});
    cli.process(app);

    bench::ServiceProcess service(cli.value("service"), cli.value("content"), cli.value("packs"), cli.value("db"));
    if (service.base().isEmpty()) return 1;
    bench::Client c(service.base());
    const bench::Reply device = c.post("/api/device", {{"courses", "pt,en"}});
    c.token = device.json.value("token").toString().toUtf8();
    if (c.token.isEmpty()) {
        std::fprintf(stderr, "no device: %d\n", device.status);
        return 1;
    }
    const QJsonArray deck =
        c.get("/api/deck", QUrlQuery{{"course", "pt"}, {"limit", "2000"}}).json.value("cards").toArray();
    if (deck.size() < 400) {
        std::fprintf(stderr, "the deck has %lld cards\n", qlonglong(deck.size()));
        return 1;
    }
    // 400 cards, answered in turn with a mix of grades and exercises, as a learner of some months would.
    const int answers = cli.value("answers").toInt();
    static const char* const exercises[] = {"app_term_trans", "app_trans_term", "app_listen", "app_talk"};
    std::vector<double> answerMs;
    for (int i = 0; i < answers; ++i) {
        const QString id = deck[i % 400].toObject().value("id").toString();
        const QJsonObject body{{"card_id", id}, {"grade", 1 + (i * 7) % 4}, {"exercise", exercises[i % 4]}};
        const bench::Reply r = c.post("/api/answer", body);
        if (r.status != 200) {
            std::fprintf(stderr, "answer %d: status %d\n", i, r.status);
            return 1;
        }
        answerMs.push_back(r.ms);
    }
    std::printf("%s, %d answers over 400 cards\n", cli.isSet("db") ? "given database" : "SQLite", answers);
    bench::report("POST /api/answer (while filling)", answerMs);

    std::vector<double> statsMs, unitsMs;
    const int rounds = cli.value("rounds").toInt();
    for (int i = 0; i < rounds; ++i) {
        const bench::Reply s = c.get("/api/stats", QUrlQuery{{"tz", "Europe/Lisbon"}});
        const bench::Reply u = c.get("/api/units", QUrlQuery{{"course", "pt"}});
        if (s.status != 200 || u.status != 200 || s.json.value("days").toArray().size() != 84) {
            std::fprintf(stderr, "stats %d, units %d\n", s.status, u.status);
            return 1;
        }
        statsMs.push_back(s.ms);
        unitsMs.push_back(u.ms);
    }
    bench::report("GET /api/stats?tz=Europe/Lisbon", statsMs);
    bench::report("GET /api/units?course=pt", unitsMs);
    return 0;
}
