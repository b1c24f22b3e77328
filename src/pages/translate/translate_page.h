#pragma once
// The Translate page, the one the window opens on: the text box with the photo button, the
// language menus, swap and Translate; paste, the link to the Reader, the error panel, the
// dictionary and real sentences, the result with its corrections and Brazilian differences,
// "Learn this word", the history, and the phrases of the day while nothing is translated. Its
// widgets are built once; every change of the controller's state updates them in place (see
// docs/page-pattern.md). Enter (or Ctrl+Enter) in the text box translates; Shift+Enter starts a
// new line.

#include "pages/translate/translate_controller.h"
#include "ui/row_pool.h"

#include <QCoroTask>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lg {

class AppServices;
class ElidedLabel;
class LangChip;
class ListRow;
class PageHost;
class Spinner;
class ToneLabel;

class TranslatePage : public QWidget {
    Q_OBJECT
  public:
    TranslatePage(AppServices& services, PageHost& host, QWidget* parent = nullptr);
    ~TranslatePage() override;

    [[nodiscard]] TranslateController& controller() { return *m_controller; }
    // Reads the history and takes a shared text; the window calls it once the local decks are loaded.
    void start();
    // A language menu as it opens under its chip: the source's (with "Auto") or the target's.
    [[nodiscard]] QMenu* buildLanguageMenu(bool source);

  signals:
    // The title's menu button: the shell opens the drawer.
    void menuRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    struct LinkRow {
        ListRow* button = nullptr;
        QLabel* icon = nullptr;
        ToneLabel* text = nullptr;
        QLabel* arrow = nullptr;
    };
    struct HitRow {
        QWidget* widget = nullptr;
        QFrame* divider = nullptr;
        ToneLabel* term = nullptr;
        ToneLabel* gender = nullptr;
        ToneLabel* gloss = nullptr;
        QToolButton* speaker = nullptr;
    };
    struct ExampleRow {
        QWidget* widget = nullptr;
        ToneLabel* src = nullptr;
        ToneLabel* dst = nullptr;
        QToolButton* speaker = nullptr;
    };
    struct PhraseRow {
        QWidget* widget = nullptr;
        ListRow* row = nullptr;
        ToneLabel* term = nullptr;
        ToneLabel* gloss = nullptr;
        QToolButton* speaker = nullptr;
    };
    struct CorrectionRow {
        QWidget* widget = nullptr;
        ToneLabel* wrong = nullptr;
        ToneLabel* arrow = nullptr;
        ToneLabel* right = nullptr;
        ToneLabel* why = nullptr;
    };
    struct BrRow {
        QWidget* widget = nullptr;
        ToneLabel* pt = nullptr;
        ToneLabel* br = nullptr;
        ToneLabel* gloss = nullptr;
    };
    struct HistoryRow {
        QWidget* widget = nullptr;
        QFrame* divider = nullptr;
        ListRow* row = nullptr;
        ElidedLabel* src = nullptr;
        ElidedLabel* tr = nullptr;
    };

    QWidget* buildInput(AppServices& services);
    QWidget* buildControls();
    LinkRow buildLink(QWidget* parent);
    QWidget* buildHits();
    QWidget* buildExamples();
    QWidget* buildPhrasebook();
    QWidget* buildResult();
    QWidget* buildHistory();
    HitRow makeHitRow(int at);
    ExampleRow makeExampleRow(int at);
    PhraseRow makePhraseRow(int at);
    CorrectionRow makeCorrectionRow(int at);
    BrRow makeBrRow(int at);
    HistoryRow makeHistoryRow(int at);

    void render();
    void renderInput();
    void renderLists();
    void renderResult();
    void paintLinkIcons();
    // The Translate button beside the languages, or under them when the row would not fit.
    void arrangeControls();
    void fitInput();

    QCoro::Task<> pickLanguage(bool source);
    void openPhotoSheet();
    void copyResult();
    void showNotice(const QString& text);
    [[nodiscard]] QString t(const QString& english) const;

    PageHost& m_host;
    TranslateController* m_controller;
    bool m_applyingInput = false; // the box is being filled from the state, not typed into
    QString m_shownPhoto;
    QList<DeckCard> m_phrases;    // the phrases of the day as last drawn

    QScrollArea* m_list;
    QPlainTextEdit* m_input;
    QToolButton* m_clear;
    QWidget* m_photoBox;
    QLabel* m_thumbnail;
    QToolButton* m_photoButton;
    QGridLayout* m_controls;
    bool m_translateUnder = false;
    LangChip* m_source;
    QToolButton* m_swap;
    LangChip* m_target;
    QPushButton* m_translate;
    Spinner* m_translateSpinner;
    ToneLabel* m_translateText;

    LinkRow m_paste;
    LinkRow m_reader;
    QWidget* m_pasteHolder;
    QWidget* m_errorHolder;
    ToneLabel* m_error;

    QWidget* m_hitsHolder;
    RowPool<HitRow> m_hitRows;
    QWidget* m_hitsList;
    QWidget* m_examplesHolder;
    RowPool<ExampleRow> m_exampleRows;
    QWidget* m_examplesList;
    ToneLabel* m_credit;

    QWidget* m_phrasebookHolder;
    QPushButton* m_allPhrases;
    ToneLabel* m_phrasebookIntro;
    RowPool<PhraseRow> m_phraseRows;
    QWidget* m_phrasesList;

    QWidget* m_resultHolder;
    ToneLabel* m_translation;
    QToolButton* m_speak;
    QToolButton* m_copy;
    ToneLabel* m_remark;
    QWidget* m_correctionsHolder;
    ToneLabel* m_correctedSource;
    RowPool<CorrectionRow> m_correctionRows;
    QWidget* m_correctionsList;
    QWidget* m_brHolder;
    RowPool<BrRow> m_brRows;
    QWidget* m_brList;
    ToneLabel* m_note;
    QPushButton* m_learn;
    QPushButton* m_learning;

    QWidget* m_historyHolder;
    QPushButton* m_clearHistory;
    RowPool<HistoryRow> m_historyRows;
    QWidget* m_historyList;
};

} // namespace lg
