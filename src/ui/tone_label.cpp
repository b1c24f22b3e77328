/*
 * Maps each tone to a palette colour and to the name the style sheet selects on, then builds two
 * text widgets on top of that. ToneLabel keeps its size, weight and font flags in fields and
 * rebuilds its font from them in applyFont, after every setter and on each style change. Its
 * colour is left to the "tone" property, so a new tone needs a repolish. TextBlock lays its text
 * into a private QTextDocument, measures heights against that same document, and paints it with
 * the tone's colour set as the palette's text colour.
 */
#include "ui/tone_label.h"

#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace lg {

// Faint is the muted colour at 75 % alpha; onAccent takes the background colour so text stays
// readable on an accent fill.
QColor toneColour(Tone tone) {
    switch (tone) {
    case Tone::text: return kText();
    case Tone::muted: return kMuted();
    case Tone::faint: return withAlpha(kMuted(), 0.75);
    case Tone::accent: return kAccent();
    case Tone::accent2: return kAccent2();
    case Tone::red: return kRed();
    case Tone::warn: return kWarn();
    case Tone::onAccent: return kBg();
    }
    // Reached only by a value outside the enumerators; it falls back to the text colour.
    return kText();
}

// These spellings are what the style sheet's "tone" selectors match, so each enumerator needs its
// own name here.
const char* toneName(Tone tone) {
    switch (tone) {
    case Tone::text: return "text";
    case Tone::muted: return "muted";
    case Tone::faint: return "faint";
    case Tone::accent: return "accent";
    case Tone::accent2: return "accent2";
    case Tone::red: return "red";
    case Tone::warn: return "warn";
    case Tone::onAccent: return "onAccent";
    }
    return "text";
}

// ---- ToneLabel

ToneLabel::ToneLabel(const QString& text, double size, Tone tone, QFont::Weight weight, QWidget* parent)
    : QLabel(parent), m_tone(tone), m_size(size), m_weight(weight) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Set before the widget is first polished, so the selector applies without the unpolish/polish
    // pair that setTone needs.
    setProperty("tone", QString::fromLatin1(toneName(tone)));
    setText(text);
    applyFont();
}

void ToneLabel::setTone(Tone tone) {
    // An unchanged tone skips the repolish and the repaint.
    if (tone == m_tone) return;
    m_tone = tone;
    setProperty("tone", QString::fromLatin1(toneName(tone)));
    // The style sheet's property selectors are read when a widget is polished.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ToneLabel::setTextSize(double size, QFont::Weight weight) {
    m_size = size;
    m_weight = weight;
    applyFont();
}

void ToneLabel::setItalic(bool italic) {
    m_italic = italic;
    applyFont();
}

void ToneLabel::setStrikeOut(bool strikeOut) {
    m_strikeOut = strikeOut;
    applyFont();
}

void ToneLabel::setLetterSpacing(double pixels) {
    m_letterSpacing = pixels;
    applyFont();
}

void ToneLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new application look (text size) arrives as a style change.
    if (event->type() == QEvent::StyleChange) applyFont();
}

void ToneLabel::applyFont() {
    QFont font = uiFont(m_size, m_weight);
    font.setItalic(m_italic);
    font.setStrikeOut(m_strikeOut);
    if (m_letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    // The comparison avoids a needless FontChange and relayout. A style change after a new text
    // scale gives a different uiFont, so the font is replaced then.
    if (font != this->font()) setFont(font);
}

// ---- TextBlock

TextBlock::TextBlock(const QString& text, double size, Tone tone, int lineHeight, QWidget* parent)
    : QWidget(parent), m_text(text), m_size(size), m_tone(tone), m_lineHeight(lineHeight) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets layouts ask how tall the wrapped paragraph is at the width they offer.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // With no document margin the document's size is the text's own, and only contentsMargins add
    // room.
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    layOut();
}

void TextBlock::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    layOut();
}

void TextBlock::setTone(Tone tone) {
    m_tone = tone;
    update();
}

void TextBlock::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    layOut();
}

void TextBlock::layOut() {
    // The whole document is rebuilt: cleared, given the font at the current scale, one block
    // format, then the text.
    m_document.clear();
    m_document.setDefaultFont(uiFont(m_size));
    QTextCursor cursor(&m_document);
    QTextBlockFormat format;
    format.setAlignment(m_alignment);
    // Proportional line height counts from the font's own line spacing, about 1.2 of its size.
    format.setLineHeight(std::round(m_lineHeight / 1.2), QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(format);
    // Inserted as text, never parsed as markup.
    cursor.insertText(m_text);
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

int TextBlock::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Sets the width on the mutable document even though the method is const. The width is clamped
    // to at least 1, so margins wider than the offer still measure one column.
    m_document.setTextWidth(std::max(1, width - margins.left() - margins.right()));
    return int(std::ceil(m_document.size().height())) + margins.top() + margins.bottom();
}

QSize TextBlock::sizeHint() const {
    // A text width of -1 turns wrapping off, so idealWidth is the widest unwrapped line. It is
    // capped at 480, then the height is measured at that width.
    m_document.setTextWidth(-1);
    const QMargins margins = contentsMargins();
    const int ideal = int(std::ceil(m_document.idealWidth())) + margins.left() + margins.right();
    const int width = std::min(ideal, 480);
    return {width, heightForWidth(width)};
}

QSize TextBlock::minimumSizeHint() const {
    // Wraps down to a narrow column, as a wrapping label does.
    const QMargins margins = contentsMargins();
    // The width goes down to 80 at most, and the height is one line of the font plus the margins.
    return {std::min(sizeHint().width(), 80),
            QFontMetrics(uiFont(m_size)).height() + margins.top() + margins.bottom()};
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = contentsRect();
    painter.translate(box.topLeft());
    // Other calls may have left the document wrapped to another width, so it is reset to the real
    // content width before drawing.
    m_document.setTextWidth(box.width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The colour is read at paint time, so setTone and a theme switch need only a repaint.
    context.palette.setColor(QPalette::Text, toneColour(m_tone));
    m_document.documentLayout()->draw(&painter, context);
}

void TextBlock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A style change carries a new text scale, and relaying out picks up the new font.
    if (event->type() == QEvent::StyleChange) layOut();
}

} // namespace lg
