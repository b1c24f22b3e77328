#pragma once
// One verb, opened over the shell from the verb list: its meaning and forms, the dictionary's
// meanings and examples, and the conjugation by time group and mood, every form spoken on a tap
// (slowly when held). Three chips jump to the sections. Built once and drawn in place (see
// docs/page-pattern.md).

#include "pages/verbs/verb_detail_controller.h"
#include "ui/row_pool.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace lg {

class AppServices;
class ElidedLabel;
class FlowLayout;
class PillChip;
class SpeakerButton;
class TenseLine;
class ToneLabel;

class VerbDetailPage : public QWidget {
    Q_OBJECT
  public:
    VerbDetailPage(AppServices& services, Conjugation conjugation, QWidget* parent = nullptr);

    // Asks for the verb's dictionary card.
    void start();
    [[nodiscard]] VerbDetailController& controller() { return *m_controller; }
    // Where the scroll goes for a jump chip: the section's top, or as far as the page scrolls;
    // none while the section is not shown.
    [[nodiscard]] std::optional<int> scrollTarget(int section) const;
    // What a jump chip does: marks it and scrolls to its section.
    void jumpTo(int section);

  private:
    struct TextRow {
        QWidget* widget = nullptr;
        ToneLabel* main = nullptr;
        ToneLabel* sub = nullptr;
    };
    struct FormRow {
        QWidget* widget = nullptr;
        ToneLabel* person = nullptr;
        ToneLabel* form = nullptr;
        SpeakerButton* speaker = nullptr;
    };
    struct TenseView {
        QWidget* widget = nullptr;
        ToneLabel* title = nullptr;
        ToneLabel* hint = nullptr;
        TenseLine* line = nullptr;
        QVBoxLayout* rowBox = nullptr;
        QList<FormRow> rows;
        QStringList forms; // as last drawn, read by the speakers
    };
    struct MoodView {
        QWidget* widget = nullptr;
        ToneLabel* caption = nullptr;
    };

    QWidget* buildTopBar();
    QWidget* buildDictionary();
    QWidget* buildExamples();
    QWidget* buildVerbForms();
    void buildTense(const QString& key, QVBoxLayout* into);
    void render();
    void renderDictionary();
    void renderExamples();
    void renderVerbForms();
    // The chosen jump chip and group chip checked, the others not.
    void markChips();
    void fillForms(const QString& key, const QStringList& forms);

    VerbDetailController* m_controller;
    ElidedLabel* m_title = nullptr;
    SpeakerButton* m_speaker = nullptr;
    QList<PillChip*> m_jumpChips;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_sections[3] = {};
    QPointer<QPropertyAnimation> m_scrollAnimation;

    ToneLabel* m_gloss = nullptr;
    ToneLabel* m_verbalForms = nullptr;
    QWidget* m_meaningBox = nullptr;
    std::optional<RowPool<TextRow>> m_meanings;
    QWidget* m_synonymBox = nullptr;
    FlowLayout* m_synonymFlow = nullptr;
    QList<PillChip*> m_synonymChips;
    ToneLabel* m_grammar = nullptr;

    QWidget* m_example = nullptr;
    ToneLabel* m_exampleText = nullptr;
    ToneLabel* m_exampleTrans = nullptr;
    QWidget* m_collocationBox = nullptr;
    std::optional<RowPool<TextRow>> m_collocations;
    QWidget* m_corpusBox = nullptr;
    std::optional<RowPool<TextRow>> m_corpus;
    ToneLabel* m_examplesState = nullptr;

    QList<PillChip*> m_groupChips;
    QHash<QString, MoodView> m_moods; // by group + "|" + mood
    QHash<QString, TenseView> m_tenses;
};

} // namespace lg
