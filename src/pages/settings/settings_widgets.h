#pragma once
// The Settings page's own controls: an on/off switch, a thin divider, and the picker row (a
// caption and a pill with the current value that opens a menu of options).

#include "ui/choice_menu.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace lg {

class PillChip;
class ToneLabel;

// A sliding switch; Space (and Enter, through the page) toggles it.
class Switch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit Switch(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class Divider : public QWidget {
    Q_OBJECT
  public:
    explicit Divider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class RowPicker : public QWidget {
    Q_OBJECT
  public:
    explicit RowPicker(QWidget* parent = nullptr);
    // caption: already translated; options: the menu's entries (key, text shown unchanged).
    void set(const QString& caption, const QString& value, const QList<Choice>& options, const QString& current);
    [[nodiscard]] PillChip* pill() const { return m_pill; }
    [[nodiscard]] const QList<Choice>& options() const { return m_options; }

  signals:
    // The key of the chosen entry.
    void chosen(const QString& key);

  private:
    void open();

    ToneLabel* m_caption;
    PillChip* m_pill;
    QList<Choice> m_options;
    QString m_current;
};

} // namespace lg
