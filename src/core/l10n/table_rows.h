#pragma once
// The rows behind portugueseTable() and russianTable(). They live in three files only to keep each one a
// readable size; which file holds a row makes no difference.

#include <span>

namespace lg::l10n::rows {

struct Row {
    const char16_t* en; // the key, compared exactly
    const char16_t* pt; // European Portuguese
    const char16_t* ru;
};

[[nodiscard]] std::span<const Row> rowsA(); // tables_a.cpp
[[nodiscard]] std::span<const Row> rowsB(); // tables_b.cpp
[[nodiscard]] std::span<const Row> rowsC(); // tables_c.cpp

} // namespace lg::l10n::rows
