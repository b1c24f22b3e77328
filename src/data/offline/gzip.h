#pragma once
// gzip (RFC 1952) in memory. Pack files are never unpacked to disk, and a pack is untrusted
// input: unpacking stops at a size cap instead of following a "bomb" into exhausted memory.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace lg {

// The most a pack may unpack to; larger packs read as nothing.
inline constexpr qint64 kMaxPackBytes = 256LL * 1024 * 1024;

// The unpacked bytes of one or more concatenated gzip members; none when the data is not gzip,
// is damaged or truncated, has trailing bytes, or would unpack to more than maxBytes.
[[nodiscard]] std::optional<QByteArray> gunzip(QByteArrayView data, qint64 maxBytes = kMaxPackBytes);

// A single gzip member holding the data (for pack files written by our own tools and tests).
[[nodiscard]] QByteArray gzip(QByteArrayView data, int level = 6);

} // namespace lg
