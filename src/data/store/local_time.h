#pragma once
// The clock the stores read, injected so tests control time, and the text form of local times
// kept in the store files.

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace lg {

using Clock = std::function<QDateTime()>;

// The machine's clock.
[[nodiscard]] Clock systemClock();

// ISO 8601 local time without a zone, with microseconds: 2026-03-05T14:07:09.123000. Qt keeps
// milliseconds only, so the last three digits are always zero; the width matches what other
// writers of these files produce, and equal widths keep the texts sortable as times.
[[nodiscard]] QString isoLocalTime(const QDateTime& time);

// A stored time text as a date-time: any ISO 8601 form Qt reads (fractions of any length, with or
// without a zone); none when it does not parse.
[[nodiscard]] std::optional<QDateTime> parseIsoTime(const QString& text);

} // namespace lg
