#pragma once
// The Coach page's own widgets: the reply box (Enter sends, Shift+Enter breaks the line), the
// microphone button with its tap and hold gestures, and one message of the conversation.

#include "pages/coach/coach_controller.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

class QTimer;

namespace lg {

class Spinner;
class TextBlock;
class ToneLabel;

class ReplyBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit ReplyBox(QWidget* parent = nullptr);
    static constexpr int kMaxLines = 4;
    // Sets the height for the text's lines, one to kMaxLines.
    void fit();

  signals:
    void submitted();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Tap: one click. Hold: pressed for kHoldMs; released on the button it ends the hold, released
// away from it cancels. Space or Enter on the focused button is a tap.
class MicButton : public QToolButton {
    Q_OBJECT
  public:
    enum class Look { idle, recording, transcribing };
    explicit MicButton(QWidget* parent = nullptr);
    static constexpr int kHoldMs = 450;
    void setLook(Look look);
    [[nodiscard]] Look look() const { return m_look; }

  signals:
    void tapped();
    void holdStarted();
    void holdEnded();
    void holdCancelled();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer* m_holdTimer;
    bool m_pressed = false;
    bool m_holding = false;
    Look m_look = Look::idle;
    Spinner* m_spinner;
};

// One line of the transcript: the bubble (coach on the left with a speaker button, learner on the
// right), then the gloss, the fix and the note, each only when there is one. Reused for any line.
class BubbleRow : public QWidget {
    Q_OBJECT
  public:
    explicit BubbleRow(QWidget* parent = nullptr);
    void setLine(const CoachLine& line);
    void setBubbleWidth(int width);
    void setSpeakerTip(const QString& tip);

  signals:
    void speakRequested();

  private:
    void restyle();
    void fitNote();

    bool m_fromCoach = true;
    int m_noteWidth = 300;
    QWidget* m_leftFill;
    QWidget* m_rightFill;
    QToolButton* m_speaker;
    QWidget* m_bubble;
    TextBlock* m_text;
    ToneLabel* m_gloss;
    ToneLabel* m_fix;
    QWidget* m_noteRow;
    ToneLabel* m_note;
};

} // namespace lg
