#pragma once
// The seven main pages in shell order: their labels (English keys of t) and icons.

#include "ui/icons.h"

#include <array>

namespace lg {

struct PageInfo {
    const char* label;
    IconGlyph icon;
};

inline constexpr int kPageCount = 7;
inline constexpr int kCoachPage = 0;
inline constexpr int kCardsPage = 1;
inline constexpr int kTranslatePage = 2;
inline constexpr int kDictionaryPage = 3;
inline constexpr int kVerbsPage = 4;
inline constexpr int kProgressPage = 5;
inline constexpr int kSettingsPage = 6;

[[nodiscard]] const std::array<PageInfo, kPageCount>& pageSet();

} // namespace lg
