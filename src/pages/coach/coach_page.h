#pragma once
// The Coach page: a spoken role-play with the service playing the other person. The picker offers
// the pace and the scenes (and the recap of the last one); the conversation shows the messages
// with their corrections, the hints, the completion band and the input bar with the microphone.
// Its widgets are built once and updated in place from the controller's state
// (docs/page-pattern.md). Enter sends, Shift+Enter starts a new line.

#include "pages/coach/coach_controller.h"
#include "services/voice/recorder.h"
#include "ui/row_pool.h"

#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lg {

class AppServices;
class BubbleRow;
class ElidedLabel;
class ListRow;
class MicButton;
class PageHost;
class PageTitle;
class PairPrompt;
class PillChip;
class ReplyBox;
class Spinner;
class TextBlock;
class ToneLabel;

class CoachPage : public QWidget {
    Q_OBJECT
  public:
    // recorder: none for the machine's microphone; tests hand in their own.
    CoachPage(AppServices& services, PageHost& host, QWidget* parent = nullptr,
              std::unique_ptr<VoiceRecorder> recorder = nullptr);
    ~CoachPage() override;

    [[nodiscard]] CoachController& controller() { return *m_controller; }
    // Asks for the scene list; the window calls it once at start.
    void start();

  signals:
    void menuRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct SceneRow {
        QWidget* widget;
        ListRow* row;
        ElidedLabel* open;
    };
    struct MessageRow {
        BubbleRow* widget;
    };
    struct HintChip {
        PillChip* widget;
    };

    QWidget* buildPicker(AppServices& services);
    QWidget* buildConversation(AppServices& services);
    QWidget* buildInputBar();

    void render();
    void renderPicker();
    void renderConversation();
    void fitBubbles();
    void scrollToBottom();
    void showInput(const QString& text);
    [[nodiscard]] QString t(const QString& english) const;

    CoachController* m_controller;
    std::function<void()> m_pickLevel;

    PairPrompt* m_pairPrompt;
    Spinner* m_spinner;

    QScrollArea* m_picker;

    bool m_showedScene = false; // what the last render showed: a scene opening or closing moves the view
    QToolButton* m_level;
    ToneLabel* m_intro;
    QWidget* m_recapBox;
    TextBlock* m_recapText;
    QWidget* m_errorBox;
    ToneLabel* m_errorText;
    QList<PillChip*> m_paceChips;
    QVBoxLayout* m_sceneList;
    RowPool<SceneRow> m_scenes;

    QWidget* m_conversation;
    PageTitle* m_sceneTitle;
    QPushButton* m_end;
    QScrollArea* m_messages;
    QVBoxLayout* m_messageList;
    RowPool<MessageRow> m_bubbles;
    QWidget* m_sendingRow;
    QWidget* m_doneBand;
    ToneLabel* m_doneText;
    QPushButton* m_review;
    QScrollArea* m_hintStrip;
    QHBoxLayout* m_hintRow;
    RowPool<HintChip> m_hints;
    ReplyBox* m_input;
    MicButton* m_mic;
    QToolButton* m_send;
    ToneLabel* m_underLine;
    int m_shownLines = -1; // the bubbles drawn last, to scroll only for new ones
};

} // namespace lg
