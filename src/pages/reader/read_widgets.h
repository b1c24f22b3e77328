#pragma once
// The Reader's own widgets: the text box with its length limit, the marked text, a legend's
// colour bar and the word sheet.

#include "pages/reader/read_controller.h"

#include <QPlainTextEdit>
#include <QTextBrowser>

#include <functional>

class QPushButton;
class QToolButton;

namespace lg {

class ToneLabel;

// A plain text box that never holds more than its limit: typing, pasting and dropping past it
// keep only what fits, a pasted or dropped text up to its last whole word that fits.
class LimitedTextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    LimitedTextBox(int limit, QWidget* parent = nullptr);
    [[nodiscard]] int limit() const { return m_limit; }

  signals:
    // A pasted or dropped text did not fit whole.
    void clipped();

  protected:
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void clip();
    int m_limit;
};

// The analysed text as one selectable block: plain text pieces, words drawn by their mark, the
// new and in-deck ones underlined (painted here: a rich-text underline cannot be thick or
// coloured apart from the text). A word is a link: a click, or Tab to it and Enter, activates it.
class MarkedText : public QTextBrowser {
    Q_OBJECT
  public:
    explicit MarkedText(QWidget* parent = nullptr);

    void setPieces(QList<ReadController::Piece> pieces);
    [[nodiscard]] const QList<ReadController::Piece>& pieces() const { return m_pieces; }
    // Where piece `index` starts and ends in the document.
    [[nodiscard]] std::pair<int, int> range(int index) const { return m_ranges.value(index); }
    // The rectangle of a piece's first line in viewport coordinates.
    [[nodiscard]] QRect pieceRect(int index) const;

    static constexpr double kTextSize = 18;
    static constexpr int kLineHeight = 190; // percent
    static constexpr double kUnderline = 2.5;

  signals:
    void wordActivated(const lg::ReadWord& word);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void rebuild();
    void fitHeight();

    QList<ReadController::Piece> m_pieces;
    QList<std::pair<int, int>> m_ranges; // document positions of each piece
};

// A short bar in a colour of the scheme in force.
class ColourBar : public QWidget {
  public:
    ColourBar(std::function<QColor()> colour, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<QColor()> m_colour;
};

// A word's sheet: lemma and speaker, part of speech, gloss, then a message, "Learn this word" or
// what the reader already has of it.
class WordSheetView : public QWidget {
    Q_OBJECT
  public:
    WordSheetView(ReadController& reader, const ReadWord& word, QWidget* parent = nullptr);
    [[nodiscard]] WordSheetController& controller() { return *m_controller; }

  private:
    void render();

    WordSheetController* m_controller;
    ToneLabel* m_lemma;
    QToolButton* m_speaker;
    ToneLabel* m_pos;
    ToneLabel* m_gloss;
    ToneLabel* m_line;
    QPushButton* m_learn;
};

} // namespace lg
