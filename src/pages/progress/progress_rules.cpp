/*
 * Turns the service's progress data into what the Progress widgets draw: the order in which units
 * are taught and which are open, percentage and count texts, tones, the totals line, forecast bar
 * heights and the study-calendar grid. Every function takes plain values, with an L10n where text
 * is involved, and keeps no state beyond its constant lookup tables. localeOf picks the QLocale
 * used for weekday letters and calendar dates.
 */
#include "pages/progress/progress_rules.h"

#include "core/l10n/l10n.h"
#include "data/l10n.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace lg::progress {

using namespace Qt::StringLiterals;

namespace {

// Counted in tenths so that orderedUnits can compare in integers.
constexpr int kOpenTenths = 7; // of a unit's cards started before the next one opens

QLocale localeOf(const QString& language) {
    if (language == u"pt") return QLocale(QLocale::Portuguese, QLocale::Portugal);
    if (language == u"ru") return QLocale(QLocale::Russian, QLocale::Russia);
    // Any other language falls back to British English.
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

} // namespace

// Returns function-local statics, so the reference stays valid. An unknown course gets the empty
// list, and orderedUnits then keeps the service's order.
const QStringList& teachingOrder(const QString& course) {
    static const QStringList pt = {
        u"basics"_s,    u"frases"_s,     u"numeros"_s,    u"verbos"_s,     u"tempo"_s,      u"comida"_s,
        u"adjetivos"_s, u"familia"_s,    u"casa"_s,       u"cidade"_s,     u"burocracia"_s, u"trabalho"_s,
        u"madeira"_s,   u"fado"_s,       u"siglas"_s,     u"referencia"_s, u"natureza"_s,   u"roupa"_s,
        u"corpo"_s,     u"lugar"_s,      u"sentimentos"_s, u"adverbios"_s, u"gramatica"_s,  u"mine"_s};
    static const QStringList en = {u"glue"_s,   u"work"_s,  u"meetings"_s, u"writing"_s, u"social"_s,
                                   u"data"_s,   u"money"_s, u"life"_s,     u"mine"_s};
    static const QStringList none;
    if (course == u"pt") return pt;
    if (course == u"en") return en;
    return none;
}

double startedShare(const UnitStat& unit) {
    // A unit with no cards gives 0 instead of dividing by zero. For example, 3 started of 12 gives
    // 0.25.
    return unit.total > 0 ? double(unit.started) / double(unit.total) : 0.0;
}

double learnedShare(const UnitStat& unit) {
    return unit.total > 0 ? double(unit.learned) / double(unit.total) : 0.0;
}

// Example for pt: the service sends verbos, basics, extra and then basics again. The names are
// verbos, basics, extra; the sorted list is basics (with the second record's numbers), verbos,
// extra. Units missing from the teaching order follow in the service's order.
QList<OrderedUnit> orderedUnits(const QString& course, const QList<UnitStat>& units) {
    // A repeated name keeps the place of its first record and the numbers of its last.
    QStringList names;
    QHash<QString, UnitStat> byName;
    for (const UnitStat& unit : units) {
        if (!byName.contains(unit.unit)) names.append(unit.unit);
        byName.insert(unit.unit, unit);
    }
    const QStringList& order = teachingOrder(course);
    QStringList sorted;
    for (const QString& name : order)
        if (byName.contains(name)) sorted.append(name);
    for (const QString& name : names)
        if (!order.contains(name)) sorted.append(name);

    QList<OrderedUnit> out;
    // The first unit is always open. Each later one opens only if the one before it was open, has
    // cards, and started × 10 ≥ total × 7. For example, 7 of 10 gives 70 ≥ 70 and opens; 6 of 9
    // gives 60 < 63 and stays closed. Once one is closed, every later unit is closed too. qint64
    // keeps the products from overflowing.
    bool open = true;
    for (const QString& name : sorted) {
        const UnitStat& unit = byName[name];
        out.append({unit, open});
        // Reaching the share exactly is enough (7 of 10 opens the next unit): compared in integers,
        // so no rounding of started / total can fall just short of it.
        open = open && unit.total > 0 && qint64(unit.started) * 10 >= qint64(unit.total) * kOpenTenths;
    }
    return out;
}

QString exerciseLabel(const QString& key) {
    static const QHash<QString, QString> labels = {
        {u"app_term_trans"_s, u"Word → meaning (app)"_s},
        {u"app_trans_term"_s, u"Meaning → word (app)"_s},
        {u"app_listen"_s, u"Listen and choose (app)"_s},
        {u"t_ru"_s, u"Word → meaning"_s},
        {u"term_trans"_s, u"Word → meaning"_s},
        {u"ru_t"_s, u"Meaning → word"_s},
        {u"trans_term"_s, u"Meaning → word"_s},
        {u"audio"_s, u"Listen and choose"_s},
        {u"dictation"_s, u"Dictation"_s},
        {u"cloze"_s, u"Fill the gap"_s},
        {u"drill"_s, u"Grammar drill"_s},
        {u"voice"_s, u"Pronunciation"_s},
        {u"type"_s, u"Typed answer"_s},
        {u"app_talk"_s, u"Coach (app)"_s},
    };
    // Several keys share a label. An unknown key comes back as itself.
    return labels.value(key, key);
}

QString percentText(std::optional<int> value) {
    // For example, 87 gives "87%", and a missing value gives a dash.
    return value ? QString::number(*value) + u'%' : u"—"_s;
}

Tone shareTone(std::optional<int> pct) {
    if (!pct) return Tone::muted;
    // The limits are inclusive: 80 gives accent, 79 and 60 give accent2, 59 gives red.
    if (*pct >= 80) return Tone::accent;
    if (*pct >= 60) return Tone::accent2;
    return Tone::red;
}

QString countText(qint64 n, const L10n& l10n) {
    return l10n::count(n, l10n.language());
}

namespace {
// A count with its noun; one is its own key, since "1 respostas" is not Portuguese.
QString counted(qint64 n, const QString& many, const QString& one, const L10n& l10n) {
    // The singular key is translated whole, with no number put into it.
    if (n == 1) return l10n.t(one);
    return l10n::fill(l10n.t(many), {{u"n", countText(n, l10n)}});
}
} // namespace

QString totalsLine(const Stats& stats, const L10n& l10n) {
    // The answers and the two deck sizes are always there.
    QString line = counted(stats.answers, u"{n} answers"_s, u"1 answer"_s, l10n) + u" · "_s +
                   l10n::fill(l10n.t(u"{pt} pt + {en} en in the deck"_s),
                              {{u"pt", countText(stats.ptWords, l10n)}, {u"en", countText(stats.enWords, l10n)}});
    // The drills part is left out when there are none.
    if (stats.drills >= 1) line += u" · "_s + counted(stats.drills, u"{n} drills"_s, u"1 drill"_s, l10n);
    return line;
}

QString wordsLine(const Ciple& ciple, const L10n& l10n) {
    return l10n::fill(l10n.t(u"{learned} of {target} A2 words"_s),
                      {{u"learned", countText(ciple.wordsLearned, l10n)},
                       {u"target", countText(ciple.wordsTarget, l10n)}});
}

int forecastScale(const QList<Stats::ForecastDay>& days) {
    int scale = 1;
    // Starts at 1, so an empty or all-zero forecast gives a scale of 1 and never a zero divisor.
    // The busiest day sets the full height.
    for (const Stats::ForecastDay& day : days) scale = std::max(scale, day.n);
    return scale;
}

int forecastBarHeight(int n, int scale) {
    const double height = 60.0 * double(n) / double(std::max(scale, 1));
    // Out of 60 pixels. For example, 5 against a scale of 20 gives 15. A zero day is raised to a
    // 3-pixel stub, and a value above the scale is cut to 60.
    return std::clamp(int(std::lround(height)), 3, 60);
}

QString weekdayLetter(const QString& day, const QString& language) {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // An unreadable date falls back to Monday.
    const int weekday = date.isValid() ? date.dayOfWeek() : 1;
    return localeOf(language).standaloneDayName(weekday, QLocale::NarrowFormat);
}

const CalendarCell* CalendarGrid::at(int column, int row) const {
    // Cells run column by column: a column is a week and a row a weekday, from 0 for Monday to 6
    // for Sunday. A position outside the cells gives nullptr, including the days after lastDay in
    // the last week.
    const qsizetype index = qsizetype(column) * 7 + row;
    if (column < 0 || row < 0 || row > 6 || index >= cells.size()) return nullptr;
    return &cells[index];
}

CalendarGrid calendarGrid(const QList<Stats::StudyDay>& days) {
    QHash<QDate, int> answers;
    QDate last;
    for (const Stats::StudyDay& day : days) {
        const QDate date = QDate::fromString(day.date, Qt::ISODate);
        // Unreadable dates are skipped. For a repeated date, the last entry's answers win.
        if (!date.isValid()) continue;
        answers.insert(date, day.answers);
        if (!last.isValid() || date > last) last = date;
    }
    CalendarGrid grid;
    // With no readable date the grid stays empty and its lastDay invalid.
    if (!last.isValid()) return grid;
    grid.lastDay = last;
    // Steps back from the last day to the Monday of its week (a Wednesday, day 3, moves back 2
    // days), then back kCalendarWeeks − 1 whole weeks more.
    grid.firstMonday = last.addDays(1 - last.dayOfWeek()).addDays(-7 * (kCalendarWeeks - 1));
    for (QDate date = grid.firstMonday; date <= last; date = date.addDays(1)) {
        const auto found = answers.constFind(date);
        // Days with no entry keep an empty count, and entries before firstMonday are dropped. The
        // cells stop at the last day, so the last week may be partial.
        CalendarCell cell{date, std::nullopt};
        if (found != answers.constEnd()) {
            cell.answers = *found;
            grid.most = std::max(grid.most, *found);
        }
        grid.cells.append(cell);
    }
    return grid;
}

int calendarLevel(int answers, int most) {
    if (answers <= 0 || most <= 0) return 0;
    // Example with most = 20: 1 answer gives 1, 10 gives 2, 11 gives 3 (the ceiling of 2.2), and
    // 20 gives 4.
    return std::clamp(int(std::ceil(4.0 * double(answers) / double(most))), 1, 4);
}

QString calendarTip(const CalendarCell& cell, const L10n& l10n) {
    const QString date = localeOf(l10n.language()).toString(cell.date, u"ddd d MMM yyyy"_s);
    // A cell with no entry counts as 0 answers. The date is written in the interface language's
    // locale.
    const int n = cell.answers.value_or(0);
    if (n == 1) return l10n::fill(l10n.t(u"{date} · 1 answer"_s), {{u"date", date}});
    return l10n::fill(l10n.t(u"{date} · {n} answers"_s), {{u"date", date}, {u"n", countText(n, l10n)}});
}

} // namespace lg::progress
