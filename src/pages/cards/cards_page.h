#pragma once
// The Cards page: one card at a time, asked by flipping or by multiple choice, graded, and on to
// the next. Its widgets are built once; every change of the controller's state updates them in
// place (see docs/page-pattern.md). Keyboard: 1-4 pick an option or grade a shown answer, Space
// shows the answer, Enter goes on, F5 refreshes; a focused button or text field keeps its own keys.

#include "pages/cards/cards_controller.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lg {

class AppServices;
class OptionTile;
class PageHost;
class PairPrompt;
class PillChip;
class Spinner;
class ToneLabel;

class CardsPage : public QWidget {
    Q_OBJECT
  public:
    // seed: none for an unseeded random source; tests pass one.
    CardsPage(AppServices& services, PageHost& host, QWidget* parent = nullptr,
              std::optional<quint32> seed = std::nullopt);
    ~CardsPage() override;

    [[nodiscard]] CardsController& controller() { return *m_controller; }
    // Asks for the first card; the window calls it once the local decks are loaded.
    void start();

    // The study-set sheet; the chosen set becomes the settings' and the next card comes from it.
    void _pickSet();

  signals:
    // The title's menu button: the shell opens the drawer.
    void menuRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* buildHeader(AppServices& services);
    QWidget* buildLevelOffer();
    QWidget* buildLane();
    QWidget* buildAllDone();
    QWidget* buildPrompt();
    QWidget* buildAnswers();
    QWidget* buildResult();
    QWidget* buildNextBar();

    // Brings every widget in line with the controller's state.
    void render();
    void renderHeader();
    void renderCard();
    void placeStatus();

    void onDigit(int index);
    void onSpace();
    void onEnter();
    void next();
    QCoro::Task<> openNewCard();
    [[nodiscard]] QString t(const QString& english) const;

    PageHost& m_host;
    CardsController* m_controller;
    std::function<QCoro::Task<std::optional<int>>()> m_levelPicker;
    bool m_narrow = false; // the header's status moves under the title
    QString m_shownCard;   // the card the list was last scrolled for
    bool m_answerShown = false; // the answer and the Next bar were on screen at the last drawing
    static constexpr int kNarrowWidth = 520;

    PairPrompt* m_pairPrompt;
    Spinner* m_spinner;
    QScrollArea* m_list;

    // The header: the title's actions, and the status (new badge, offline mark, course chips) that
    // sits beside them when wide and on a line of its own when narrow.
    QToolButton* m_level;
    QToolButton* m_add;
    QToolButton* m_refresh;
    QWidget* m_status;
    QHBoxLayout* m_wideSlot;
    QWidget* m_narrowLine;
    QHBoxLayout* m_narrowSlot;
    ToneLabel* m_newBadge;
    QWidget* m_offline; // the cloud and the count of answers waiting to be sent
    ToneLabel* m_waiting;
    QWidget* m_courses;
    QList<PillChip*> m_courseChips;

    QWidget* m_levelOffer;
    ToneLabel* m_offerTitle;
    ToneLabel* m_offerText;
    QPushButton* m_offerChoose;
    QPushButton* m_offerScratch;

    PillChip* m_setChip;
    QList<QPair<PillChip*, QString>> m_lanes; // with their English captions

    QWidget* m_allDone;
    ToneLabel* m_allDoneTitle;
    ToneLabel* m_allDoneText;

    QWidget* m_prompt;
    ToneLabel* m_caption;
    ToneLabel* m_promptText;
    ToneLabel* m_promptPos;
    QPushButton* m_listen;

    QWidget* m_answers; // the tiles, or "Show answer", or the grades
    QWidget* m_quiz;
    QList<OptionTile*> m_tiles;
    QPushButton* m_showAnswer;
    ToneLabel* m_showAnswerKey;
    QWidget* m_grades;

    QWidget* m_result;
    ToneLabel* m_resultTerm;
    QToolButton* m_resultListen;
    ToneLabel* m_resultTrans;
    ToneLabel* m_resultNote;
    ToneLabel* m_resultExample;
    ToneLabel* m_resultExampleTrans;

    QWidget* m_nextBar;
    QPushButton* m_more;
    QPushButton* m_next;
};

} // namespace lg
