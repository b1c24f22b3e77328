#pragma once
// The Progress page: the learner's numbers as the service computes them — learned, due, retention,
// the totals, the coming days' load, the study days behind, readiness for the A2 examination,
// success by exercise, the cards that keep failing and the course's units. Built once and updated
// in place from the controller's state (docs/page-pattern.md). It loads when shown, so nothing is
// asked of the service for a page nobody opens; F5 or the title's button loads again.

#include "pages/progress/progress_controller.h"
#include "ui/row_pool.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lg {

class AppServices;
class CipleBlock;
class ElidedLabel;
class ForecastChart;
class ListRow;
class MeterBar;
class PageHost;
class PairPrompt;
class Spinner;
class StudyCalendar;
class ToneLabel;

class ProgressPage : public QWidget {
    Q_OBJECT
  public:
    ProgressPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);
    ~ProgressPage() override;

    [[nodiscard]] ProgressController& controller() { return *m_controller; }

  signals:
    // The title's menu button: the shell opens the drawer.
    void menuRequested();

  protected:
    // Every showing of the page loads the numbers anew.
    void showEvent(QShowEvent* event) override;

  private:
    struct Tile {
        ToneLabel* value;
        ToneLabel* label;
    };
    struct ExerciseRow {
        QWidget* widget;
        ToneLabel* name;
        ToneLabel* count;
        ToneLabel* share;
    };
    struct WeakRow {
        ListRow* widget;
        ToneLabel* term;
        ElidedLabel* trans;
        ToneLabel* lapses;
    };
    struct UnitRow {
        QWidget* widget;
        QLabel* lock;
        ToneLabel* name;
        ToneLabel* count;
        MeterBar* bar;
    };

    QWidget* buildHeader(AppServices& services);
    QWidget* buildTiles();
    QWidget* buildTotals();
    QWidget* buildForecast(const L10n& l10n);
    QWidget* buildCalendar(const L10n& l10n);
    QWidget* buildCiple(const L10n& l10n);
    QWidget* buildExercises(const L10n& l10n);
    QWidget* buildWeakest(const L10n& l10n);
    QWidget* buildUnits(const L10n& l10n);

    void render();
    void renderStats(const Stats& stats);
    void renderUnits();
    void openWeak(int index);
    void reload();
    [[nodiscard]] QString t(const QString& english) const;

    PageHost& m_host;
    ProgressController* m_controller;
    bool m_shownBefore = false; // the state says "loading" before the first load has started

    PairPrompt* m_pairPrompt;
    Spinner* m_spinner;
    QScrollArea* m_list;

    QLabel* m_offline;
    QToolButton* m_refresh;

    QWidget* m_noNumbers;
    ToneLabel* m_noNumbersText;
    QWidget* m_numbers;
    QList<Tile> m_tiles;
    ToneLabel* m_totals;
    QWidget* m_forecast;
    ForecastChart* m_chart;
    ToneLabel* m_forecastNote;
    QWidget* m_calendarPart;
    StudyCalendar* m_calendar;
    ToneLabel* m_calendarNote;
    CipleBlock* m_ciple;
    QWidget* m_exercises;
    QVBoxLayout* m_exerciseList;
    RowPool<ExerciseRow> m_exerciseRows;
    QWidget* m_weakest;
    QVBoxLayout* m_weakList;
    RowPool<WeakRow> m_weakRows;
    ToneLabel* m_weakestNote;
    QVBoxLayout* m_unitList;
    RowPool<UnitRow> m_unitRows;
    QWidget* m_noUnits;
    ToneLabel* m_noUnitsText;
    ToneLabel* m_unitsNote; // what the two bars and the number mean
};

} // namespace lg
