#pragma once
// The New card page: a word of the user's own with its meaning, and optionally the sentence it
// was met in and a note. "Add to my deck" sends it once, then the page closes with a change so
// the Cards page reloads.

#include "pages/new_card/new_card_controller.h"

#include <QWidget>

class QPushButton;

namespace lg {

class AppServices;
class L10n;
class PageHost;
class TextBlock;
class ToneLabel;

// One labelled input: a label, "optional" after it when the field may stay empty, and a text
// field of one line, or of two lines that accept line breaks.
class FormField : public QWidget {
    Q_OBJECT
  public:
    FormField(const L10n& l10n, const QString& label, const QString& hint, bool required, int lines, bool autofocus,
              QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    [[nodiscard]] QWidget* input() const { return m_input; }
    [[nodiscard]] bool autofocus() const { return m_autofocus; }

  signals:
    void textChanged(const QString& text);
    // Enter in a one-line field.
    void submitted();

  private:
    void retranslate();
    void restyle();

    const L10n& m_l10n;
    QString m_label;
    QString m_hint;
    bool m_required;
    bool m_autofocus;
    ToneLabel* m_caption;
    ToneLabel* m_optional = nullptr;
    QWidget* m_input;
};

class NewCardPage : public QWidget {
    Q_OBJECT
  public:
    NewCardPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);

    [[nodiscard]] NewCardController& controller() { return *m_controller; }
    // The form edits this card of the user's own instead of adding one.
    void startEditing(const DeckCard& card);

  private:
    void refresh();
    void save();

    NewCardController* m_controller;
    class ElidedLabel* m_title;
    TextBlock* m_intro;
    QPushButton* m_add;
    QList<FormField*> m_fields;
};

} // namespace lg
