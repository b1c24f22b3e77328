// The dictionary endpoints of the real service, measured over loopback HTTP:
//   0. GET /api/conjugate ?v=, ?form= and ?list (the verb pages' calls);
//   1. p50 and p95 of GET /api/search and GET /api/lookup over a set of queries as people type
//      them (headwords, beginnings of words, verb forms, plurals, feminines, words without their
//      accents, misspellings, English words), after one warm-up pass;
//   2. the share of a held-out list of inflected forms ("form<TAB>headword<TAB>kind", "#"
//      comments) whose "from_form" (or, for a headword, the first hit) names the right headword,
//      with every miss listed.
// The service is started with the built packs and a fresh data directory, on SQLite unless --db
// names another database (the PostgreSQL cluster of tests/support/with-postgres.sh, say).
// Usage: bench_dictionary [--service BIN] [--packs DIR] [--content DIR] [--db SPEC] [--forms FILE]
//                         [--runs N]

#include "support/service_bench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <cstdio>
#include <map>

namespace {

using bench::Client;
using bench::Reply;

void report(const char* what, const std::vector<double>& ms) { bench::report(what, ms, 2); }

// Portuguese queries of the kinds the page sends, then English ones for the English course.
const QStringList kPtQueries{
    "casa",     "gato",      "obrigado", "trabalho", "cidade",  "comboio",   "saudade",  "amanhã",  "pequeno-almoço",
    "ca",       "gat",       "obri",     "traba",    "pequ",    "bacalh",    "falei",    "fui",     "comemos",
    "tinham",   "fizeste",   "gatos",    "cidades",  "papéis",  "canções",   "bonita",   "portuguesa", "professora",
    "bonitas",  "acucar",    "cafe",     "historia", "voce",    "optimo",    "falavamos", "cat",    "house",
    "sugar",    "xyzzyq",    "nós",      "LIVRO"};
// Verbs as the verb list opens them, and forms typed instead of an infinitive.
const QStringList kVerbs{"ser", "ter", "estar", "ir", "fazer", "poder", "dizer", "dar", "ver", "saber", "querer",
                         "ficar", "vir", "falar", "gostar", "pôr", "compor", "construir", "passear", "odiar",
                         "abrandar", "lembrar-se", "por", "conseguir", "desfazer"};
const QStringList kVerbForms{"falo", "fui", "vimos", "for", "falámos", "cheguei", "puseram", "fizéssemos", "dêmos",
                             "tinham", "constróis", "saímos", "pondo", "aberto", "lembro-me", "xyzzy", "vou",
                             "houvesse", "trouxe", "soubermos"};
const QStringList kEnQueries{"house", "cats", "went", "children", "deadline", "beautiful", "hous", "run"};

QUrlQuery searchQuery(const QString& q, const QString& course) {
    QUrlQuery query;
    query.addQueryItem("q", q);
    query.addQueryItem("course", course);
    return query;
}

QUrlQuery lookupQuery(const QString& q) {
    QUrlQuery query;
    query.addQueryItem("q", q);
    return query;
}

struct FormCase {
    QString form;
    QString headword;
    QString kind;
};

QList<FormCase> readForms(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": cannot be read";
        return {};
    }
    QList<FormCase> cases;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const QStringList cols = line.split(u'\t');
        if (cols.size() < 2) continue;
        cases.append({cols[0].trimmed(), cols[1].trimmed(), cols.value(2).trimmed()});
    }
    return cases;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({{"service", "lingrove-service binary", "file", LINGROVE_SERVICE},
                     {"packs", "built packs", "dir", LINGROVE_BUILT_PACKS},
                     {"content", "authored content", "dir", LINGROVE_CONTENT},
                     {"db", "database (sqlite:PATH or postgresql://…); SQLite in a temporary directory if none", "spec"},
                     {"forms", "held-out forms (form<TAB>headword<TAB>kind)", "file", LINGROVE_FORMS},
                     {"runs", "timed passes over the query set", "n", "5"}});
    args.process(app);

    const bench::ServiceProcess service(args.value("service"), args.value("content"), args.value("packs"),
                                        args.value("db"));
    const QString& base = service.base();
    if (base.isEmpty()) return 1;
    std::printf("service on %s (%s)\n", qPrintable(base), args.isSet("db") ? "the given database" : "SQLite");
    Client client(base);

    // The warm-up pass also waits for the analysers and packs, which the first search reads.
    for (const QString& q : kPtQueries) {
        client.get("/api/search", searchQuery(q, "pt"));
        client.get("/api/lookup", lookupQuery(q));
    }
    const int runs = std::max(1, args.value("runs").toInt());
    std::vector<double> search, searchEn, lookup;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        for (const QString& q : kPtQueries) {
            const Reply s = client.get("/api/search", searchQuery(q, "pt"));
            const Reply l = client.get("/api/lookup", lookupQuery(q));
            failures += (s.status != 200) + (l.status != 200);
            search.push_back(s.ms);
            lookup.push_back(l.ms);
        }
        for (const QString& q : kEnQueries) {
            const Reply s = client.get("/api/search", searchQuery(q, "en"));
            failures += s.status != 200;
            searchEn.push_back(s.ms);
        }
    }
    std::printf("%d queries x %d runs; %d answers other than 200\n", int(kPtQueries.size() + kEnQueries.size()), runs,
                failures);
    report("GET /api/search (pt course)", search);
    report("GET /api/search (en course)", searchEn);
    std::vector<double> allSearch = search;
    allSearch.insert(allSearch.end(), searchEn.begin(), searchEn.end());
    report("GET /api/search (both)", allSearch);
    report("GET /api/lookup", lookup);

    // Conjugation: the first call reads the dictionaries, so one of each kind warms it up.
    client.get("/api/conjugate", QUrlQuery("list"));
    std::vector<double> verbTimes, formTimes, listTimes;
    int conjFailures = 0;
    for (int run = 0; run < runs; ++run) {
        for (const QString& v : kVerbs) {
            const Reply r = client.get("/api/conjugate", QUrlQuery{{"v", v}});
            conjFailures += r.status != 200;
            verbTimes.push_back(r.ms);
        }
        for (const QString& f : kVerbForms) {
            const Reply r = client.get("/api/conjugate", QUrlQuery{{"form", f}});
            conjFailures += r.status != 200;
            formTimes.push_back(r.ms);
        }
        const Reply list = client.get("/api/conjugate", QUrlQuery("list"));
        conjFailures += list.status != 200 || list.json.value("verbs").toArray().size() < 10000;
        listTimes.push_back(list.ms);
    }
    std::printf("conjugation: %d verbs, %d forms x %d runs; %d failed answers\n", int(kVerbs.size()),
                int(kVerbForms.size()), runs, conjFailures);
    report("GET /api/conjugate?v=", verbTimes);
    report("GET /api/conjugate?form=", formTimes);
    report("GET /api/conjugate?list", listTimes);

    QString error;
    const QList<FormCase> cases = readForms(args.value("forms"), &error);
    if (!error.isEmpty()) {
        std::printf("forms: %s\n", qPrintable(error));
    } else if (!cases.isEmpty()) {
        int right = 0;
        std::map<QString, std::pair<int, int>> byKind; // kind -> (right, all)
        QStringList misses;
        for (const FormCase& c : cases) {
            const Reply r = client.get("/api/search", searchQuery(c.form, "pt"));
            const QJsonObject form = r.json.value("from_form").toObject();
            const QJsonArray words = r.json.value("words").toArray();
            const QString first = words.isEmpty() ? QString() : words.first().toObject().value("term").toString();
            const QString given = form.isEmpty() ? first : form.value("word").toString();
            const bool ok = r.status == 200 && (given == c.headword || (form.isEmpty() && first == c.headword));
            auto& tally = byKind[c.kind];
            ++tally.second;
            if (ok) {
                ++right;
                ++tally.first;
            } else {
                misses << QStringLiteral("  %1 → %2 (%3): got %4%5")
                              .arg(c.form, c.headword, c.kind, given.isEmpty() ? QStringLiteral("nothing") : given,
                                   form.isEmpty() ? QStringLiteral(" as the first hit")
                                                  : QStringLiteral(" as ") + form.value("kind").toString());
            }
        }
        std::printf("forms: %d of %d right (%.1f %%)\n", right, int(cases.size()), 100.0 * right / cases.size());
        for (const auto& [kind, tally] : byKind)
            std::printf("  %-10s %d of %d\n", qPrintable(kind.isEmpty() ? QStringLiteral("(none)") : kind),
                        tally.first, tally.second);
        if (!misses.isEmpty()) std::printf("misses:\n%s\n", qPrintable(misses.join(u'\n')));
    }

    return failures == 0 ? 0 : 1;
}
