#pragma once
// The row that lists a word: the headword in bold with a quiet tagline beside it, the meaning
// under them cut with an ellipsis after a number of lines, and a speaker at the right. A tap
// anywhere but the speaker opens the word. Its texts change in place, so a list reuses its rows.
// Everything in it is plain text.

#include "ui/list_row.h"

#include <functional>

class QToolButton;

namespace lg {

class ClampedText;

class WordRow : public ListRow {
    Q_OBJECT
  public:
    explicit WordRow(QWidget* parent = nullptr);

    void setWord(const QString& headword, const QString& tagline, const QString& meaning, int meaningLines = 2);
    [[nodiscard]] QString headword() const;
    [[nodiscard]] QString tagline() const;
    [[nodiscard]] QString meaning() const;
    [[nodiscard]] QToolButton* speaker() const { return m_speaker; }

  signals:
    void openRequested();
    void speakRequested();

  private:
    ToneLabel* m_headword;
    ToneLabel* m_tagline;
    ClampedText* m_meaning;
    QToolButton* m_speaker;
};

// `text` wrapped at `width` into at most `maxLines` lines, the last ending with an ellipsis when
// the text goes on; line breaks in the text end lines.
[[nodiscard]] QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);

// Plain text wrapped to at most a number of lines, the last one ending with an ellipsis when the
// text goes on.
class ClampedText : public QWidget {
    Q_OBJECT
  public:
    ClampedText(double size, Tone tone, QWidget* parent = nullptr);
    void setText(const QString& text, int maxLines);
    [[nodiscard]] const QString& text() const { return m_text; }
    void setItalic(bool italic);
    // The lines as drawn at `width`, the last elided when cut.
    [[nodiscard]] QStringList linesAt(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    [[nodiscard]] QFont textFont() const;
    QString m_text;
    int m_maxLines = 2;
    double m_size;
    Tone m_tone;
    bool m_italic = false;
};

} // namespace lg
