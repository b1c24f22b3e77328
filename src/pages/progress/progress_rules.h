#pragma once
// What the Progress page decides by itself, apart from any widget: the units' teaching order and
// which of them are open, the exercise names, how each number is written, the forecast bars' heights
// and the study calendar's grid.

#include "core/wire/stats.h"
#include "core/wire/study.h"
#include "ui/tone_label.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace lg {

class L10n;

namespace progress {

struct OrderedUnit {
    UnitStat unit;
    bool open = false;
    friend bool operator==(const OrderedUnit&, const OrderedUnit&) = default;
};

// The course's units in teaching order (unknown ones after, as received), each open only while
// every unit before it has at least 70 % of its cards started.
[[nodiscard]] QList<OrderedUnit> orderedUnits(const QString& course, const QList<UnitStat>& units);
// The course's fixed teaching order; empty for a course without one.
[[nodiscard]] const QStringList& teachingOrder(const QString& course);
// started / total, learned / total; 0 for an empty unit.
[[nodiscard]] double startedShare(const UnitStat& unit);
[[nodiscard]] double learnedShare(const UnitStat& unit);

// The English label of a service exercise key (a key it does not know comes back unchanged).
[[nodiscard]] QString exerciseLabel(const QString& key);

// "87%", or "—" for a number not measured.
[[nodiscard]] QString percentText(std::optional<int> value);
// The colour of a success share: none muted, 80 and up accent, 60–79 accent2, below 60 red.
[[nodiscard]] Tone shareTone(std::optional<int> pct);
// The answers and deck line, drills only when there are some.
[[nodiscard]] QString totalsLine(const Stats& stats, const L10n& l10n);
// "600 of 1,500 A2 words".
[[nodiscard]] QString wordsLine(const Ciple& ciple, const L10n& l10n);
// A count in the interface language's way ("1,034" / "1 034").
[[nodiscard]] QString countText(qint64 n, const L10n& l10n);

// A forecast bar: 60 for the busiest day, at least a 3-high stub.
inline constexpr int kForecastDays = 14;
[[nodiscard]] int forecastScale(const QList<Stats::ForecastDay>& days);
[[nodiscard]] int forecastBarHeight(int n, int scale);
// The weekday letter of a "yyyy-MM-dd" date in the interface language (Monday when unreadable).
[[nodiscard]] QString weekdayLetter(const QString& day, const QString& language);

// The study calendar: 12 columns of weeks, Monday on top, the last column the week of the list's
// last day. Cells after that day, or before the first column, are not part of it.
inline constexpr int kCalendarWeeks = 12;
struct CalendarCell {
    QDate date;
    std::optional<int> answers; // none: a day the service did not report
};
struct CalendarGrid {
    QDate firstMonday;          // the top cell of the first column
    QDate lastDay;              // the last day shown; cells after it stay empty
    QList<CalendarCell> cells;  // column by column, Monday to Sunday, up to lastDay
    int most = 0;               // the largest count in the grid
    [[nodiscard]] bool isEmpty() const { return cells.isEmpty(); }
    // The cell at a column and row (0 = Monday), or none past lastDay.
    [[nodiscard]] const CalendarCell* at(int column, int row) const;
};
[[nodiscard]] CalendarGrid calendarGrid(const QList<Stats::StudyDay>& days);
// How strong a day's colour is: 0 for none, 1 to 4 in quarters of the busiest day.
[[nodiscard]] int calendarLevel(int answers, int most);
// The tooltip of a calendar day: its date and answers.
[[nodiscard]] QString calendarTip(const CalendarCell& cell, const L10n& l10n);

} // namespace progress
} // namespace lg
