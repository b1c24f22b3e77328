#pragma once
// File names taken from request paths, kept inside the directory they are served from.

#include <QString>
#include <optional>

namespace lg::service {

// A single plain name: [A-Za-z0-9._-]+, no "..", not starting with a dot.
[[nodiscard]] bool isSafeFileName(const QString& name);

// The existing regular file `name` inside `dir`, by its canonical path, or none when the name is
// not safe, the file is missing or it resolves (through a link) to somewhere outside `dir`.
[[nodiscard]] std::optional<QString> fileInside(const QString& dir, const QString& name);

} // namespace lg::service
