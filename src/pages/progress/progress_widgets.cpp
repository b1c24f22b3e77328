/*
 * Paints the Progress page's drawings with QPainter: a forecast chart with one bar per day, a thin
 * two-share meter, a readiness block made of labelled meter rows, and a twelve-week study
 * calendar. Each widget takes its data through a setter, keeps values already worked out by the
 * progress rules (bar heights, weekday letters, the calendar grid) and calls update(), so
 * paintEvent only places and draws. The calendar works out its geometry from its current width.
 * Painting, hit testing and tooltips all use the same cellSize, gridLeft and cellRect, so a square
 * is found exactly where it is drawn. CipleBlock builds its four rows once, and setCiple fills
 * them in the same order.
 */
#include "pages/progress/progress_widgets.h"

#include "data/l10n.h"
#include "ui/layout_helpers.h"
#include "ui/palette.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lg {

using namespace Qt::StringLiterals;

// ---- forecast

namespace {
// The chart's fixed height. Bars stand on a baseline kLetterRow + 2 above the bottom, which leaves
// 96 − 16 − 2 = 78 pixels for a bar of at most 60 plus the 14-high count row over it.
constexpr int kChartHeight = 96;
constexpr int kLetterRow = 16; // the weekday letters under the bars
constexpr int kCountRow = 14;  // a day's count over its bar
constexpr double kBarOpacity = 0.75;
} // namespace

ForecastChart::ForecastChart(QWidget* parent) : QWidget(parent) {
    setObjectName(u"forecastChart"_s);
    // The height is fixed and the width expands, so the day columns share whatever width the
    // layout gives.
    setFixedHeight(kChartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ForecastChart::setDays(const QList<Stats::ForecastDay>& days, const QString& language) {
    // Keeps at most kForecastDays days, so the scale comes from the kept days only: a busier
    // fifteenth day does not shrink the drawn bars. Heights and letters are worked out here once,
    // and paintEvent reads them by the same index.
    m_days = days.mid(0, progress::kForecastDays);
    const int scale = progress::forecastScale(m_days);
    m_heights.clear();
    m_letters.clear();
    for (const Stats::ForecastDay& day : m_days) {
        m_heights.append(progress::forecastBarHeight(day.n, scale));
        m_letters.append(progress::weekdayLetter(day.day, language));
    }
    update();
}

void ForecastChart::paintEvent(QPaintEvent*) {
    // With no days nothing is painted, which also keeps the column width below from dividing by
    // zero.
    if (m_days.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each day gets an equal column, and its bar is 60 % of that width, held between 4 and 26
    // pixels. A width of 420 over 14 days gives 30-wide columns and 18-wide bars; a width of 700
    // gives 50-wide columns, but the bars stop at 26.
    const double column = double(width()) / double(m_days.size());
    const double barWidth = std::clamp(column * 0.6, 4.0, 26.0);
    // The y the bars stand on: 96 − 16 − 2 = 78, a little above the letter row.
    const double base = kChartHeight - kLetterRow - 2;
    const QFont tiny = uiFont(10);
    const QFont letter = uiFont(11, QFont::Medium);
    for (int i = 0; i < m_days.size(); ++i) {
        const double left = column * i;
        const double h = m_heights[i];
        // The bar is centred in its column and rises from the baseline by its stored height.
        const QRectF bar(left + (column - barWidth) / 2, base - h, barWidth, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kAccent(), kBarOpacity));
        // Corner radii are at most 4 and at most half the bar's width or height, so a 3-high stub
        // gets a 1.5 radius and still draws as a rounded slab.
        painter.drawRoundedRect(bar, std::min(4.0, barWidth / 2), std::min(4.0, h / 2));

        painter.setPen(kMuted());
        painter.setFont(tiny);
        // The count sits in a 14-high strip right over the bar's top, so it follows the bar's
        // height.
        painter.drawText(QRectF(left, bar.top() - kCountRow, column, kCountRow), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(m_days[i].n));
        painter.setFont(letter);
        painter.setPen(kMuted());
        painter.drawText(QRectF(left, kChartHeight - kLetterRow, column, kLetterRow), Qt::AlignCenter, m_letters[i]);
    }
}

// ---- meters

MeterBar::MeterBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Both shares are clamped into 0..1 so neither can be drawn past the track; a missing `full` stays
// missing and means nothing measured.
void MeterBar::setShares(std::optional<double> full, double faint, bool accent) {
    if (full) full = std::clamp(*full, 0.0, 1.0);
    m_full = full;
    m_faint = std::clamp(faint, 0.0, 1.0);
    m_accent = accent;
    update();
}

void MeterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    // Clipping to the rounded track rounds the ends of the grey track and of the faint share,
    // which fillRect would otherwise draw square.
    painter.setClipPath(clip);
    painter.fillRect(track, withAlpha(kMuted(), 0.18));
    const QColor colour = m_accent ? kAccent() : kMuted();
    // The faint share is drawn first, at 30 % of the colour, so the full share covers it where
    // they overlap.
    if (m_faint > 0) painter.fillRect(QRectF(0, 0, track.width() * m_faint, track.height()), withAlpha(colour, 0.3));
    // The full share is drawn only when it is measured and above zero; zero leaves the bare track
    // rather than a rounded dot.
    if (m_full && *m_full > 0) {
        QPainterPath fill;
        // The full share gets its own rounded rectangle, so its right end is rounded as well as
        // its left.
        fill.addRoundedRect(QRectF(0, 0, track.width() * *m_full, track.height()), radius, radius);
        painter.fillPath(fill, colour);
    }
}

// ---- readiness

CipleBlock::CipleBlock(const L10n& l10n, QWidget* parent) : QWidget(parent), m_l10n(l10n) {
    setObjectName(u"cipleBlock"_s);
    auto* column = columnOf(this, 10);

    auto* headline = new QHBoxLayout;
    headline->setSpacing(10);
    // The overall share is set large and bold and shares a bottom edge with the words line beside
    // it.
    m_overall = new ToneLabel({}, 34, Tone::accent, QFont::Bold);
    m_overall->setObjectName(u"cipleOverall"_s);
    m_overall->setWordWrap(false);
    headline->addWidget(m_overall, 0, Qt::AlignBottom);
    m_words = new ToneLabel({}, 13, Tone::muted);
    m_words->setObjectName(u"cipleWords"_s);
    // The 7-pixel bottom margin lifts the smaller words text above the shared bottom edge.
    m_words->setContentsMargins(0, 0, 0, 7);
    headline->addWidget(m_words, 1, Qt::AlignBottom);
    column->addLayout(headline);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(12);
    rows->setVerticalSpacing(10);
    // Only the meter column stretches, so the bars take the spare width while the labels and
    // values keep their natural size.
    rows->setColumnStretch(1, 1);
    // Four rows are made in a fixed order; setCiple fills m_sides[i] from its own table by the
    // same index, so both must keep vocabulary, grammar, listening and production in that order.
    for (int i = 0; i < 4; ++i) {
        Side side{new ToneLabel({}, 13, Tone::text), new MeterBar, new ToneLabel({}, 13, Tone::text, QFont::DemiBold)};
        side.label->setWordWrap(false);
        side.value->setWordWrap(false);
        side.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        side.value->setMinimumWidth(40);
        rows->addWidget(side.label, i, 0);
        rows->addWidget(side.bar, i, 1, Qt::AlignVCenter);
        rows->addWidget(side.value, i, 2);
        m_sides.append(side);
    }
    column->addLayout(rows);

    m_note = new ToneLabel({}, 12, Tone::muted);
    m_note->setObjectName(u"cipleNote"_s);
    column->addWidget(m_note);
}

void CipleBlock::setCiple(const Ciple& ciple) {
    m_overall->setText(progress::percentText(ciple.overall));
    m_words->setText(progress::wordsLine(ciple, m_l10n));
    const struct {
        const char16_t* label;
        std::optional<int> value;
    } sides[] = {{u"Vocabulary", ciple.vocabulary},
                 {u"Grammar", ciple.grammar},
                 {u"Listening", ciple.listening},
                 {u"Production", ciple.production}};
    for (int i = 0; i < m_sides.size(); ++i) {
        const Side& side = m_sides[i];
        const std::optional<int> value = sides[i].value;
        // The side's name is translated on each call, so a language switch shows once setCiple
        // runs again.
        side.label->setText(m_l10n.t(QString::fromUtf16(sides[i].label)));
        // A percentage becomes a share of the bar (72 → 0.72 of the width); a side that is not
        // measured gets no share and shows the bare track.
        side.bar->setShares(value ? std::optional<double>(*value / 100.0) : std::nullopt);
        side.value->setText(progress::percentText(value));
        // The dash of an unmeasured side is muted, and a measured value is drawn in text colour.
        side.value->setTone(value ? Tone::text : Tone::muted);
    }
    m_note->setText(m_l10n.t(u"A proxy, not a prediction. A dash means that side has not been measured yet — which "
                             u"is not the same as zero."_s));
}

// ---- calendar

namespace {
constexpr int kGap = 3;
constexpr int kMonthRow = 16; // month names over the columns
// The smallest and largest square a cell may be, whatever the width.
constexpr int kMinCell = 9;
constexpr int kMaxCell = 20;
constexpr int kRowLabels = 18; // the weekday letters at the left
} // namespace

StudyCalendar::StudyCalendar(const L10n& l10n, QWidget* parent) : QWidget(parent), m_l10n(l10n) {
    setObjectName(u"studyCalendar"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
}

void StudyCalendar::setDays(const QList<Stats::StudyDay>& days) {
    // The grid is rebuilt once per data change. updateGeometry asks the layout to read the size
    // hints again.
    m_grid = progress::calendarGrid(days);
    updateGeometry();
    update();
}

int StudyCalendar::cellSize(int width) const {
    // Room is the width minus the letter column and the 11 gaps between 12 weeks, shared out
    // evenly. Width 300 gives 249 / 12 = 20; width 100 gives 49 / 12 = 4, which is raised to 9.
    const int room = width - kRowLabels - kGap * (progress::kCalendarWeeks - 1);
    return std::clamp(room / progress::kCalendarWeeks, kMinCell, kMaxCell);
}

int StudyCalendar::gridLeft() const {
    // Centred in a wide panel, the letters keeping to its left.
    const int cell = cellSize(width());
    // The grid's full span: letters, 12 cells and 11 gaps. Half of what is left of the width goes
    // on the left, and adding kRowLabels puts column 0 after the letters. Width 400 gives cell 20,
    // span 291, and a grid left of 54 + 18 = 72.
    const int span = kRowLabels + progress::kCalendarWeeks * cell + (progress::kCalendarWeeks - 1) * kGap;
    return std::max(0, (width() - span) / 2) + kRowLabels;
}

int StudyCalendar::heightForWidth(int width) const {
    const int cell = cellSize(width);
    // The month row plus 7 cells and 6 gaps: a 20-pixel cell gives 16 + 140 + 18 = 174.
    return kMonthRow + 7 * cell + 6 * kGap;
}

QSize StudyCalendar::sizeHint() const {
    // The width at which cellSize reaches kMaxCell exactly: 18 + 12 × 23 = 294, and (294 − 18 −
    // 33) / 12 = 20.
    const int width = kRowLabels + progress::kCalendarWeeks * (kMaxCell + kGap);
    return {width, heightForWidth(width)};
}

QSize StudyCalendar::minimumSizeHint() const {
    // Likewise the width at which cellSize falls to kMinCell: 18 + 12 × 12 = 162 gives 111 / 12 =
    // 9.
    const int width = kRowLabels + progress::kCalendarWeeks * (kMinCell + kGap);
    return {width, heightForWidth(width)};
}

QRect StudyCalendar::cellRect(int column, int row) const {
    const int cell = cellSize(width());
    // Columns step right by cell + gap from gridLeft; rows step down by the same amount from under
    // the month row.
    return {gridLeft() + column * (cell + kGap), kMonthRow + row * (cell + kGap), cell, cell};
}

const progress::CalendarCell* StudyCalendar::cellAt(const QPoint& point) const {
    // Scans all 84 squares. A point in a gap, or on a square past lastDay, gives nullptr.
    for (int column = 0; column < progress::kCalendarWeeks; ++column)
        for (int row = 0; row < 7; ++row)
            if (cellRect(column, row).contains(point)) return m_grid.at(column, row);
    return nullptr;
}

bool StudyCalendar::event(QEvent* event) {
    // Only tooltip events are handled here; every other event takes the usual path.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    for (int column = 0; column < progress::kCalendarWeeks; ++column) {
        for (int row = 0; row < 7; ++row) {
            const QRect square = cellRect(column, row);
            const progress::CalendarCell* cell = m_grid.at(column, row);
            // Squares past lastDay and days the service did not report get no tip. A reported day
            // with 0 answers still gets one.
            if (!cell || !cell->answers || !square.contains(help->pos())) continue;
            // The tip goes when the pointer leaves this square, so the next one shows its own.
            QToolTip::showText(help->globalPos(), progress::calendarTip(*cell, m_l10n), this, square);
            return true;
        }
    }
    // Over no reported day, any tip still showing is hidden and the event is ignored.
    QToolTip::hideText();
    event->ignore();
    return true;
}

void StudyCalendar::paintEvent(QPaintEvent*) {
    if (m_grid.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString language = m_l10n.language();
    // Day and month names follow the interface language; any language other than pt or ru falls
    // back to UK English.
    const QLocale locale = language == u"pt"   ? QLocale(QLocale::Portuguese, QLocale::Portugal)
                           : language == u"ru" ? QLocale(QLocale::Russian, QLocale::Russia)
                                               : QLocale(QLocale::English, QLocale::UnitedKingdom);
    const int cell = cellSize(width());

    // Monday, Wednesday and Friday name their rows; every row would crowd the small squares.
    painter.setFont(uiFont(10));
    painter.setPen(kMuted());
    for (const int row : {0, 2, 4}) {
        const QRect square = cellRect(0, row);
        // standaloneDayName counts 1 as Monday, so row 0 gives Monday, row 2 Wednesday and row 4
        // Friday.
        painter.drawText(QRect(square.left() - kRowLabels, square.top(), kRowLabels - 4, cell),
                         Qt::AlignRight | Qt::AlignVCenter, locale.standaloneDayName(row + 1, QLocale::NarrowFormat));
    }
    // A month's name over the column where it starts; the first column names the month it is in
    // only when the next month does not start right after it.
    const auto startsMonth = [this](int column) {
        // Gives the 1st of a month that falls within this column's week, or an invalid date when
        // there is none.
        const QDate monday = m_grid.firstMonday.addDays(7 * column);
        for (int row = 0; row < 7; ++row)
            if (monday.addDays(row).day() == 1) return monday.addDays(row);
        return QDate();
    };
    int lastLabelEnd = -1000;
    for (int column = 0; column < progress::kCalendarWeeks; ++column) {
        QDate named = startsMonth(column);
        // From a first Monday of 3 March, the 1st of April falls only in column 4, so column 0 is
        // labelled March. From 17 March, column 2 holds 1 April, so column 0 stays unlabelled.
        if (column == 0 && !named.isValid() && !startsMonth(1).isValid() && !startsMonth(2).isValid())
            named = m_grid.firstMonday;
        if (!named.isValid()) continue;
        const QString name = locale.standaloneMonthName(named.month(), QLocale::ShortFormat);
        const QRect square = cellRect(column, 0);
        // A name that would start within 6 pixels of the previous name's end is skipped; the start
        // value of −1000 lets the first name always be drawn.
        if (square.left() < lastLabelEnd + 6) continue;
        const int textWidth = painter.fontMetrics().horizontalAdvance(name);
        painter.drawText(QRect(square.left(), 0, textWidth + 2, kMonthRow - 3), Qt::AlignLeft | Qt::AlignBottom, name);
        lastLabelEnd = square.left() + textWidth;
    }

    painter.setPen(Qt::NoPen);
    // Opacity by level; level 0 is painted grey instead, so its entry is never read.
    static constexpr double kLevelOpacity[] = {0.0, 0.3, 0.5, 0.75, 1.0};
    for (int column = 0; column < progress::kCalendarWeeks; ++column) {
        for (int row = 0; row < 7; ++row) {
            const progress::CalendarCell* day = m_grid.at(column, row);
            if (!day) continue;
            // An unreported day counts as 0 answers and gets the same grey square as a day with
            // none.
            const int level = progress::calendarLevel(day->answers.value_or(0), m_grid.most);
            painter.setBrush(level == 0 ? withAlpha(kMuted(), 0.16) : withAlpha(kAccent(), kLevelOpacity[level]));
            painter.drawRoundedRect(QRectF(cellRect(column, row)), 3, 3);
        }
    }
}

} // namespace lg
