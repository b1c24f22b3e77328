#pragma once
// The Progress page's own drawings: the forecast chart, the thin meters of the readiness block and
// the units, the readiness block itself and the study calendar. They paint with the palette in
// force, so a theme switch repaints them without help.

#include "core/wire/stats.h"
#include "pages/progress/progress_rules.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace lg {

class L10n;
class ToneLabel;

// The coming days' reviews: one equal column per day with its count on top, a bar and the
// weekday's letter under it.
class ForecastChart : public QWidget {
    Q_OBJECT
  public:
    explicit ForecastChart(QWidget* parent = nullptr);
    // Only the first 14 days are drawn; the letters follow the interface language.
    void setDays(const QList<Stats::ForecastDay>& days, const QString& language);

    [[nodiscard]] const QList<Stats::ForecastDay>& days() const { return m_days; }
    [[nodiscard]] const QList<int>& barHeights() const { return m_heights; }
    [[nodiscard]] const QStringList& letters() const { return m_letters; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<Stats::ForecastDay> m_days;
    QList<int> m_heights;
    QStringList m_letters;
};

// A thin rounded bar: a grey track, and over it up to two shares of it, the first faint.
class MeterBar : public QWidget {
    Q_OBJECT
  public:
    explicit MeterBar(QWidget* parent = nullptr);
    // none: the track alone (nothing measured). `faint` is drawn under `full` at 30 %.
    void setShares(std::optional<double> full, double faint = 0.0, bool accent = true);

    [[nodiscard]] std::optional<double> full() const { return m_full; }
    [[nodiscard]] double faint() const { return m_faint; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<double> m_full;
    double m_faint = 0.0;
    bool m_accent = true;
};

// Readiness for the A2 examination: the overall share, the words, and one row per side; a side
// not measured yet shows a dash and an empty bar, never 0.
class CipleBlock : public QWidget {
    Q_OBJECT
  public:
    explicit CipleBlock(const L10n& l10n, QWidget* parent = nullptr);
    void setCiple(const Ciple& ciple);

    struct Side {
        ToneLabel* label;
        MeterBar* bar;
        ToneLabel* value;
    };
    [[nodiscard]] const QList<Side>& sides() const { return m_sides; }
    [[nodiscard]] ToneLabel* overall() const { return m_overall; }

  private:
    const L10n& m_l10n;
    ToneLabel* m_overall;
    ToneLabel* m_words;
    QList<Side> m_sides;
    ToneLabel* m_note;
};

// The last twelve weeks, a square per day, Monday on top: the more answers, the stronger the colour.
// Each day tells its date and count as a tooltip.
class StudyCalendar : public QWidget {
    Q_OBJECT
  public:
    explicit StudyCalendar(const L10n& l10n, QWidget* parent = nullptr);
    void setDays(const QList<Stats::StudyDay>& days);

    [[nodiscard]] const progress::CalendarGrid& grid() const { return m_grid; }
    // The day under a point of the widget, when there is one.
    [[nodiscard]] const progress::CalendarCell* cellAt(const QPoint& point) const;
    // Where a day's square is drawn.
    [[nodiscard]] QRect cellRect(int column, int row) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    [[nodiscard]] int cellSize(int width) const;
    [[nodiscard]] int gridLeft() const;

    const L10n& m_l10n;
    progress::CalendarGrid m_grid;
};

} // namespace lg
