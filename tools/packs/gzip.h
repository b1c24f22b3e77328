#pragma once
// Whole-buffer gzip in both directions: the packs are one gzip member each, and the dictd
// sources are dictzip files, which are ordinary gzip to a reader that takes them whole.

#include <QByteArray>
#include <optional>

namespace lg::packs {

// The decompressed bytes of every gzip member in `data`, or none when it is not gzip.
[[nodiscard]] std::optional<QByteArray> gunzip(const QByteArray& data);

// One gzip member (RFC 1952 header, deflate, 15-bit window) at the best compression level.
[[nodiscard]] QByteArray gzip(const QByteArray& data);

} // namespace lg::packs
