#pragma once
// The My words page: the user's own cards with how often they were answered and when they come
// back. A row opens the card's article; its speaker says the word, its pencil edits the card in
// the New card form, its bin deletes it after asking. Refresh: the button or F5.
// Built once; the list reuses its rows, so a refresh keeps the scroll position and the focus.

#include "pages/my_words/my_words_controller.h"
#include "ui/row_pool.h"

#include <QWidget>

class QFrame;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lg {

class AppServices;
class ElidedLabel;
class ListRow;
class PageHost;
class Spinner;
class TextBlock;
class ToneLabel;

class MyWordsPage : public QWidget {
    Q_OBJECT
  public:
    MyWordsPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);

    [[nodiscard]] MyWordsController& controller() { return *m_controller; }

  private:
    // One row of the list, kept for the next drawing: the line above it, then the card.
    struct Row {
        QWidget* widget;
        QFrame* divider;
        ListRow* row;
        ToneLabel* term;
        ToneLabel* meaning;
        ToneLabel* status;
        QToolButton* speaker;
        QToolButton* edit;
        QToolButton* remove;
    };

    QWidget* buildTitleBar();
    Row makeRow(int index);
    void render();
    void editCard(const MineCard& card);
    void confirmDelete(const MineCard& card);

    AppServices& m_services;
    PageHost& m_host;
    MyWordsController* m_controller;

    ElidedLabel* m_title;
    ToneLabel* m_count;
    QToolButton* m_refresh;
    Spinner* m_spinner;
    ToneLabel* m_error;
    QWidget* m_emptyBox;
    TextBlock* m_empty;
    QScrollArea* m_list;
    QVBoxLayout* m_rows;
    RowPool<Row> m_pool;
};

} // namespace lg
