/*
 * Wraps plain text into a capped number of lines and builds the row that lists a word.
 * clampedLines does the breaking. ClampedText calls it for its height, its size hint and its
 * painting with the same font and width, so the height it asks for matches the lines it draws.
 * WordRow puts a headword and tagline over a ClampedText meaning, sets a speaker button as the
 * trailing widget, and relays the speaker's clicks and the row's clicks as two separate signals.
 */
#include "ui/word_row.h"

#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/text_scale.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>

namespace lg {

using namespace Qt::StringLiterals;

namespace {
inline constexpr IconGlyph kSpeakerGlyph{0xe050};
} // namespace

// ---- ClampedText

ClampedText::ClampedText(double size, Tone tone, QWidget* parent) : QWidget(parent), m_size(size), m_tone(tone) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString& text, int maxLines) {
    if (text == m_text && maxLines == m_maxLines) return;
    m_text = text;
    // The comparison above uses the raw count; the stored count is at least 1, so zero or a
    // negative count shows one line.
    m_maxLines = std::max(1, maxLines);
    updateGeometry();
    update();
}

void ClampedText::setItalic(bool italic) {
    m_italic = italic;
    updateGeometry();
    update();
}

QFont ClampedText::textFont() const {
    QFont font = uiFont(m_size);
    font.setItalic(m_italic);
    return font;
}

QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList out;
    // Empty text, a width of zero or less, or no lines gives an empty list, so heightForWidth
    // returns 0.
    if (text.isEmpty() || width <= 0 || maxLines <= 0) return out;
    const QFontMetrics metrics(font);
    // Line breaks the text holds count as line ends.
    QString flat = text;
    // QTextLayout ends a line at QChar::LineSeparator, which is how the text's own breaks become
    // line ends.
    flat.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    // A word wider than the width breaks mid-word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // With maxLines 2, the first line is appended whole. At the second line, the rest of the
        // text is simplified, which joins its breaks into spaces, and is elided to the width. The
        // ellipsis appears only when the rest does not fit, and with maxLines 1 the first line
        // takes everything.
        if (out.size() == maxLines - 1) {
            // The last line takes the rest of the text, elided.
            const QString rest = flat.mid(line.textStart()).simplified();
            out.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space left at each wrap point.
        out.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QStringList ClampedText::linesAt(int width) const {
    return clampedLines(m_text, textFont(), width, m_maxLines);
}

int ClampedText::heightForWidth(int width) const {
    const int lines = int(linesAt(width).size());
    // The height is the line count times the line spacing: two lines at a spacing of 20 give 40.
    return lines * QFontMetrics(textFont()).lineSpacing();
}

QSize ClampedText::sizeHint() const {
    const QFontMetrics metrics(textFont());
    // The preferred width is the text on one line, capped at 400, and the height follows at that
    // width.
    const int width = std::min(metrics.horizontalAdvance(m_text), 400);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize ClampedText::minimumSizeHint() const {
    // A zero minimum width lets layouts squeeze the meaning; one line of height is kept unless the
    // text is empty.
    return {0, m_text.isEmpty() ? 0 : QFontMetrics(textFont()).lineSpacing()};
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(toneColour(m_tone));
    const int step = QFontMetrics(textFont()).lineSpacing();
    int y = 0;
    for (const QString& line : linesAt(width())) {
        // Each line is drawn in its own band one line spacing tall, as a single line, so it is
        // never wrapped again.
        painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += step;
    }
}

void ClampedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

// ---- WordRow

WordRow::WordRow(QWidget* parent) : ListRow(Frame::panel, parent) {
    auto* top = new QWidget;
    auto* row = rowOf(top, 0);
    m_headword = new ToneLabel({}, 16, Tone::text, QFont::DemiBold);
    m_headword->setObjectName(u"wordRowHeadword"_s);
    m_headword->setWordWrap(false);
    m_tagline = new ToneLabel({}, 12, Tone::muted);
    m_tagline->setObjectName(u"wordRowTagline"_s);
    m_tagline->setWordWrap(false);
    row->addWidget(m_headword);
    row->addSpacing(8); // the two spaces between headword and tagline
    // Baseline alignment sets the smaller tagline on the headword's baseline.
    row->addWidget(m_tagline, 0, Qt::AlignBaseline);
    row->addStretch(1);
    addLineWidget(top);
    m_meaning = new ClampedText(14, Tone::muted);
    m_meaning->setObjectName(u"wordRowMeaning"_s);
    addLineWidget(m_meaning);

    m_speaker = iconButton(kSpeakerGlyph, 22, Tone::accent, QString());
    m_speaker->setObjectName(u"wordRowSpeaker"_s);
    setTrailing(m_speaker);
    connect(m_speaker, &QToolButton::clicked, this, &WordRow::speakRequested);
    // The row is a button, so a click anywhere but the speaker comes here as openRequested.
    connect(this, &QAbstractButton::clicked, this, &WordRow::openRequested);
}

void WordRow::setWord(const QString& headword, const QString& tagline, const QString& meaning, int meaningLines) {
    m_headword->setText(headword);
    // The row's own text is set to the headword too, apart from the label that shows it.
    setText(headword);
    m_tagline->setText(tagline);
    // Empty parts are hidden so they take no room, and a reused row shows them again once they are
    // filled.
    m_tagline->setVisible(!tagline.isEmpty());
    m_meaning->setText(meaning, meaningLines);
    m_meaning->setVisible(!meaning.isEmpty());
}

QString WordRow::headword() const {
    return m_headword->text();
}

QString WordRow::tagline() const {
    return m_tagline->text();
}

QString WordRow::meaning() const {
    return m_meaning->text();
}

} // namespace lg
