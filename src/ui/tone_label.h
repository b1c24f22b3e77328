#pragma once
// The labels of every page and sheet: a text in one palette colour at a size. Plain text always,
// so whatever the learner typed (a term, a meaning, a sentence) shows exactly as typed, "<b>"
// included. The colour is a tone that the application style sheet paints, so a theme switch
// recolours it without help; the font is sized again when the text size changes.

#include <QFont>
#include <QLabel>
#include <QTextDocument>

namespace lg {

enum class Tone {
    text, muted, faint, accent, accent2, red, warn,
    onAccent, // text on an accent fill (a primary button)
};

// The palette colour of a tone in the scheme in force.
[[nodiscard]] QColor toneColour(Tone tone);
// The tone's name as the style sheet's "tone" property spells it.
[[nodiscard]] const char* toneName(Tone tone);

class ToneLabel : public QLabel {
    Q_OBJECT
  public:
    // Wraps unless setWordWrap(false).
    explicit ToneLabel(const QString& text = {}, double size = 14, Tone tone = Tone::text,
                       QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    [[nodiscard]] Tone tone() const { return m_tone; }
    void setTone(Tone tone);
    void setTextSize(double size, QFont::Weight weight = QFont::Normal);
    void setItalic(bool italic);
    // A line through the text (a corrected mistake).
    void setStrikeOut(bool strikeOut);
    void setLetterSpacing(double pixels);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void applyFont();

    Tone m_tone;
    double m_size;
    QFont::Weight m_weight;
    bool m_italic = false;
    bool m_strikeOut = false;
    double m_letterSpacing = 0;
};

// A paragraph of plain text with more room between its lines than a label gives (150 % of the
// font size by default), wrapped to its width: intros, explanations, a sentence to study.
class TextBlock : public QWidget {
    Q_OBJECT
  public:
    explicit TextBlock(const QString& text = {}, double size = 14, Tone tone = Tone::text, int lineHeight = 150,
                       QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setTone(Tone tone);
    void setAlignment(Qt::Alignment alignment);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void layOut();

    QString m_text;
    double m_size;
    Tone m_tone;
    int m_lineHeight;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    mutable QTextDocument m_document;
};

} // namespace lg
