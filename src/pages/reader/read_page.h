#pragma once
// The Reader, opened over the shell: a text pasted, handed over or read from a photo, analysed
// by the service and shown with every word marked new, in the deck or learned; a word opens its
// sheet. Built once, updated in place (see docs/page-pattern.md).

#include "pages/reader/read_controller.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lg {

class AppServices;
class BottomSheet;
class ElidedLabel;
class LimitedTextBox;
class MarkedText;
class PageHost;
class Spinner;
class TextBlock;
class ToneLabel;

class ReadPage : public QWidget {
    Q_OBJECT
  public:
    // A text handed over is analysed right after the page is first drawn.
    ReadPage(AppServices& services, PageHost& host, const QString& text = {}, QWidget* parent = nullptr);

    [[nodiscard]] ReadController& controller() { return *m_controller; }
    // Opens the word's sheet over the window.
    BottomSheet* _openWord(const ReadWord& word);
    // The sheet of the first new word of the text, if there is one (screenshots).
    BottomSheet* openFirstNewWord();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildInput();
    QWidget* buildCollect();
    QWidget* buildLegend();
    void render();
    // The counter line: characters used of the limit, and whether a text was cut to fit.
    void showCount();
    // Alt+Left and Ctrl+Enter, wherever the focus is on the page; true when it was one of them.
    bool pageKey(const QKeyEvent* event);
    void fitCollectText();
    void run();

    ReadController* m_controller;
    std::optional<ReadResult> m_shown; // the result the marked text was drawn from
    bool m_applyingInput = false;

    ElidedLabel* m_title;
    QScrollArea* m_scroll;
    TextBlock* m_intro;
    LimitedTextBox* m_input;
    QToolButton* m_camera;
    QToolButton* m_gallery;
    ToneLabel* m_counter;
    QPushButton* m_read;
    Spinner* m_readSpinner;
    ToneLabel* m_readText;
    QWidget* m_errorHolder;
    ToneLabel* m_error;
    QWidget* m_collectHolder;
    QPushButton* m_collect;
    QLabel* m_collectIcon;
    Spinner* m_collectSpinner;
    ToneLabel* m_collectText;
    QWidget* m_legendHolder;
    ToneLabel* m_legendNew;
    ToneLabel* m_legendInDeck;
    ToneLabel* m_legendKnown;
    ToneLabel* m_coverage;
    QWidget* m_bodyHolder;
    MarkedText* m_body;
};

} // namespace lg
