#include "lang/pack/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace lg {

namespace {

constexpr int kGzipWindow = 15 + 16; // 15-bit window, gzip header and trailer only
constexpr int kMemLevel = 9;         // the shipped packs were made with it: keeps their bytes

// ISIZE of the last member: the unpacked size modulo 2^32, a good first guess for the buffer.
// It is only a guess, and a damaged file can claim anything: never more than deflate can
// expand these bytes to (about 1032 to 1).
qint64 announcedSize(QByteArrayView data) {
    if (data.size() < 18) return 0;
    const auto* tail = reinterpret_cast<const unsigned char*>(data.data() + data.size() - 4);
    const qint64 isize =
        qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    return std::min(isize, qint64(data.size()) * 1032);
}

} // namespace

std::optional<QByteArray> gunzip(QByteArrayView data, qint64 maxBytes) {
    if (data.size() < 2 || uchar(data[0]) != 0x1f || uchar(data[1]) != 0x8b) return std::nullopt;

    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK) return std::nullopt;
    struct Guard {
        z_stream* zs;
        ~Guard() { inflateEnd(zs); }
    } guard{&zs};

    constexpr qint64 kMaxStep = std::numeric_limits<uInt>::max();
    const auto* in = reinterpret_cast<const Bytef*>(data.data());
    const qint64 total = data.size();
    qint64 consumed = 0;

    QByteArray out;
    out.resize(std::clamp<qint64>(announcedSize(data), 0, std::min<qint64>(maxBytes, 64LL * 1024 * 1024)));
    qint64 produced = 0;

    for (;;) {
        // At the cap, inflate into a one-byte probe: any further output means the pack is too large.
        Bytef probe = 0;
        const bool probing = produced == out.size() && out.size() >= maxBytes;
        if (produced == out.size() && !probing)
            out.resize(std::min<qint64>(maxBytes, std::max<qint64>(out.size() * 2, 64 * 1024)));

        zs.next_in = const_cast<Bytef*>(in + consumed);
        zs.avail_in = uInt(std::min(total - consumed, kMaxStep));
        if (probing) {
            zs.next_out = &probe;
            zs.avail_out = 1;
        } else {
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            zs.avail_out = uInt(std::min(out.size() - produced, kMaxStep));
        }
        const uInt room = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const uInt made = room - zs.avail_out;
        consumed = zs.next_in - in;
        if (probing && made > 0) return std::nullopt;
        if (!probing) produced += made;

        if (rc == Z_STREAM_END) {
            if (consumed == total) break;
            // Another member may follow: concatenated gzip files are still one gzip stream.
            if (total - consumed < 2 || in[consumed] != 0x1f || in[consumed + 1] != 0x8b) return std::nullopt;
            if (inflateReset(&zs) != Z_OK) return std::nullopt;
            continue;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) return std::nullopt; // the data ends inside a member
        if (rc != Z_OK && rc != Z_BUF_ERROR) return std::nullopt;
    }
    out.resize(produced);
    return out;
}

QByteArray gzip(QByteArrayView data, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindow, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = out.size() - zs.avail_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return {};
    out.resize(written);
    return out;
}

} // namespace lg
