#include "packs/build_run.h"

#include "packs/builders.h"
#include "packs/scan.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace lg::packs {

namespace {

QList<PackInfo> previousCatalogue(const QString& dir) {
    QList<PackInfo> packs;
    QFile file(dir + QLatin1Char('/') + QLatin1String(kCatalogueFileName));
    if (!file.open(QIODevice::ReadOnly)) return packs;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        const std::optional<CatalogueRecord> record = CatalogueRecord::fromJson(value.toObject());
        if (!record) continue;
        const QFileInfo pack(dir + QLatin1Char('/') + packFileName(record->id));
        if (!pack.exists()) continue;
        packs.append({record->id, record->title, record->entries, pack.size()});
    }
    return packs;
}

} // namespace

QString usage() {
    return QStringLiteral(
        "usage: lingrove-packs --out DIR [--content DIR] [--only pt,en,examples,ru_forms] [--share DIR]\n"
        "       lingrove-packs --scan DIR [--content DIR] [--share DIR]\n"
        "  --out DIR      where DIR/<id>.json.gz and DIR/catalogue.json are written\n"
        "  --content DIR  our content folder (decks, sentences, frequency list)\n"
        "  --only IDS     build only these packs (comma-separated)\n"
        "  --share DIR    where Debian's data packages live (default /usr/share)\n"
        "  --scan DIR     report the Portuguese words run together in DIR/pt.json.gz and\n"
        "                 DIR/en.json.gz, and what a build mends of them\n");
}

std::optional<BuildOptions> parseArguments(const QStringList& arguments, QString* message) {
    BuildOptions options;
    QStringList known;
    for (const auto& [id, title] : packTitles())
        known.append(id);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            *message = usage();
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *message = QStringLiteral("unknown or incomplete option: %1\n").arg(arg) + usage();
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (arg == QLatin1String("--out")) {
            options.outDir = value;
        } else if (arg == QLatin1String("--content")) {
            options.contentDir = value;
        } else if (arg == QLatin1String("--share")) {
            options.share = value;
        } else if (arg == QLatin1String("--scan")) {
            options.scanDir = value;
        } else if (arg == QLatin1String("--only")) {
            for (const QString& id : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!known.contains(id.trimmed())) {
                    *message = QStringLiteral("unknown pack: %1 (known: %2)\n")
                                   .arg(id, known.join(QLatin1Char(',')));
                    return std::nullopt;
                }
                options.only.append(id.trimmed());
            }
        } else {
            *message = QStringLiteral("unknown option: %1\n").arg(arg) + usage();
            return std::nullopt;
        }
    }
    if (options.outDir.isEmpty() && options.scanDir.isEmpty()) {
        *message = QStringLiteral("--out is required\n") + usage();
        return std::nullopt;
    }
    return options;
}

BuildResult runBuild(const BuildOptions& options) {
    BuildResult result;
    QElapsedTimer clock;
    clock.start();
    auto wanted = [&](const QString& id) { return options.only.isEmpty() || options.only.contains(id); };

    Lexicon lexicon;
    lexicon.load(SourcePaths::under(options.share, options.contentDir));
    result.report += lexicon.notes;
    result.report.append(QStringLiteral("sources loaded in %1 ms").arg(clock.elapsed()));

    QHash<QString, BuiltPack> built;
    const bool needForms = wanted(QStringLiteral("ru_forms"));
    auto timed = [&](const QString& id, auto build) {
        QElapsedTimer packClock;
        packClock.start();
        built.insert(id, build(lexicon));
        result.report.append(QStringLiteral("%1: built in %2 ms").arg(id).arg(packClock.elapsed()));
    };
    if (wanted(QStringLiteral("pt")) || needForms) timed(QStringLiteral("pt"), buildPortuguesePack);
    if (wanted(QStringLiteral("en")) || needForms) timed(QStringLiteral("en"), buildEnglishPack);
    if (wanted(QStringLiteral("examples"))) timed(QStringLiteral("examples"), buildExamplesPack);
    if (needForms) {
        QStringList russian;
        for (const QString& id : {QStringLiteral("pt"), QStringLiteral("en")})
            for (const DictRow& row : built[id].rows)
                russian.append(row.ru.value_or(QString()));
        for (const DeckWord& card : lexicon.decks)
            russian.append(card.transRu);
        HunspellForms hunspell;
        const QString base = options.share + QLatin1String("/hunspell/ru_RU");
        if (!hunspell.loadFiles(base + QLatin1String(".aff"), base + QLatin1String(".dic")))
            result.report.append(base + QLatin1String(".aff/.dic: missing (no word forms)"));
        built.insert(QStringLiteral("ru_forms"), buildFormsPack(hunspell, russian));
    }

    const QList<PackInfo> previous = previousCatalogue(options.outDir);
    for (const auto& [id, title] : packTitles()) {
        if (!wanted(id)) {
            for (const PackInfo& old : previous)
                if (old.id == id) result.catalogue.append(old);
            continue;
        }
        const BuiltPack& pack = built[id];
        result.report += pack.report;
        const auto info = writePack(options.outDir, id, pack.doc, pack.entries, &result.error);
        if (!info) return result;
        result.catalogue.append(*info);
        result.report.append(QStringLiteral("%1: %2 entries, %3 bytes (%4 MB)")
                                 .arg(id)
                                 .arg(info->entries)
                                 .arg(info->bytes)
                                 .arg(info->megabytes(), 0, 'f', 1));
    }
    const RunTogetherMender::Counts& mends = lexicon.mender.counts();
    result.report.append(
        QStringLiteral("run-together words: %1 spelled as phrases of the sources, %2 clitics "
                       "restored, %3 unknown tokens kept as written")
            .arg(mends.phrases)
            .arg(mends.clitics)
            .arg(mends.kept));
    if (!writeCatalogue(options.outDir, result.catalogue, &result.error)) return result;
    result.report.append(QStringLiteral("done in %1 ms").arg(clock.elapsed()));
    result.ok = true;
    return result;
}

BuildResult runScan(const BuildOptions& options) {
    BuildResult result;
    Lexicon lexicon;
    lexicon.load(SourcePaths::under(options.share, options.contentDir));
    const ScanResult scan = scanPacks(options.scanDir, lexicon);
    result.report = scan.report;
    result.error = scan.error;
    result.ok = scan.error.isEmpty();
    return result;
}

} // namespace lg::packs
