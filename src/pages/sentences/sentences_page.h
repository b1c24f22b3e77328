#pragma once
// The Sentences page: one real sentence at a time with a word missing. Enter checks the typed
// word; once judged, only "Next sentence" moves on. Built once; each state shows or hides its part
// and the texts change in place.

#include "pages/sentences/sentences_controller.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lg {

class AppServices;
class ElidedLabel;
class PageHost;
class Spinner;
class TextBlock;
class ToneLabel;

class SentencesPage : public QWidget {
    Q_OBJECT
  public:
    // seed: none for an unseeded random source; tests pass one.
    SentencesPage(AppServices& services, PageHost& host, QWidget* parent = nullptr,
                  std::optional<quint32> seed = std::nullopt);

    [[nodiscard]] SentencesController& controller() { return *m_controller; }

    // The sentence as shown: each gap letter as a low line, spaced so the gap reads as letters
    // (the usual desktop fonts have no glyph for the full-width low line).
    [[nodiscard]] static QString shownSentence(const QString& sentence);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildExercise();
    void render();
    void showVerdictIcon();

    SentencesController* m_controller;
    ElidedLabel* m_title;
    ToneLabel* m_score;
    ToneLabel* m_intro;
    ToneLabel* m_attribution;

    QWidget* m_errorBox;
    ToneLabel* m_error;
    Spinner* m_spinner;
    QScrollArea* m_exercise;
    TextBlock* m_sentence;
    ToneLabel* m_translation;
    QLineEdit* m_field;
    QWidget* m_verdictPanel;
    QLabel* m_verdictIcon;
    ToneLabel* m_verdict;
    QToolButton* m_speaker;
    QPushButton* m_action;
    // The phase the widgets were last drawn for: a change of phase moves the focus.
    enum class Phase { waiting, typing, judged };
    Phase m_phase = Phase::waiting;
};

} // namespace lg
