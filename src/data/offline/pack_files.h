#pragma once
// The copy of the built-in pack into the pack directory (file names and whole-file writes come
// with the pack format). Thread-safe, so the writes (with their flush to disk) run on a worker.

#include "lang/pack/pack_format.h"

#include <QByteArray>
#include <QString>

namespace lg {

// Name of the marker that records which release's built-in pack was copied, and its content.
inline constexpr char kSeedMarkerName[] = "pt.seeded";
inline constexpr char kSeedMarkerValue[] = "4";

enum class SeedStep {
    Current,    // this release's pack was copied before
    MarkedOnly, // an older release's pack was removed by the user: only the marker is updated
    Copied,     // the built-in pack now lies in the pack directory
};

struct SeedOutcome {
    SeedStep step = SeedStep::Current;
    bool packWritten = false; // the pack file was replaced (even when the marker then failed)
    QString error;            // not empty: seeding failed at this point; the marker says what it said before
};

// The built-in pack's copy into the pack directory, decided by the marker and by whether "pt" is
// installed.
[[nodiscard]] SeedOutcome seedPackFiles(const QString& packDir, const QString& builtInPack, bool ptInstalled);

} // namespace lg
