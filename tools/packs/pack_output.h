#pragma once
// What a build writes: each pack through the pack format, and the catalogue that lists them with
// their real row counts and sizes.

#include "lang/pack/pack_format.h"

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <optional>

namespace lg::packs {

struct PackInfo {
    QString id;
    QString title;
    qint64 entries = 0;
    qint64 bytes = 0; // size of the compressed file

    // The size in megabytes (10^6 bytes) with one decimal, as users see it.
    [[nodiscard]] double megabytes() const { return packMegabytes(bytes); }
    [[nodiscard]] CatalogueRecord record() const { return {id, title, entries, megabytes()}; }
};

// Writes DIR/<id>.json.gz (through a temporary file, so a failed run never leaves half a pack)
// and returns what the catalogue says about it; none with `error` set when it cannot be written.
[[nodiscard]] std::optional<PackInfo> writePack(const QString& dir, const QString& id,
                                                const QJsonDocument& doc, qint64 entries, QString* error);

// Writes DIR/catalogue.json in the order given.
[[nodiscard]] bool writeCatalogue(const QString& dir, const QList<PackInfo>& packs, QString* error);

} // namespace lg::packs
