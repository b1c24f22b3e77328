// The offline dictionary's hot paths: the first search of a session (read, gunzip, parse, fold
// every row), warm searches, a plain substring scan over the same folded texts as the physical
// floor of any walk, and example sentences for a frequent and a rare word.
//
//   bench_offline [--pack=PT.json.gz] [--examples=EXAMPLES.json.gz] [benchmark flags]
// or LINGROVE_PT_PACK / LINGROVE_EXAMPLES_PACK; by default the packs built into this build tree,
// and synthetic packs of the real sizes when those do not exist.

#include "synthetic_packs.h"

#include "core/text/search_fold.h"
#include "data/offline/examples.h"
#include "data/offline/search.h"
#include "lang/pack/gzip.h"
#include "lang/pack/pack_format.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace lg;

namespace {

// Where one pack was found, with synthetic set when the file at path was generated because no pack
// existed at the chosen location.
struct Pack {
    QString path;
    bool synthetic = false;
};

// Set once in main before anything reads them; rows() and exampleRows() take their paths on first
// call, so they must be filled before describe or any benchmark runs.
Pack g_dictionary;
Pack g_examples;
// Created lazily, only when a pack is missing, and kept alive for the whole run so the synthetic
// files it holds stay on disk until exit.
std::unique_ptr<QTemporaryDir> g_scratch;

// Yields an empty array both when the file cannot be opened and when gunzip fails, so callers see
// size 0 rather than an error.
QByteArray unpacked(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return gunzip(file.readAll()).value_or(QByteArray());
}

// The chosen pack: an argument, else the environment, else the build tree's, else synthetic.
Pack choose(const QString& argument, const char* variable, const QString& name, int syntheticRows,
            QByteArray (*make)(int)) {
    // An explicit argument wins; only an empty argument falls back to the environment variable,
    // and an empty variable falls back to the build tree.
    QString path = argument.isEmpty() ? qEnvironmentVariable(variable) : argument;
    if (path.isEmpty()) path = QStringLiteral(LINGROVE_BUILT_PACKS "/") + name;
    if (QFile::exists(path)) return {path, false};
    // The synthetic file gets the same name as the real pack, but inside the scratch directory.
    if (!g_scratch) g_scratch = std::make_unique<QTemporaryDir>();
    const QString synthetic = g_scratch->filePath(name);
    QFile file(synthetic);
    // A failed write only prints a message; the path is still returned and marked synthetic.
    if (!file.open(QIODevice::WriteOnly) || file.write(gzip(make(syntheticRows))) < 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(synthetic));
    return {synthetic, true};
}

// With glibc's mallinfo2, uordblks counts bytes allocated from the arenas and hblkhd counts bytes
// in mmapped blocks, so large tables served by mmap are included too.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const RowTable& rows() {
    // A function-local static: parsed on the first call only and shared by describe and every warm
    // benchmark, so warm timings never include loading.
    static const RowTable table = rowsFromJson(readPackFile(g_dictionary.path).value.toArray());
    return table;
}

const ExampleTable& exampleRows() {
    static const ExampleTable table = examplesFromJson(readPackFile(g_examples.path).value);
    return table;
}

void describe() {
    // The printed ratio is rows-in-memory over JSON size; for example, 40 MB of JSON with 80 MB of
    // rows prints 2.00x. The heap difference is meaningful only because this is the first call to
    // rows().
    const qint64 gz = QFileInfo(g_dictionary.path).size();
    const qint64 json = unpacked(g_dictionary.path).size();
    const size_t before = heapInUse();
    const RowTable& table = rows();
    const size_t after = heapInUse();
    std::fprintf(stderr,
                 "dictionary pack: %s%s\n  %zu rows, %.1f MB gzip, %.1f MB JSON, rows in memory %.1f MB "
                 "(%.2fx JSON)\n",
                 qPrintable(g_dictionary.path),
                 g_dictionary.synthetic ? " (SYNTHETIC: the built pack was not found)" : "", table.size(),
                 gz / 1e6, json / 1e6, (after - before) / 1e6, double(after - before) / double(json));
    const size_t exBefore = heapInUse();
    const ExampleTable& examples = exampleRows();
    const size_t exAfter = heapInUse();
    std::fprintf(stderr, "examples pack: %s%s\n  %zu rows, %.1f MB gzip, rows in memory %.1f MB\n",
                 qPrintable(g_examples.path),
                 g_examples.synthetic ? " (SYNTHETIC: the built pack was not found)" : "", examples.size(),
                 QFileInfo(g_examples.path).size() / 1e6, (exAfter - exBefore) / 1e6);
}

// Every iteration reads, gunzips, parses and folds the pack anew into a local table, bypassing the
// cached one, to time a cold session's first query.
void firstSearch(benchmark::State& state) {
    for (auto _ : state) {
        const PackContent content = readPackFile(g_dictionary.path);
        const RowTable table = rowsFromJson(content.value.toArray());
        benchmark::DoNotOptimize(searchRows(table, fold(QStringLiteral("casa"))));
    }
}

// The compressed bytes are read once outside the loop, so only decompression is timed; throughput
// is reported per compressed byte.
void gunzipOnly(benchmark::State& state) {
    QFile file(g_dictionary.path);
    file.open(QIODevice::ReadOnly);
    const QByteArray gz = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(gunzip(gz));
    state.SetBytesProcessed(state.iterations() * gz.size());
}

void parseOnly(benchmark::State& state) {
    const QByteArray json = unpacked(g_dictionary.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(json));
    state.SetBytesProcessed(state.iterations() * json.size());
}

void buildRowsOnly(benchmark::State& state) {
    // Decompression and parsing happen once here, so the loop times only building rows and their
    // folded texts.
    const QJsonArray array = QJsonDocument::fromJson(unpacked(g_dictionary.path)).array();
    for (auto _ : state)
        benchmark::DoNotOptimize(rowsFromJson(array));
}

void warmSearch(benchmark::State& state, const char* query) {
    const RowTable& table = rows();
    const QString q = QString::fromUtf8(query);
    size_t hits = 0;
    for (auto _ : state) {
        const QList<LexHit> found = searchRows(table, fold(q));
        // The counter reports the hit count of the last iteration.
        hits = size_t(found.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(hits);
}

// The floor: one substring search in each row's two folded texts, nothing else.
void substringScan(benchmark::State& state, const char* query) {
    const RowTable& table = rows();
    // The query is not folded, so it matches only where its bytes appear as given in the folded
    // texts.
    const size_t n = std::strlen(query);
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const PackRow& row : table) {
            const auto ft = row.ft();
            const auto ftr = row.ftr();
            // A row counts once even when both texts contain the query: the two tests are joined
            // with || before being added.
            found += memmem(ft.data(), ft.size(), query, n) != nullptr ||
                     memmem(ftr.data(), ftr.size(), query, n) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(found);
}

void examplesOf(benchmark::State& state, const char* word) {
    const ExampleTable& table = exampleRows();
    const QString w = QString::fromUtf8(word);
    size_t count = 0;
    for (auto _ : state) {
        const QList<ExamplePair> found = findExamples(table, w, QStringLiteral("pt-en"));
        count = size_t(found.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(count);
}

} // namespace

int main(int argc, char** argv) {
    QString dictionaryArg;
    QString examplesArg;
    std::vector<char*> rest;
    // The loop starts at 0 so that argv[0] stays first in rest, where benchmark::Initialize
    // expects the program name.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pack=", 7) == 0)
            dictionaryArg = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--examples=", 11) == 0)
            examplesArg = QString::fromLocal8Bit(argv[i] + 11);
        else
            rest.push_back(argv[i]);
    }
    // Kept as a separate int because Initialize takes a pointer to the count and may change it.
    int restCount = int(rest.size());

    // The row counts are used only when a synthetic pack has to be generated.
    g_dictionary = choose(dictionaryArg, "LINGROVE_PT_PACK", QStringLiteral("pt.json.gz"), 110000,
                          bench::syntheticDictionary);
    g_examples = choose(examplesArg, "LINGROVE_EXAMPLES_PACK", QStringLiteral("examples.json.gz"), 181083,
                        bench::syntheticExamples);
    // Runs before registration, so both static tables are loaded, and their memory reported,
    // before any timed benchmark.
    describe();

    benchmark::RegisterBenchmark("first_search/read+gunzip+parse+fold", firstSearch)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_search_part/gunzip", gunzipOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_search_part/json_parse", parseOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_search_part/rows_and_folds", buildRowsOnly)
        ->Unit(benchmark::kMillisecond);
    for (const char* query : {"casa", "ornitorrinco", "house", "кошкой"})
        benchmark::RegisterBenchmark((std::string("warm_search/") + query).c_str(), warmSearch, query)
            ->Unit(benchmark::kMillisecond);
    for (const char* query : {"casa", "ornitorrinco"})
        benchmark::RegisterBenchmark((std::string("substring_scan/") + query).c_str(), substringScan, query)
            ->Unit(benchmark::kMillisecond);
    for (const char* word : {"casa", "ornitorrinco"})
        benchmark::RegisterBenchmark((std::string("examples/") + word).c_str(), examplesOf, word)
            ->Unit(benchmark::kMillisecond);

    // Initialize sees only the arguments not claimed above, so it never meets --pack= or
    // --examples=.
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
