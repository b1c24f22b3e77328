#pragma once
// The Phrasebook, opened over the shell from the Cards page: the phrases of the deck, searched as
// you type, each with its voice; a tap opens the card's article. Built once; the list reuses its
// rows (see docs/page-pattern.md).

#include "pages/phrasebook/phrasebook_controller.h"
#include "ui/row_pool.h"

#include <QWidget>

class QFrame;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lg {

class AppServices;
class ElidedLabel;
class ListRow;
class PageHost;
class TextBlock;
class ToneLabel;

class PhrasebookPage : public QWidget {
    Q_OBJECT
  public:
    PhrasebookPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);

    [[nodiscard]] PhrasebookController& controller() { return *m_controller; }

  private:
    struct Row {
        QWidget* widget = nullptr;
        QFrame* divider = nullptr;
        ListRow* row = nullptr;
        ToneLabel* term = nullptr;
        ToneLabel* gloss = nullptr;
        QToolButton* speaker = nullptr;
    };

    Row makeRow(int at);
    void render();

    PageHost& m_host;
    PhrasebookController* m_controller;
    QList<DeckCard> m_shown; // the phrases as last drawn
    RowPool<Row> m_pool;

    ElidedLabel* m_title;
    ToneLabel* m_count;
    QLineEdit* m_search;
    QScrollArea* m_list;
    QVBoxLayout* m_rows;
    QWidget* m_emptyBox;
    TextBlock* m_empty;
};

} // namespace lg
