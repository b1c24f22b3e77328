#pragma once
// The island news, opened over the shell: the day's bulletin at a2, b1 or b2, read aloud on
// request, its words worth keeping with a button that adds them all, and the headlines it was
// written from as links. Refresh: the button or F5. Built once; the word and source lists reuse
// their rows (see docs/page-pattern.md).

#include "pages/news/news_controller.h"
#include "ui/row_pool.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lg {

class AppServices;
class ElidedLabel;
class ListRow;
class PageHost;
class PillChip;
class Spinner;
class TextBlock;
class ToneLabel;

class NewsPage : public QWidget {
    Q_OBJECT
  public:
    NewsPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);

    [[nodiscard]] NewsController& controller() { return *m_controller; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct WordRow {
        QWidget* widget = nullptr;
        QFrame* divider = nullptr;
        ToneLabel* pt = nullptr;
        ToneLabel* gloss = nullptr;
        QToolButton* speaker = nullptr;
    };
    struct SourceRow {
        QWidget* widget = nullptr; // the row itself
        ListRow* row = nullptr;
        ToneLabel* title = nullptr;
    };

    QWidget* buildTitleBar();
    QWidget* buildLevelRow();
    QWidget* buildBulletin();
    WordRow makeWordRow(int at);
    SourceRow makeSourceRow(int at);
    void render();
    // Short messages one after another, so a failure is not hidden at once by the count after it.
    void showNotice(const QString& text);
    void showNextNotice();

    NewsController* m_controller;
    RowPool<WordRow> m_words;
    RowPool<SourceRow> m_sources;

    ElidedLabel* m_title;
    QToolButton* m_refresh;
    QList<PillChip*> m_levelChips;
    ToneLabel* m_day;
    QScrollArea* m_scroll;
    Spinner* m_spinner;
    ToneLabel* m_error;
    QWidget* m_bulletinBox;
    TextBlock* m_text;
    QPushButton* m_listen;
    QWidget* m_wordsBox;
    ToneLabel* m_wordsCaption;
    QVBoxLayout* m_wordRows;
    QPushButton* m_learn;
    QWidget* m_sourcesBox;
    ToneLabel* m_attribution;
    QVBoxLayout* m_sourceRows;

    QStringList m_notices;
    bool m_noticeShowing = false;
};

} // namespace lg
