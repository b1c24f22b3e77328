/*
 * Builds every widget of the Progress page once, in the constructor, and redraws them in place
 * whenever the controller emits changed(). The constructor sets up three row pools whose factories
 * add new rows to the exercise, weak-card and unit layouts. render() decides which of the pair
 * prompt, spinner and scroll list is visible, then renderStats fills the number sections and
 * renderUnits the unit rows, passing each pool the count the data has. Loads start from showEvent,
 * the title's refresh button or F5, all through reload(). A tap on a slipping card reaches the
 * host's entry sheet through openWeak.
 */
#include "pages/progress/progress_page.h"

#include "core/study/study_sets.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "pages/page_host.h"
#include "pages/progress/progress_widgets.h"
#include "services/app_services.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/page_title.h"
#include "ui/pair_prompt.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/section_label.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
// Icon glyphs for the refresh button, the offline mark, the totals panel and the lock on closed
// units, passed to iconButton and iconPixmap.
inline constexpr IconGlyph kRefresh{0xe5d5};
inline constexpr IconGlyph kCloudOff{0xe2c1};
inline constexpr IconGlyph kHistory{0xe889};
inline constexpr IconGlyph kLock{0xe897};
} // namespace glyph

// Used under every section and also under the no-numbers panel and the totals panel, so those gaps
// match the sections'.
constexpr int kSectionGap = 18;

// A section: its caption over its panel, and the note under it when there is one.
QWidget* section(const L10n& l10n, const QString& caption, QWidget* panel, ToneLabel* note = nullptr) {
    // The note gets its side margins of 4 and top margin of 8 here, so callers hand in a bare
    // label.
    auto* holder = new QWidget;
    auto* column = columnOf(holder, 0);
    column->addWidget(new SectionLabel(l10n, caption));
    column->addWidget(panel);
    if (note) {
        note->setContentsMargins(4, 8, 4, 0);
        column->addWidget(note);
    }
    // Callers that must hide a section keep this returned widget and toggle it, so the caption and
    // the note go with the panel.
    return withGapBelow(holder, kSectionGap);
}

} // namespace

// The pool factories below read m_exerciseList, m_weakList and m_unitList when they are called,
// not when they are stored. Those layouts are only assigned later, in the build functions, so no
// pool may make a row before buildExercises, buildWeakest and buildUnits have run; the first
// render() at the end of this constructor is the earliest call.
ProgressPage::ProgressPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_controller(new ProgressController(services, this)),
      m_exerciseRows([this](int index) {
          // The index only names the row. Each new row is appended to the layout, so pool row i is
          // the i-th widget there.
          auto* row = new QWidget;
          row->setObjectName(u"exerciseRow_%1"_s.arg(index));
          auto* layout = rowOf(row, 10);
          layout->setContentsMargins(0, 5, 0, 5);
          auto* name = new ToneLabel({}, 14, Tone::text);
          layout->addWidget(name, 1);
          auto* count = new ToneLabel({}, 12, Tone::muted);
          count->setWordWrap(false);
          layout->addWidget(count, 0, Qt::AlignVCenter);
          // The share neither wraps nor shrinks below 44 and is right-aligned, so the percentages
          // line up in one column across rows while the name takes the spare width.
          auto* share = new ToneLabel({}, 14, Tone::muted, QFont::DemiBold);
          share->setWordWrap(false);
          share->setMinimumWidth(44);
          share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          layout->addWidget(share, 0, Qt::AlignVCenter);
          m_exerciseList->addWidget(row);
          return ExerciseRow{row, name, count, share};
      }),
      m_weakRows([this](int index) {
          auto* row = new ListRow(ListRow::Frame::hover);
          row->setObjectName(u"weakRow_%1"_s.arg(index));
          row->setRowMargins(8, 8, 8, 8);
          auto* line = new QWidget;
          auto* layout = rowOf(line, 0);
          auto* term = new ToneLabel({}, 14, Tone::text, QFont::DemiBold);
          term->setObjectName(u"weakTerm"_s);
          term->setWordWrap(false);
          auto* trans = new ElidedLabel;
          trans->setObjectName(u"weakTrans"_s);
          trans->setTone(Tone::muted);
          followLook(trans, [trans] { trans->setTextFont(uiFont(14)); });
          layout->addWidget(term);
          layout->addSpacing(8); // the two spaces between the term and its meaning
          // The meaning gives way first in a narrow window.
          layout->addWidget(trans, 1);
          row->addLineWidget(line);
          auto* lapses = new ToneLabel({}, 13, Tone::red, QFont::DemiBold);
          lapses->setWordWrap(false);
          // Clicks on the lapse count fall through to the ListRow, so tapping anywhere on the row
          // opens the card.
          lapses->setAttribute(Qt::WA_TransparentForMouseEvents);
          row->setTrailing(lapses);
          // The row keeps its index, not a card. openWeak looks the card up in the statistics at
          // click time, so a reused row opens whatever card now sits in that position.
          connect(row, &ListRow::clicked, this, [this, index] { openWeak(index); });
          m_weakList->addWidget(row);
          return WeakRow{row, term, trans, lapses};
      }),
      m_unitRows([this](int index) {
          auto* inner = new QWidget;
          auto* column = columnOf(inner, 8);
          auto* top = new QHBoxLayout;
          top->setSpacing(6);
          auto* lock = new QLabel;
          lock->setObjectName(u"unitLock"_s);
          // The fixed size matches the 16-pixel glyph drawn into it. Only visibility changes per
          // unit.
          lock->setFixedSize(16, 16);
          followLook(lock, [lock] {
              lock->setPixmap(iconPixmap(glyph::kLock, 16, kMuted(), true, lock->devicePixelRatioF()));
          });
          top->addWidget(lock, 0, Qt::AlignVCenter);
          auto* name = new ToneLabel({}, 14, Tone::text, QFont::DemiBold);
          top->addWidget(name, 1);
          auto* count = new ToneLabel({}, 13, Tone::muted);
          count->setWordWrap(false);
          top->addWidget(count, 0, Qt::AlignVCenter);
          column->addLayout(top);
          // Filled in renderUnits with the learned share, the started share and whether the unit
          // is open.
          auto* bar = new MeterBar;
          column->addWidget(bar);
          auto* panel = new Panel(inner, 12);
          panel->setObjectName(u"unitRow_%1"_s.arg(index));
          m_unitList->addWidget(panel);
          return UnitRow{panel, lock, name, count, bar};
      }) {
    setObjectName(u"progressPage"_s);
    // The page itself can hold focus, so the F5 shortcut with WidgetWithChildrenShortcut context
    // still fires when no child control has focus.
    setFocusPolicy(Qt::StrongFocus);
    const L10n& l10n = services.l10n();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The pair prompt, the spinner and the scroll list share this column. render() keeps exactly
    // one of them visible.
    m_pairPrompt = new PairPrompt(services, this);
    m_pairPrompt->setTitle(u"Progress"_s);
    column->addWidget(m_pairPrompt, 1);

    m_spinner = new Spinner(32, this);
    m_spinner->setObjectName(u"progressSpinner"_s);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_list = new QScrollArea(this);
    m_list->setObjectName(u"progressList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and with no horizontal bar long rows wrap or elide
    // instead of scrolling sideways.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(u"progressListContent"_s);
    auto* list = columnOf(inner, 0);
    list->setContentsMargins(16, 8, 16, 16);
    list->addWidget(withGapBelow(buildHeader(services), 14));

    // Shown in place of m_numbers when the state has no statistics; render() toggles the two
    // opposite each other.
    m_noNumbersText = new ToneLabel({}, 14, Tone::muted);
    m_noNumbers = withGapBelow(new Panel(m_noNumbersText, 16), kSectionGap);
    m_noNumbers->setObjectName(u"noNumbers"_s);
    list->addWidget(m_noNumbers);

    m_numbers = new QWidget;
    m_numbers->setObjectName(u"progressNumbers"_s);
    auto* numbers = columnOf(m_numbers, 0);
    numbers->addWidget(withGapBelow(buildTiles(), 10));
    numbers->addWidget(withGapBelow(buildTotals(), kSectionGap));
    numbers->addWidget(buildForecast(l10n));
    numbers->addWidget(buildCalendar(l10n));
    numbers->addWidget(buildCiple(l10n));
    numbers->addWidget(buildExercises(l10n));
    numbers->addWidget(buildWeakest(l10n));
    list->addWidget(m_numbers);
    // The units sit outside m_numbers, so they still show when there are no statistics to show.
    list->addWidget(buildUnits(l10n));
    list->addStretch(1);
    m_list->setWidget(inner);
    column->addWidget(m_list, 1);

    // F5 is no widget's key, so a shortcut cannot take it from a focused control.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 acts only while focus is inside this page, not on the shell's other pages.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &ProgressPage::reload);

    // The first render() shows the initial state: loading with nothing held, so the spinner. No
    // load starts here; the first one starts in showEvent.
    connect(m_controller, &ProgressController::changed, this, &ProgressPage::render);
    render();
}

ProgressPage::~ProgressPage() = default;

// Starts the controller's load without waiting for it. Its results reach the page only through
// changed() and render().
void ProgressPage::reload() {
    detach(m_controller->refresh(), "progress load");
}

// Translates at draw time. Each render() sets all its texts again, so the controller's
// settingsChanged forwarding redraws them in the new language.
QString ProgressPage::t(const QString& english) const {
    return m_controller->l10n().t(english);
}

// ---- building, once

QWidget* ProgressPage::buildHeader(AppServices& services) {
    // The offline mark and the refresh button live in the title. render() sets the mark's
    // visibility and the button's enabled state and tip.
    m_offline = new QLabel;
    m_offline->setObjectName(u"progressOffline"_s);
    m_offline->setFixedSize(22, 22);
    followLook(m_offline, [this] {
        m_offline->setPixmap(iconPixmap(glyph::kCloudOff, 20, kMuted(), true, m_offline->devicePixelRatioF()));
    });
    // Built with no tip; render() gives it the translated "Refresh" plus the F5 hint.
    m_refresh = iconButton(glyph::kRefresh, 20, Tone::muted, QString());
    m_refresh->setObjectName(u"progressRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, &ProgressPage::reload);
    auto* title = new PageTitle(u"Progress"_s, services, {m_offline, m_refresh});
    // Forwarded as the page's own signal for the shell.
    connect(title, &PageTitle::menuRequested, this, &ProgressPage::menuRequested);
    return title;
}

// Makes three tiles. renderStats reads its table of three entries up to m_tiles.size(), so the two
// counts must change together.
QWidget* ProgressPage::buildTiles() {
    auto* row = new QWidget;
    auto* layout = rowOf(row, 10);
    for (int i = 0; i < 3; ++i) {
        auto* inner = new QWidget;
        auto* column = columnOf(inner, 2);
        auto* value = new ToneLabel({}, 26, Tone::accent, QFont::Bold);
        value->setWordWrap(false);
        column->addWidget(value);
        auto* label = new ToneLabel({}, 12, Tone::muted);
        column->addWidget(label);
        // The stretch keeps the value and label at the top when a neighbour tile grows taller from
        // a wrapped label. The equal stretch of 1 gives the tiles equal widths.
        column->addStretch(1);
        auto* panel = new Panel(inner, 14);
        panel->setObjectName(u"statTile_%1"_s.arg(i));
        layout->addWidget(panel, 1);
        m_tiles.append(Tile{value, label});
    }
    return row;
}

QWidget* ProgressPage::buildTotals() {
    auto* inner = new QWidget;
    auto* row = rowOf(inner, 10);
    auto* icon = new QLabel;
    icon->setFixedSize(20, 20);
    followLook(icon, [icon] { icon->setPixmap(iconPixmap(glyph::kHistory, 20, kMuted(), true, icon->devicePixelRatioF())); });
    // Top-aligned so the icon stays beside the first line when the totals wrap.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_totals = new ToneLabel({}, 13, Tone::muted);
    m_totals->setObjectName(u"progressTotals"_s);
    row->addWidget(m_totals, 1, Qt::AlignVCenter);
    return new Panel(inner, 14);
}

QWidget* ProgressPage::buildForecast(const L10n& l10n) {
    m_chart = new ForecastChart;
    m_forecastNote = new ToneLabel({}, 12, Tone::muted);
    // m_forecast is the whole section, so renderStats hides the caption and note with the chart
    // when there are no forecast days.
    m_forecast = section(l10n, u"The load ahead"_s, new Panel(m_chart, 14), m_forecastNote);
    return m_forecast;
}

QWidget* ProgressPage::buildCalendar(const L10n& l10n) {
    m_calendar = new StudyCalendar(l10n);
    m_calendarNote = new ToneLabel({}, 12, Tone::muted);
    m_calendarNote->setObjectName(u"calendarNote"_s);
    m_calendarPart = section(l10n, u"Study days"_s, new Panel(m_calendar, 14), m_calendarNote);
    return m_calendarPart;
}

QWidget* ProgressPage::buildCiple(const L10n& l10n) {
    m_ciple = new CipleBlock(l10n);
    // Not kept: this section shows whenever m_numbers does.
    return section(l10n, u"CIPLE readiness"_s, new Panel(m_ciple, 16));
}

QWidget* ProgressPage::buildExercises(const L10n& l10n) {
    auto* inner = new QWidget;
    // The layout the exercise row factory appends to. It must exist before the first render.
    m_exerciseList = columnOf(inner, 0);
    m_exercises = section(l10n, u"By exercise"_s, new Panel(inner, 12));
    return m_exercises;
}

QWidget* ProgressPage::buildWeakest(const L10n& l10n) {
    auto* inner = new QWidget;
    m_weakList = columnOf(inner, 0);
    m_weakestNote = new ToneLabel({}, 12, Tone::muted);
    m_weakest = section(l10n, u"Keeps slipping"_s, new Panel(inner, 6), m_weakestNote);
    return m_weakest;
}

// Built by hand rather than with section() because the note goes above the rows and the no-units
// panel shares the column.
QWidget* ProgressPage::buildUnits(const L10n& l10n) {
    auto* holder = new QWidget;
    auto* column = columnOf(holder, 0);
    column->addWidget(new SectionLabel(l10n, u"Units"_s));
    // Above the list, which runs long: what the bars mean is read before them.
    m_unitsNote = new ToneLabel({}, 12, Tone::muted);
    m_unitsNote->setObjectName(u"unitsNote"_s);
    m_unitsNote->setWordWrap(true);
    m_unitsNote->setContentsMargins(4, 0, 4, 10);
    column->addWidget(m_unitsNote);
    auto* rows = new QWidget;
    m_unitList = columnOf(rows, 8);
    column->addWidget(rows);
    m_noUnitsText = new ToneLabel({}, 14, Tone::muted);
    m_noUnits = new Panel(m_noUnitsText, 16);
    m_noUnits->setObjectName(u"noUnits"_s);
    column->addWidget(m_noUnits);
    return holder;
}

// ---- drawing the state, in place

void ProgressPage::render() {
    const ProgressController::State& s = m_controller->state();
    m_pairPrompt->setVisible(!s.paired);
    // Only a first load shows the spinner: a reload keeps the numbers in view until new ones come,
    // so coming back to the page does not flash it empty.
    const bool firstLoad = s.loading && !s.stats && s.units.isEmpty();
    // Example: a reload while statistics are held has loading true but stats set, so firstLoad is
    // false and the list stays in view. Unpaired, the spinner and the list are both hidden and
    // only the prompt shows.
    m_spinner->setVisible(s.paired && firstLoad);
    m_list->setVisible(s.paired && !firstLoad);
    // Only the button is gated. F5 still reaches reload() during a load, and the controller's
    // ticket keeps only the newest load's result.
    m_refresh->setEnabled(!s.loading);

    m_offline->setVisible(s.offline);
    m_offline->setToolTip(t(u"Saved numbers — no connection"_s));
    // The mark is an icon-only label, so screen readers get the tooltip's text.
    m_offline->setAccessibleName(m_offline->toolTip());
    setButtonTip(m_refresh, t(u"Refresh"_s) + u" (F5)"_s);

    m_noNumbersText->setText(t(u"No numbers yet — they need a connection the first time."_s));
    m_noNumbers->setVisible(!s.stats);
    m_numbers->setVisible(s.stats.has_value());
    // Without statistics the number widgets keep their old contents but stay hidden.
    if (s.stats) renderStats(*s.stats);
    renderUnits();
}

void ProgressPage::renderStats(const Stats& stats) {
    const L10n& l10n = m_controller->l10n();
    // English labels, translated on each draw, in the order the tiles were built from left to
    // right. Retention is optional and shows as a dash when absent.
    const struct {
        const char16_t* label;
        QString value;
    } tiles[] = {{u"Learned", progress::countText(stats.learned, l10n)},
                 {u"Due now", progress::countText(stats.dueNow, l10n)},
                 {u"Retention", progress::percentText(stats.retention30d)}};
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i].value->setText(tiles[i].value);
        m_tiles[i].label->setText(t(QString::fromUtf16(tiles[i].label)));
    }
    m_totals->setText(progress::totalsLine(stats, l10n));

    m_forecast->setVisible(!stats.forecast.isEmpty());
    // The chart gets the days even when the section is hidden, so it never keeps an older
    // forecast.
    m_chart->setDays(stats.forecast, l10n.language());
    m_forecastNote->setText(
        t(u"Knowing Thursday is heavy is actionable. Knowing you studied 41 days running is not."_s));

    // An older service sends no days: no calendar rather than an empty one.
    m_calendarPart->setVisible(stats.days.has_value());
    // An absent list clears the calendar rather than leaving the previous days in it.
    m_calendar->setDays(stats.days.value_or(QList<Stats::StudyDay>()));
    m_calendarNote->setText(t(u"Answers per day over the last 12 weeks — the deeper the colour, the more."_s));

    m_ciple->setCiple(stats.ciple);

    m_exercises->setVisible(!stats.byExercise.isEmpty());
    m_exerciseRows.show(int(stats.byExercise.size()));
    for (int i = 0; i < stats.byExercise.size(); ++i) {
        const Stats::ExerciseShare& share = stats.byExercise[i];
        const ExerciseRow& row = m_exerciseRows[i];
        // exerciseLabel maps the service's key to an English label; an unknown key goes to t() as
        // it stands.
        row.name->setText(t(progress::exerciseLabel(share.exercise)));
        row.count->setText(progress::countText(share.n, l10n));
        row.share->setText(progress::percentText(share.pct));
        // For example, 85 gives accent, 65 gives accent2, 40 gives red and a missing share gives
        // muted.
        row.share->setTone(progress::shareTone(share.pct));
    }

    constexpr int kWeakShown = 6;
    // Example: nine slipping cards give six rows, and none hides the section. The rows are the
    // first entries in order, which is what openWeak relies on when it indexes by row.
    const int weak = int(std::min<qsizetype>(stats.weakest.size(), kWeakShown));
    m_weakest->setVisible(weak > 0);
    m_weakRows.show(weak);
    for (int i = 0; i < weak; ++i) {
        const Stats::WeakCard& card = stats.weakest[i];
        const WeakRow& row = m_weakRows[i];
        row.term->setText(card.term);
        row.trans->setText(card.trans);
        // The number of lapses with a multiplication sign, such as 3×.
        row.lapses->setText(QString::number(card.lapses) + u"×"_s);
        // The row is the clickable widget, so it carries the term and its meaning for screen
        // readers.
        row.widget->setAccessibleName(card.term + u" — "_s + card.trans);
    }
    m_weakestNote->setText(t(u"Cards you keep failing. Usually the card is badly made, not you — a word with two "
                             u"meanings, or a translation too vague to aim at."_s));
}

void ProgressPage::renderUnits() {
    // Already sorted into teaching order, each unit flagged open or closed.
    const QList<progress::OrderedUnit> units = m_controller->orderedUnits();
    m_unitRows.show(int(units.size()));
    for (int i = 0; i < units.size(); ++i) {
        const progress::OrderedUnit& unit = units[i];
        const UnitRow& row = m_unitRows[i];
        row.lock->setVisible(!unit.open);
        // By its title in the interface language, as the study sets are named everywhere else.
        row.name->setText(t(studySetTitle(unit.unit.unit)));
        row.name->setTone(unit.open ? Tone::text : Tone::muted);
        // Cards learned over the unit's total, such as 12/40.
        row.count->setText(u"%1/%2"_s.arg(unit.unit.learned).arg(unit.unit.total));
        row.bar->setShares(progress::learnedShare(unit.unit), progress::startedShare(unit.unit), unit.open);
        // Placeholders are filled after translation, so a translation can move them around.
        row.widget->setToolTip(l10n::fill(t(u"{learned} learned · {started} started · {total} cards"_s),
                                         {{u"learned", QString::number(unit.unit.learned)},
                                          {u"started", QString::number(unit.unit.started)},
                                          {u"total", QString::number(unit.unit.total)}}));
    }
    m_unitsNote->setText(t(u"The number and the full bar are the cards learned; the lighter bar, the cards started. "
                           u"A unit opens once 70 % of the one before it is started."_s));
    m_unitsNote->setVisible(!units.isEmpty());
    m_noUnitsText->setText(t(u"No unit data yet — answer a few cards first."_s));
    // With no units, the no-units panel replaces both the note and the list.
    m_noUnits->setVisible(units.isEmpty());
}

// ---- events and actions

void ProgressPage::openWeak(int index) {
    const std::optional<Stats>& stats = m_controller->state().stats;
    // Checked against the current statistics, which may have been replaced since the row was
    // drawn. Without statistics nothing opens.
    if (!stats || index >= stats->weakest.size()) return;
    // weakCard prefers the cached deck's copy, so the sheet gets the full card when one exists.
    m_host.showEntrySheet(m_controller->weakCard(stats->weakest.at(index)));
}

void ProgressPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Answers given elsewhere since the last load move the numbers: coming back shows them. A load
    // already running (the first, or one the pairing started) is enough.
    if (!m_shownBefore || !m_controller->state().loading) reload();
    m_shownBefore = true;
}

} // namespace lg
