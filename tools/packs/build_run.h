#pragma once
// One run of the pack builder: load the sources, build the packs asked for, write them and
// the catalogue.

#include "packs/lexicon.h"
#include "packs/pack_output.h"

#include <QString>
#include <QStringList>

namespace lg::packs {

struct BuildOptions {
    QString outDir;
    QString share = QStringLiteral("/usr/share"); // where Debian's data packages put their files
    QString contentDir;                           // our content/ folder; may be absent
    QStringList only;                             // pack ids to build; empty means all
    QString scanDir; // look at the packs in this folder for words run together instead of building
};

struct BuildResult {
    bool ok = false;
    QList<PackInfo> catalogue;
    QStringList report;
    QString error;
};

// Packs not built in this run keep their catalogue entry when their file is still in the
// output folder, so `--only` never drops a pack from the catalogue.
[[nodiscard]] BuildResult runBuild(const BuildOptions& options);

// Loads the sources and reports on the packs in options.scanDir (see scan.h); writes nothing.
[[nodiscard]] BuildResult runScan(const BuildOptions& options);

// Parses the command line (without the program name); none with a message when it is wrong.
[[nodiscard]] std::optional<BuildOptions> parseArguments(const QStringList& arguments, QString* message);

[[nodiscard]] QString usage();

} // namespace lg::packs
