#pragma once
// The disk side of the packs: whole-file writes that never leave half a pack in place, and the
// copy of the built-in pack. Thread-safe, so the writes (with their flush to disk) run on a worker.

#include <QByteArray>
#include <QString>

namespace lg {

// Name of the marker that records which release's built-in pack was copied, and its content.
inline constexpr char kSeedMarkerName[] = "pt.seeded";
inline constexpr char kSeedMarkerValue[] = "4";

[[nodiscard]] QString packFileName(const QString& id); // id + ".json.gz"

// Replaces the file with the bytes through a temporary file renamed into place after a flush to
// disk. An empty text on success, else what went wrong.
[[nodiscard]] QString writeFileWhole(const QString& path, const QByteArray& bytes);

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
