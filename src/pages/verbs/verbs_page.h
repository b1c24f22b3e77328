#pragma once
// The Verbs page: the search field, a progress ring while a conjugation is fetched, and the list:
// the verbs a typed form belongs to under their header, then the verbs shown (under headers of their
// own after such a form: the infinitives it starts, the meanings it is in), a list of 10,000 and
// more, so a list view over a model, its rows painted as word rows by a delegate and never
// built as widgets); "No verb matches." when there is nothing. Built once and updated in place
// (docs/page-pattern.md).

#include "pages/verbs/verbs_controller.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QStackedWidget;

namespace lg {

class AppServices;
class Spinner;
class ToneLabel;

// One line of the list: a header, the group of a form's verb, or a verb.
struct VerbListRow {
    enum class Kind { formsHeader, form, prefixHeader, meaningsHeader, verb };
    Kind kind;
    int at = -1; // the group's place, or the verb's in the controller's index
};

class VerbListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kKindRole = Qt::UserRole + 1;

    explicit VerbListModel(const VerbsController& controller, QObject* parent = nullptr);
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes the controller's listing again; rows are replaced only when it changed.
    void refresh();
    [[nodiscard]] std::optional<VerbListRow> row(int at) const;
    // The verb a row opens and speaks; empty for a header.
    [[nodiscard]] QString verbOf(int at) const;

    // The texts of a word row: headword, tagline, meaning and its lines.
    struct Texts {
        QString headword;
        QString tagline;
        QString meaning;
        int lines = 2;
    };
    [[nodiscard]] Texts textsOf(int at) const;
    [[nodiscard]] QString headerText(VerbListRow::Kind kind) const;

  private:
    const VerbsController& m_controller;
    QList<VerbListRow> m_rows;
    QList<VerbsController::FormGroup> m_groups;
    QList<int> m_shown;
    QString m_query; // the query the prefix header names
    qsizetype m_verbCount = -1;
};

// Paints the rows as WordRow draws itself: headword, tagline beside it, the meaning cut after its
// lines, a speaker at the right, in a framed panel lit under the mouse or with the focus.
class VerbRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit VerbRowDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] static QRect speakerRect(const QRect& rowRect);
    // Heights depend on the width and the look: forget them when either changes.
    void forgetSizes() const { m_heights.clear(); }

  private:
    mutable QHash<qint64, int> m_heights; // width and verb index → height
};

class VerbListView : public QListView {
    Q_OBJECT
  public:
    using QListView::QListView;

  signals:
    void openRequested(int row);
    void speakRequested(int row);
    // Up from the first row: back to the field.
    void leftAtTop();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int m_pressedRow = -1;
};

class VerbsPage : public QWidget {
    Q_OBJECT
  public:
    VerbsPage(AppServices& services, VerbsController::OpenVerb openVerb, QWidget* parent = nullptr);
    ~VerbsPage() override;

    [[nodiscard]] VerbsController& controller() { return *m_controller; }
    [[nodiscard]] VerbListModel& model() { return *m_model; }

  signals:
    void menuRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void render();
    void showNotice(const QString& text, int ms);
    // The first row that opens a verb, for Down from the field.
    void focusList();

    VerbsController* m_controller;
    VerbListModel* m_model;
    VerbRowDelegate* m_delegate;
    QLineEdit* m_search;
    QPointer<QWidget> m_focusBefore; // where the keyboard was when a verb opened
    Spinner* m_spinner;
    QWidget* m_spinnerHolder;
    QStackedWidget* m_stack;
    VerbListView* m_list;
    ToneLabel* m_nothing;
    QString m_shownQuery; // the query the list was last scrolled for
};

} // namespace lg
