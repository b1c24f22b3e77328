#pragma once
// The files the program reads: each pack one gzip member holding one UTF-8 JSON document, and
// the catalogue that lists them with their real row counts and sizes.

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace lg::packs {

inline constexpr int kNoRank = 99999; // what the reader assumes for a row without "r"

// One row of a dictionary pack. Empty texts are left out of the file.
struct DictRow {
    QString t; // headword
    QString p; // part of speech
    QString g; // gender
    int r = kNoRank;
    QString e;  // English senses: "a, b; c"
    QString ru; // Russian senses, same separators
    QString pt; // Portuguese translation
    QString d;  // further gloss

    [[nodiscard]] QJsonObject toJson() const;
};

struct PackInfo {
    QString id;
    QString title;
    qint64 entries = 0;
    qint64 bytes = 0; // size of the compressed file

    // The size in megabytes (10^6 bytes) with one decimal, as users see it.
    [[nodiscard]] double megabytes() const;
};

// Title of each pack id, in catalogue order.
[[nodiscard]] QList<std::pair<QString, QString>> packTitles();

// Writes DIR/<id>.json.gz (through a temporary file, so a failed run never leaves half a pack)
// and returns what the catalogue says about it; none with `error` set when it cannot be written.
[[nodiscard]] std::optional<PackInfo> writePack(const QString& dir, const QString& id,
                                                const QJsonDocument& doc, qint64 entries, QString* error);

// Writes DIR/catalogue.json: [{"id","title","entries","megabytes"}, …] in the order given.
[[nodiscard]] bool writeCatalogue(const QString& dir, const QList<PackInfo>& packs, QString* error);

// The catalogue as JSON, for the file and for tests.
[[nodiscard]] QJsonDocument catalogueJson(const QList<PackInfo>& packs);

} // namespace lg::packs
