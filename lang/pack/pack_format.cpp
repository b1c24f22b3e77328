/*
 * Converts packs between rows and JSON, and between JSON and gzip bytes on disk, and lists the
 * pack set and its catalogue. Row readers go through textKey and rankKey, which read absent or
 * null keys as none. They stop at the first key of the wrong kind and leave its message in the
 * optional error. Row writers leave out keys that hold none. A pack is written as compact JSON
 * through gzip and writeFileWhole, and read back by readPackFile and decodePack, which report the
 * outcome in a PackState.
 */
#include "lang/pack/pack_format.h"

#include <QFile>
#include <QJsonArray>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

// Every error out-parameter may be null; a caller that needs only success or failure passes none.
void fail(QString* error, const QString& message) {
    if (error) *error = message;
}

// A text key's value: absent and null read as none; any other non-text is an error.
bool textKey(const QJsonObject& object, QLatin1StringView key, OptText* out, QString* error,
             QStringView row) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out->reset();
        return true;
    }
    // A number or other non-text value is refused rather than converted, and the message names the
    // row kind and key, e.g. pack row: "t" is not a text.
    if (!value.isString()) {
        fail(error, row.toString() + u": \""_s + key + u"\" is not a text"_s);
        return false;
    }
    *out = value.toString();
    return true;
}

// Reads the rank "r": absent or null gives kNoRank, a non-number fails, and a number is truncated
// toward zero and clamped to the qint32 range, so 3.9 gives 3 and 1e12 gives 2147483647.
bool rankKey(const QJsonObject& object, int* out, QString* error) {
    const QJsonValue value = object.value("r"_L1);
    if (value.isUndefined() || value.isNull()) {
        *out = kNoRank;
        return true;
    }
    if (!value.isDouble()) {
        fail(error, u"pack row: \"r\" is not a number"_s);
        return false;
    }
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    *out = int(std::clamp(std::trunc(value.toDouble()), lo, hi));
    return true;
}

// Leaves the key out when the value is none, so reading the row back gives none again rather than
// an empty text.
void insertText(QJsonObject& object, QLatin1StringView key, const OptText& value) {
    if (value) object.insert(key, *value);
}

} // namespace

// ---- the pack set ----

const QList<std::pair<QString, QString>>& packTitles() {
    // The only ids isPackId accepts are the first members of these pairs.
    static const QList<std::pair<QString, QString>> titles{
        {u"pt"_s, u"Portuguese dictionary"_s},
        {u"en"_s, u"English dictionary"_s},
        {u"examples"_s, u"Example sentences"_s},
        {u"ru_forms"_s, u"Russian word forms"_s},
    };
    return titles;
}

bool isPackId(const QString& id) {
    const auto& titles = packTitles();
    return std::any_of(titles.cbegin(), titles.cend(),
                       [&id](const auto& entry) { return entry.first == id; });
}

// For example, "ru_forms" gives "ru_forms.json.gz".
QString packFileName(const QString& id) {
    return id + u".json.gz"_s;
}

// ---- rows ----

std::optional<DictRow> DictRow::fromJson(const QJsonObject& object, QString* error) {
    DictRow row;
    OptText t;
    OptText e;
    const QStringView what = u"pack row";
    // Keys are read in this order and the first failure returns at once, so the error names that
    // key and the later keys are not checked.
    if (!textKey(object, "t"_L1, &t, error, what) || !textKey(object, "p"_L1, &row.p, error, what) ||
        !textKey(object, "g"_L1, &row.g, error, what) || !rankKey(object, &row.r, error) ||
        !textKey(object, "e"_L1, &e, error, what) || !textKey(object, "ru"_L1, &row.ru, error, what) ||
        !textKey(object, "pt"_L1, &row.pt, error, what) || !textKey(object, "d"_L1, &row.d, error, what))
        return std::nullopt;
    // t and e are plain texts in the row, so absent or null becomes empty; toJson always writes t
    // but writes e only when it is non-empty.
    row.t = t.value_or(QString());
    row.e = e.value_or(QString());
    return row;
}

QJsonObject DictRow::toJson() const {
    QJsonObject o;
    o.insert("t"_L1, t);
    insertText(o, "p"_L1, p);
    insertText(o, "g"_L1, g);
    // A row without a rank round-trips: kNoRank is not written, and rankKey gives kNoRank back for
    // the absent key.
    if (r != kNoRank) o.insert("r"_L1, r);
    if (!e.isEmpty()) o.insert("e"_L1, e);
    insertText(o, "ru"_L1, ru);
    insertText(o, "pt"_L1, pt);
    insertText(o, "d"_L1, d);
    return o;
}

std::optional<ExampleRow> ExampleRow::fromJson(const QJsonObject& object, QString* error) {
    OptText p;
    OptText s;
    OptText d;
    const QStringView what = u"examples row";
    if (!textKey(object, "p"_L1, &p, error, what) || !textKey(object, "s"_L1, &s, error, what) ||
        !textKey(object, "d"_L1, &d, error, what))
        return std::nullopt;
    // Absent or null fields become empty texts, and toJson always writes all three, so a read and
    // write can add empty keys.
    return ExampleRow{p.value_or(QString()), s.value_or(QString()), d.value_or(QString())};
}

QJsonObject ExampleRow::toJson() const {
    return QJsonObject{{"p"_L1, p}, {"s"_L1, s}, {"d"_L1, d}};
}

// ---- documents ----

QJsonDocument dictPackJson(const QList<DictRow>& rows) {
    QJsonArray array;
    for (const DictRow& row : rows)
        array.append(row.toJson());
    return QJsonDocument(array);
}

QJsonDocument examplesPackJson(const QList<ExampleRow>& rows) {
    QJsonArray array;
    for (const ExampleRow& row : rows)
        array.append(row.toJson());
    return QJsonDocument(array);
}

QJsonDocument formsPackJson(const QMap<QString, QString>& forms) {
    QJsonObject object;
    // In key order, so every insertion lands at the end.
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object);
}

std::optional<QList<DictRow>> dictRowsFromJson(const QJsonValue& document, QString* error) {
    if (!document.isArray()) {
        fail(error, u"the dictionary pack is not a list"_s);
        return std::nullopt;
    }
    const QJsonArray array = document.toArray();
    QList<DictRow> rows;
    rows.reserve(array.size());
    for (const QJsonValue& element : array) {
        // Elements that are not objects are skipped silently, but one object with a bad key fails
        // the whole pack.
        if (!element.isObject()) continue;
        std::optional<DictRow> row = DictRow::fromJson(element.toObject(), error);
        if (!row) return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}

std::optional<QList<ExampleRow>> exampleRowsFromJson(const QJsonValue& document, QString* error) {
    if (!document.isArray()) {
        fail(error, u"the examples pack is not a list"_s);
        return std::nullopt;
    }
    const QJsonArray array = document.toArray();
    QList<ExampleRow> rows;
    rows.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) continue;
        std::optional<ExampleRow> row = ExampleRow::fromJson(element.toObject(), error);
        if (!row) return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}

// ---- files ----

QByteArray encodePack(const QJsonDocument& document, int level) {
    // Compact JSON keeps the text small; because gzip writes no name and no time, the same
    // document and level give the same bytes.
    return gzip(document.toJson(QJsonDocument::Compact), level);
}

PackContent decodePack(QByteArrayView bytes, qint64 maxBytes) {
    // Starts as Unreadable; only a successful gunzip followed by a clean JSON parse turns it to
    // Read.
    PackContent out{PackState::Unreadable, {}};
    const std::optional<QByteArray> text = gunzip(bytes, maxBytes);
    if (!text) return out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*text, &error);
    if (error.error != QJsonParseError::NoError) return out;
    out.state = PackState::Read;
    // A parsed document is an array or an object, and the value keeps whichever it is. The callers
    // check the kind: the row readers want an array and FormsMap::fromJson wants an object.
    out.value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    return out;
}

PackContent readPackFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    // A file that does not exist gives the default content rather than Unreadable, so callers can
    // tell an absent pack from a damaged one.
    if (!file.exists()) return {};
    // The compressed file can never be larger than what it may unpack to (gzip's overhead aside).
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return {PackState::Unreadable, {}};
    // maxBytes bounds both the compressed size checked above and the unpacked size inside gunzip.
    return decodePack(file.readAll(), maxBytes);
}

QString writeFileWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path); // commit() flushes to disk before the rename
    if (!file.open(QIODevice::WriteOnly)) return u"cannot write "_s + path + u": "_s + file.errorString();
    // On a short write or a failed commit, the temporary file is discarded and any earlier file at
    // path is left as it was. The returned text is empty only on success.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = u"cannot write "_s + path + u": "_s + file.errorString();
        file.cancelWriting();
        return error;
    }
    return {};
}

// ---- the catalogue ----

std::optional<CatalogueRecord> CatalogueRecord::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value("id"_L1);
    const QJsonValue entries = object.value("entries"_L1);
    const QJsonValue megabytes = object.value("megabytes"_L1);
    // The title is optional and may be empty; the id must be non-empty text, and both counts must
    // be JSON numbers.
    if (!id.isString() || id.toString().isEmpty() || !entries.isDouble() || !megabytes.isDouble())
        return std::nullopt;
    const double count = entries.toDouble();
    const double size = megabytes.toDouble();
    // !(count >= 0) also rejects NaN. Entries must be a whole number within int, so 12.5 or -1 is
    // refused, while megabytes may be any finite non-negative value.
    if (!(count >= 0) || count > std::numeric_limits<int>::max() || std::trunc(count) != count ||
        !std::isfinite(size) || size < 0)
        return std::nullopt;
    return CatalogueRecord{id.toString(), object.value("title"_L1).toString(), qint64(count), size};
}

QJsonObject CatalogueRecord::toJson() const {
    return QJsonObject{
        {"id"_L1, id}, {"title"_L1, title}, {"entries"_L1, entries}, {"megabytes"_L1, megabytes}};
}

// Converts bytes to megabytes of 10^6 bytes, rounded to one decimal: 1 234 567 bytes gives
// round(12.34567) / 10 = 1.2.
double packMegabytes(qint64 bytes) {
    return std::round(static_cast<double>(bytes) / 100'000.0) / 10.0;
}

QJsonDocument catalogueJson(const QList<CatalogueRecord>& records) {
    // Records are written in the order given, with no sorting or deduplication.
    QJsonArray list;
    for (const CatalogueRecord& record : records)
        list.append(record.toJson());
    return QJsonDocument(list);
}

} // namespace lg
