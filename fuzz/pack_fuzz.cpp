// Offline packs are downloaded files: any bytes must unpack and parse as an error or as rows,
// never a crash, and rows that were read must write and read back as the same rows. The search
// and the example finder then walk whatever was read.
//
// The first byte picks the layer: even, the rest is a pack file (gzip); odd, the rest is the
// JSON document inside, packed here first, so the fuzzer also reaches the row readers.

#include "core/text/search_fold.h"
#include "data/offline/examples.h"
#include "data/offline/pack_error.h"
#include "data/offline/pack_row.h"
#include "data/offline/search.h"
#include "lang/pack/forms_map.h"
#include "lang/pack/pack_format.h"

#include <QJsonArray>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kCap = 8 * 1024 * 1024;

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

// A gzip member of stored (uncompressed) deflate blocks. zlib's compressor clears a 128 KB table
// on every call, which would be most of the time of a run; the writer has tests of its own.
QByteArray storedGzip(QByteArrayView data) {
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    qsizetype at = 0;
    do {
        const qsizetype n = std::min<qsizetype>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        out.append(char(last ? 1 : 0));
        out.append(char(n & 0xff)).append(char(n >> 8));
        out.append(char(~n & 0xff)).append(char((~n >> 8) & 0xff));
        out.append(data.data() + at, n);
        at += n;
    } while (at < data.size());
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    for (const uLong word : {crc, uLong(data.size())})
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((word >> shift) & 0xff));
    return out;
}

lg::PackContent reread(const QJsonDocument& document) {
    const lg::PackContent again = lg::decodePack(storedGzip(document.toJson(QJsonDocument::Compact)), kCap);
    expect(again.state == lg::PackState::Read, "a written pack does not read back");
    return again;
}

void walkDictionary(const QJsonArray& array) {
    try {
        const lg::RowTable rows = lg::rowsFromJson(array);
        QStringList queries{QStringLiteral("casa"), QStringLiteral("дом")};
        if (!rows.empty())
            queries << lg::fold(rows.front().t()) << lg::fold(rows.back().e().left(12));
        for (const QString& query : std::as_const(queries))
            if (!query.isEmpty())
                for (const lg::LexHit& hit : lg::searchRows(rows, query))
                    (void)hit.toJson();
    } catch (const lg::PackError&) {
        // a row of the wrong type: the pack is refused, which is what a reader must do
    }
}

void walkExamples(const QJsonValue& document) {
    try {
        const lg::ExampleTable rows = lg::examplesFromJson(document);
        const QString word = rows.empty() ? QStringLiteral("casa") : rows.front().s.section(u' ', 0, 0);
        (void)lg::findExamples(rows, lg::fold(word), QStringLiteral("pt-en"));
    } catch (const lg::PackError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 1) ? storedGzip(rest) : rest.toByteArray();

    const lg::PackContent content = lg::decodePack(file, kCap);
    if (content.state != lg::PackState::Read)
        return 0;

    if (const auto rows = lg::dictRowsFromJson(content.value)) {
        const auto again = lg::dictRowsFromJson(reread(lg::dictPackJson(*rows)).value);
        expect(again && *again == *rows, "dictionary rows changed in a round trip");
    }
    if (const auto rows = lg::exampleRowsFromJson(content.value)) {
        const auto again = lg::exampleRowsFromJson(reread(lg::examplesPackJson(*rows)).value);
        expect(again && *again == *rows, "example rows changed in a round trip");
    }
    if (const auto forms = lg::FormsMap::fromJson(content.value)) {
        (void)forms->value(QStringLiteral("дома"));
        (void)forms->value(QString());
    }
    if (content.value.isArray())
        walkDictionary(content.value.toArray());
    walkExamples(content.value);
    return 0;
}
