#pragma once
// gzip (RFC 1952) in memory, both ways. Pack files are never unpacked to disk, and a pack is
// untrusted input: unpacking stops at a size cap instead of following a "bomb" into exhausted
// memory. The pack builder also reads dictzip sources with it (plain gzip to a whole-file reader).

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace lg {

// The most a pack may unpack to; larger packs read as nothing.
inline constexpr qint64 kMaxPackBytes = 256LL * 1024 * 1024;

inline constexpr int kBestCompression = 9; // what the pack builder ships; 0 stores without compressing

// The unpacked bytes of one or more concatenated gzip members; none when the data is not gzip,
// is damaged or truncated, has trailing bytes, or would unpack to more than maxBytes.
[[nodiscard]] std::optional<QByteArray> gunzip(QByteArrayView data, qint64 maxBytes = kMaxPackBytes);

// A single gzip member holding the data: deflate with a 15-bit window, no file name, time 0, so
// the same data always gives the same bytes. Empty only when zlib fails.
[[nodiscard]] QByteArray gzip(QByteArrayView data, int level = kBestCompression);

} // namespace lg
