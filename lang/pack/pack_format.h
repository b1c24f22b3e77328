#pragma once
// The offline packs on disk, written by the pack builder and read by the program, the service
// and the command line. A pack file is one gzip member holding one UTF-8 JSON document:
//   "pt", "en"     an array of dictionary rows, objects with the keys of DictRow;
//   "examples"     an array of example rows, objects with the keys of ExampleRow;
//   "ru_forms"     one object, Russian word form → dictionary form (read by FormsMap).
// Beside them lies the catalogue, a JSON array of CatalogueRecord, with the packs' real figures.
//
// Readers take a pack as untrusted input: a damaged file is an error, never a crash, and
// unpacking stops at a size cap.

#include "core/wire/readers.h"
#include "lang/pack/gzip.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace lg {

// ---- the pack set ----

inline constexpr char kCatalogueFileName[] = "catalogue.json";

// The packs users can have, as (id, English title), in catalogue order. The id is also the file's
// base name and the download name; the title is the key of its interface-language text.
[[nodiscard]] const QList<std::pair<QString, QString>>& packTitles();
[[nodiscard]] bool isPackId(const QString& id);

[[nodiscard]] QString packFileName(const QString& id); // id + ".json.gz"

// ---- rows ----

// The rank of a row without "r": after every ranked one.
inline constexpr int kNoRank = 99999;

// One row of a dictionary pack. An optional key absent from the file reads as none; the
// writer leaves out none, and also "e" when empty and "r" when it is kNoRank (which is what
// the reader assumes for them). "t" is always written.
struct DictRow {
    QString t; // headword
    OptText p; // part of speech
    OptText g; // grammatical gender
    int r = kNoRank;
    QString e;  // English senses: "a, b; c" (senses by ";", synonyms by ", ")
    OptText ru; // Russian senses, same separators
    OptText pt; // Portuguese translation
    OptText d;  // a further gloss, standing in for "e" or "pt" where they are missing

    // The row's keys; an absent or null key takes its default. A text key holding another
    // JSON type, or "r" holding a non-number, is an error (none, with `error` set): a pack with
    // such a row is not one of ours. A fractional rank is truncated, and clamped to 32 bits.
    [[nodiscard]] static std::optional<DictRow> fromJson(const QJsonObject& object, QString* error = nullptr);
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const DictRow&, const DictRow&) = default;
};

// One row of the examples pack; each text empty when absent.
struct ExampleRow {
    QString p; // the language pair: "pt-en" or "pt-ru"
    QString s; // the Portuguese sentence
    QString d; // its translation

    // An error (none, with `error` set) when a key holds another JSON type than text.
    [[nodiscard]] static std::optional<ExampleRow> fromJson(const QJsonObject& object,
                                                            QString* error = nullptr);
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ExampleRow&, const ExampleRow&) = default;
};

// ---- documents ----

[[nodiscard]] QJsonDocument dictPackJson(const QList<DictRow>& rows);
[[nodiscard]] QJsonDocument examplesPackJson(const QList<ExampleRow>& rows);
[[nodiscard]] QJsonDocument formsPackJson(const QMap<QString, QString>& forms);

// The rows of a dictionary pack's document: every object element of the array, in file order;
// elements of another kind are skipped. None (with `error`) when the document is not an array
// or a row is wrong.
[[nodiscard]] std::optional<QList<DictRow>> dictRowsFromJson(const QJsonValue& document,
                                                             QString* error = nullptr);
[[nodiscard]] std::optional<QList<ExampleRow>> exampleRowsFromJson(const QJsonValue& document,
                                                                   QString* error = nullptr);

// ---- files ----

// The bytes of a pack file holding the document (compact JSON, gzip at the given level).
[[nodiscard]] QByteArray encodePack(const QJsonDocument& document, int level = kBestCompression);

enum class PackState {
    Missing,    // no file
    Unreadable, // a file that is not gzip, damaged, too large, not UTF-8 or not JSON
    Read,
};

struct PackContent {
    PackState state = PackState::Missing;
    QJsonValue value; // the document (array or object) when read
};

// A pack file's bytes unpacked and parsed: Read or Unreadable, never Missing. Pure and
// thread-safe, so it can run on a worker.
[[nodiscard]] PackContent decodePack(QByteArrayView bytes, qint64 maxBytes = kMaxPackBytes);
// The same for a file on disk, read whole; Missing when there is no file.
[[nodiscard]] PackContent readPackFile(const QString& path, qint64 maxBytes = kMaxPackBytes);

// Replaces the file with the bytes through a temporary file renamed into place after a flush to
// disk, so no reader ever sees half a pack. An empty text on success, else what went wrong.
[[nodiscard]] QString writeFileWhole(const QString& path, const QByteArray& bytes);

// ---- the catalogue ----

struct CatalogueRecord {
    QString id;
    QString title;
    qint64 entries = 0;   // rows (or word forms) in the pack
    double megabytes = 0; // size of the compressed file, as users see it

    // None when the id is missing or a figure is not a non-negative integer / finite number.
    [[nodiscard]] static std::optional<CatalogueRecord> fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const CatalogueRecord&, const CatalogueRecord&) = default;
};

// A file size in megabytes (10^6 bytes) with one decimal.
[[nodiscard]] double packMegabytes(qint64 bytes);

[[nodiscard]] QJsonDocument catalogueJson(const QList<CatalogueRecord>& records);

} // namespace lg
