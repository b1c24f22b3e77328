#pragma once
// The Dictionary page: the meaning-language bar, the search field, the unit and tag chips, the
// recently opened cards and the deck list; when no card is listed, the empty state or the
// dictionary suggestions with the translation tile, the pack offer and "Look up". Built once and
// updated in place (docs/page-pattern.md). The deck list is a list view over the controller's
// listed cards, drawn by a delegate, so a keystroke over the whole deck stays within a frame.

#include "pages/dictionary/dictionary_controller.h"
#include "ui/elided_label.h"
#include "ui/row_pool.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace lg {

class AppServices;
class ListRow;
class PageHost;
class PillChip;
class Spinner;
class TextBlock;
class ToneLabel;
class WordRow;

// The listed cards of the controller, one row each.
class DeckModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit DeckModel(const DictionaryController& controller, QObject* parent = nullptr);
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    // The card of a row; null outside the list.
    [[nodiscard]] const DeckCard* card(int row) const;
    // Takes the controller's list again; rows are replaced only when it changed.
    void refresh();

  private:
    const DictionaryController& m_controller;
    QList<int> m_rows; // indexes into the controller's deck
    QString m_course;
    qsizetype m_deckSize = -1;
};

// Paints a card row: term (with a book when it has an article), meaning, labels, example, the
// article line, and a speaker at the right when the card has a recording.
class CardRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    CardRowDelegate(const DictionaryController& controller, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the speaker of a row drawn in `rect` sits.
    [[nodiscard]] static QRect speakerRect(const QRect& rect);
    // Heights depend on the width and the look: forget them when either changes.
    void forgetSizes() const { m_heights.clear(); }

  private:
    const DictionaryController& m_controller;
    mutable QHash<QString, int> m_heights; // card id → height at m_width
    mutable int m_width = -1;
};

class DeckListView : public QListView {
    Q_OBJECT
  public:
    using QListView::QListView;

  signals:
    void openRequested(int row);
    void speakRequested(int row);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_pressedRow = -1;
};

class DictionaryPage : public QWidget {
    Q_OBJECT
  public:
    DictionaryPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);
    ~DictionaryPage() override;

    [[nodiscard]] DictionaryController& controller() { return *m_controller; }
    [[nodiscard]] DeckModel& model() { return *m_model; }
    void start();

  signals:
    void menuRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    struct ChipRow {
        QWidget* widget = nullptr;
        PillChip* chip = nullptr;
    };
    struct Tile {
        QWidget* widget = nullptr;
        ListRow* row = nullptr;
        ToneLabel* term = nullptr;
        ElidedLabel* line = nullptr; // a long meaning ends with an ellipsis
    };
    struct HitRow {
        QWidget* widget = nullptr;
        WordRow* row = nullptr;
    };

    QWidget* buildTop(AppServices& services);
    QWidget* buildEmpty();
    ChipRow makeUnitChip(int at);
    ChipRow makeTagChip(int at);
    Tile makeTile(int at);
    HitRow makeHitRow(int at);
    void render();
    void renderChips();
    void renderRecent();
    void orderTabs();
    void renderEmpty();
    void pickMeaningLang();
    void showNotice(const QString& text, int ms);
    [[nodiscard]] QString t(const QString& english) const;

    PageHost& m_host;
    DictionaryController* m_controller;
    DeckModel* m_model;
    CardRowDelegate* m_delegate;

    PillChip* m_meaningChip;
    ToneLabel* m_meaningLabel;
    QLineEdit* m_search;
    bool m_applying = false; // the field is being set from the state, not typed into
    QWidget* m_unitHolder;
    QWidget* m_unitStrip;
    PillChip* m_allUnits;
    RowPool<ChipRow> m_unitChips;
    QStringList m_units; // as drawn
    QWidget* m_tagHolder;
    QWidget* m_tagStrip;
    PillChip* m_favChip;
    RowPool<ChipRow> m_tagChips;
    QStringList m_tags;
    QWidget* m_recentHolder;
    QWidget* m_recentStrip;
    ToneLabel* m_recentTitle;
    QPushButton* m_recentClear;
    RowPool<Tile> m_tiles;
    QList<DeckCard> m_recent;

    QStackedWidget* m_stack;
    DeckListView* m_list;
    QString m_shownFilters; // the filters the list was last scrolled for
    QScrollArea* m_emptyArea;
    QWidget* m_centreFill;
    QWidget* m_noDeck;
    TextBlock* m_noDeckText;
    QPushButton* m_download;
    ToneLabel* m_nothing;
    Spinner* m_spinner;
    ListRow* m_mtTile;
    ToneLabel* m_mtTitle;
    ToneLabel* m_mtLine;
    QWidget* m_hitsHeader;
    ToneLabel* m_headerText;
    ToneLabel* m_offlineBadge;
    QWidget* m_hitsList;
    RowPool<HitRow> m_hitRows;
    ToneLabel* m_notFound;
    QPushButton* m_offer;
    QPushButton* m_lookUp;
};

} // namespace lg
