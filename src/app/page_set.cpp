#include "app/page_set.h"

namespace lg {

const std::array<PageInfo, kPageCount>& pageSet() {
    static constexpr std::array<PageInfo, kPageCount> pages = {{
        {"AI Coach", icons::kCoach},
        {"Cards", icons::kCards},
        {"Translate", icons::kTranslate},
        {"Dictionary", icons::kDictionary},
        {"Verbs", icons::kVerbs},
        {"Progress", icons::kProgress},
        {"Settings", icons::kSettings},
    }};
    return pages;
}

} // namespace lg
