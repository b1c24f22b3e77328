#pragma once
// The sheet that chooses which study set the next cards come from: all sets, the learner's own
// words, or one set of the course.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace lg {

class L10n;

struct StudySetSheetActions {
    // Once the sheet is gone: none when it was dismissed, empty text for all sets, else the set.
    std::function<void(std::optional<QString>)> chosen;
    // "See the list": the sheet closed without a choice, to show the learner's own words.
    std::function<void()> seeList;
};

// Opens the sheet over `host`'s window. The actions run only while `host` still exists.
void openStudySetSheet(QWidget* host, const L10n& l10n, const QString& course, const QString& current,
                       StudySetSheetActions actions);

} // namespace lg
