#pragma once
// The offline packs users can have: four, in a fixed order. Their ids and titles belong to the
// program (the title is the key of its interface-language text); their figures (entries,
// megabytes) come from a catalogue file the pack builder writes next to the packs it built.

#include "lang/pack/pack_format.h"

#include <QList>
#include <QString>

namespace lg {

struct PackInfo {
    QString id; // also the file's base name and the download name
    QString title;
    int entries = 0;
    double megabytes = 0;

    friend bool operator==(const PackInfo&, const PackInfo&) = default;
};

using PackCatalogue = QList<PackInfo>;

// The catalogue as of the last packs built into this release, used when no file is found.
[[nodiscard]] const PackCatalogue& fallbackPackCatalogue();

// The fallback catalogue with the figures of every known pack the file (kCatalogueFileName, which
// the pack builder writes beside the packs) lists. Records of unknown ids, or with figures that
// are not a non-negative integer / number, are ignored; an absent or malformed file gives the
// fallback as it is.
[[nodiscard]] PackCatalogue loadPackCatalogue(const QString& path);

[[nodiscard]] bool catalogueHas(const PackCatalogue& catalogue, const QString& id);

} // namespace lg
