/*
 * Implements the Reader's widgets: a plain text box that keeps to a character limit, the marked
 * text that draws the analysed pieces with links and underlines, the legend's colour bar and the
 * word sheet's view. MarkedText keeps the pieces together with each piece's range of characters in
 * its document. A word's link carries the piece's index after "word:", and a click maps it back to
 * that piece's ReadWord. Underlines are painted over the drawn text from those ranges, one line at
 * a time. WordSheetView owns the WordSheetController that the ReadController makes for it and
 * redraws whenever that controller changes.
 */
#include "pages/reader/read_widgets.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lg {

using namespace Qt::StringLiterals;

namespace {
inline constexpr IconGlyph kAddGlyph{0xe145};
inline constexpr IconGlyph kSpeakerGlyph{0xe050};
// The prefix of every word link's href; the piece's index in m_pieces follows it.
const QString kWordLink = u"word:"_s;

// The part of a token an underline runs under: from its first letter to its last, so the comma
// after a word or the bracket before it stays clear.
std::pair<int, int> wordPart(const QString& token) {
    const auto isWordChar = [](QChar c) { return c.isLetter() || c.isMark() || c.isSurrogate(); };
    int from = 0;
    int to = int(token.size());
    while (from < to && !isWordChar(token[from]))
        ++from;
    while (to > from && !isWordChar(token[to - 1]))
        --to;
    if (from == to) return {0, int(token.size())};
    return {from, to};
}
} // namespace

// ---- the text box

LimitedTextBox::LimitedTextBox(int limit, QWidget* parent) : QPlainTextEdit(parent), m_limit(limit) {
    // clip() runs on every change, so typing and drops that insertFromMimeData() does not cut are
    // still held to the limit.
    connect(this, &QPlainTextEdit::textChanged, this, &LimitedTextBox::clip);
}

// The room is the limit minus the characters that stay after the selection is replaced. Example:
// with a limit of 4000, 3900 characters and 50 selected, the room is 150, and a 300-character
// paste is cut at its last whole word within 150. Data without text goes to the base class, and
// clip() catches whatever that inserts.
void LimitedTextBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
    QTextCursor cursor = textCursor();
    // characterCount() counts the closing paragraph separator too.
    const int room = m_limit - (document()->characterCount() - 1 - int(cursor.selectedText().size()));
    const QString text = source->text();
    if (text.size() <= room) return QPlainTextEdit::insertFromMimeData(source);
    // A negative room, possible when the box is already past the limit, is treated as 0.
    // insertText() replaces the selection.
    cursor.insertText(ReadController::cutAtWord(text, std::max(room, 0)));
    setTextCursor(cursor);
    ensureCursorVisible();
    // Only a paste cut here emits clipped(); characters that clip() removes give no signal.
    emit clipped();
}

// Example: with a limit of 4000, 4010 characters and the cursor at 2500, the 10 characters before
// the cursor go. With the cursor at 5, everything from position 4000 to the end goes. Removing
// text fires textChanged again, and the second call returns at once because nothing is over the
// limit.
void LimitedTextBox::clip() {
    // characterCount() counts the closing paragraph separator too.
    const int over = document()->characterCount() - 1 - m_limit;
    if (over <= 0) return;
    // What went past the limit was just put in before the cursor; without room there, the end goes.
    QTextCursor cursor = textCursor();
    if (cursor.position() >= over) {
        cursor.setPosition(cursor.position() - over, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(m_limit);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

// ---- the marked text

MarkedText::MarkedText(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(u"readBody"_s);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QString href = link.toString();
        if (!href.startsWith(kWordLink)) return;
        // The index is checked against m_pieces, and a piece without a word emits nothing.
        const int index = href.mid(kWordLink.size()).toInt();
        if (index >= 0 && index < m_pieces.size() && m_pieces[index].word)
            emit wordActivated(*m_pieces[index].word);
    });
    // When the width changes, the text reflows and the document's height changes, so the widget's
    // height follows it.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkedText::fitHeight);
    // The colours and the size are baked into the pieces' formats.
    followLook(this, [this] {
        setStyleSheet(u"QTextBrowser { background: transparent; }"_s);
        rebuild();
    });
}

void MarkedText::setPieces(QList<ReadController::Piece> pieces) {
    m_pieces = std::move(pieces);
    rebuild();
}

// Clears the document and inserts each piece as a run with its own format, recording its character
// range so that m_ranges[i] belongs to m_pieces[i]. paintEvent() and pieceRect() depend on that
// pairing. Learned words are only drawn muted; new and in-deck words get their underline in
// paintEvent().
void MarkedText::rebuild() {
    QTextDocument* doc = document();
    doc->clear();
    doc->setDefaultFont(uiFont(kTextSize));
    m_ranges.clear();
    QTextCursor cursor(doc);
    QTextBlockFormat block;
    block.setLineHeight(kLineHeight, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);
    for (int i = 0; i < m_pieces.size(); ++i) {
        const ReadController::Piece& piece = m_pieces[i];
        QTextCharFormat format;
        format.setFont(uiFont(kTextSize));
        format.setForeground(piece.mark == ReadController::Mark::known ? kMuted() : kText());
        if (piece.word) {
            format.setAnchor(true);
            // Only pieces with a word become links, and each link's href carries the piece's
            // index.
            format.setAnchorHref(kWordLink + QString::number(i));
        }
        const int start = cursor.position();
        // Plain text: the reader's own text is never read as markup. A line break becomes a new
        // block, which keeps the line height.
        cursor.insertText(piece.text, format);
        m_ranges.append({start, cursor.position()});
    }
    fitHeight();
    viewport()->update();
}

void MarkedText::fitHeight() {
    const int height = int(std::ceil(document()->size().height())) + 4;
    // The height is only set when it changes, because every call to fitHeight() that came from
    // documentSizeChanged would otherwise set the same height again.
    if (height != this->height()) setFixedHeight(height);
}

// If the piece ends on a different line from the one it starts on, the result is the start's
// cursor rectangle widened by 8. Otherwise it runs from the start to the end along the first line.
QRect MarkedText::pieceRect(int index) const {
    const auto [start, end] = range(index);
    QTextCursor from(document());
    from.setPosition(start);
    QTextCursor to(document());
    to.setPosition(end);
    const QRect first = cursorRect(from);
    const QRect last = cursorRect(to);
    if (last.top() != first.top()) return first.adjusted(0, 0, 8, 0);
    return QRect(first.topLeft(), QPoint(last.left(), first.bottom()));
}

// The text is drawn first and the underlines on top of it, in viewport coordinates, hence the
// scroll offset. Only new and in-deck words are underlined.
void MarkedText::paintEvent(QPaintEvent* event) {
    QTextBrowser::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QTextDocument* doc = document();
    for (int i = 0; i < m_pieces.size() && i < m_ranges.size(); ++i) {
        const ReadController::Mark mark = m_pieces[i].mark;
        if (mark != ReadController::Mark::fresh && mark != ReadController::Mark::inDeck) continue;
        painter.setPen(QPen(mark == ReadController::Mark::fresh ? kRed() : kAccent2(), kUnderline,
                            Qt::SolidLine, Qt::FlatCap));
        const auto [partFrom, partTo] = wordPart(m_pieces[i].text);
        const int start = m_ranges[i].first + partFrom;
        const int end = m_ranges[i].first + partTo;
        // A word wraps only where the line is too narrow for it: then each line gets its part.
        for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            const QTextLayout* layout = block.layout();
            const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft() - scroll;
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                const int lineStart = block.position() + line.textStart();
                // Clamps the piece's range to this line's characters. Lines the piece does not
                // reach are skipped.
                const int from = std::max(start, lineStart);
                const int to = std::min(end, lineStart + line.textLength());
                if (from >= to) continue;
                const double x1 = line.cursorToX(from - block.position());
                const double x2 = line.cursorToX(to - block.position());
                // The underline sits 4 pixels below the baseline.
                const double y = origin.y() + line.y() + line.ascent() + 4;
                painter.drawLine(QPointF(origin.x() + x1, y), QPointF(origin.x() + x2, y));
            }
        }
    }
}

void MarkedText::contextMenuEvent(QContextMenuEvent* event) {
    // Without the position the menu has no link entries: a word's link is only our own handle.
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, and the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- the legend's bar

ColourBar::ColourBar(std::function<QColor()> colour, QWidget* parent)
    : QWidget(parent), m_colour(std::move(colour)) {
    // The bar is a fixed 14 by 4; the legend's label sits beside it.
    setFixedSize(14, 4);
}

void ColourBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is asked for on every paint, so the bar follows a change of palette.
    painter.setBrush(m_colour());
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
}

// ---- the word sheet

WordSheetView::WordSheetView(ReadController& reader, const ReadWord& word, QWidget* parent)
    : QWidget(parent), m_controller(reader.makeSheet(word, this)) {
    setObjectName(u"readWordSheet"_s);
    auto* column = columnOf(this, 6);
    column->setContentsMargins(4, 0, 4, 8);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_lemma = new ToneLabel({}, 26, Tone::text, QFont::Bold);
    m_lemma->setObjectName(u"readWordLemma"_s);
    m_lemma->setTextInteractionFlags(Qt::TextSelectableByMouse);
    head->addWidget(m_lemma, 1, Qt::AlignVCenter);
    m_speaker = iconButton(kSpeakerGlyph, 24, Tone::accent, m_controller->l10n().t(u"Listen"_s));
    m_speaker->setObjectName(u"readWordSpeak"_s);
    connect(m_speaker, &QToolButton::clicked, m_controller, &WordSheetController::speak);
    head->addWidget(m_speaker, 0, Qt::AlignVCenter);
    column->addLayout(head);

    m_pos = new ToneLabel({}, 12, Tone::muted);
    m_pos->setObjectName(u"readWordPos"_s);
    column->addWidget(m_pos);
    m_gloss = new ToneLabel({}, 17, Tone::accent);
    m_gloss->setObjectName(u"readWordGloss"_s);
    m_gloss->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_gloss);
    column->addSpacing(10);

    m_line = new ToneLabel({}, 14, Tone::muted);
    m_line->setObjectName(u"readWordLine"_s);
    column->addWidget(m_line);
    m_learn = primaryButton({});
    m_learn->setObjectName(u"readWordLearn"_s);
    m_learn->setMinimumHeight(44);
    followLook(m_learn, [this] {
        m_learn->setIcon(
            QIcon(iconPixmap(kAddGlyph, 20, toneColour(Tone::onAccent), true, devicePixelRatioF())));
    });
    // While the word is being added, the controller's adding flag disables this button through
    // render().
    connect(m_learn, &QPushButton::clicked, this, [this] { detach(m_controller->_add(), "learn word"); });
    column->addWidget(m_learn);

    // Every change of the controller redraws the whole sheet.
    connect(m_controller, &WordSheetController::changed, this, &WordSheetView::render);
    render();
}

void WordSheetView::render() {
    const ReadWord& word = m_controller->word();
    const L10n& l10n = m_controller->l10n();
    // All of it comes from the service: plain text.
    m_lemma->setText(word.lemma);
    // The part of speech is hidden when it is missing or empty; otherwise it is shown translated.
    m_pos->setVisible(word.pos && !word.pos->isEmpty());
    m_pos->setText(word.pos ? l10n.t(*word.pos) : QString());
    m_gloss->setText(word.gloss);
    const WordSheetController::Line line = m_controller->line();
    // Exactly one of the learn button and the line below the gloss is visible at any time.
    m_learn->setVisible(line == WordSheetController::Line::learn);
    m_learn->setText(l10n.t(u"Learn this word"_s));
    m_learn->setEnabled(!m_controller->adding());
    m_line->setVisible(line != WordSheetController::Line::learn);
    switch (line) {
    case WordSheetController::Line::message:
        m_line->setText(*m_controller->message());
        break;
    case WordSheetController::Line::known:
        m_line->setText(l10n.t(u"You have already learned this one."_s));
        break;
    case WordSheetController::Line::inDeck:
        m_line->setText(l10n.t(u"Already in your deck, waiting to come round."_s));
        break;
    case WordSheetController::Line::learn:
        break;
    }
}

} // namespace lg
