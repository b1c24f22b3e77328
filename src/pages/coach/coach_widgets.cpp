/*
 * Implements the Coach page's three widgets. ReplyBox resizes itself to its wrapped text, from one
 * line up to kMaxLines, and turns a bare Enter into submitted. MicButton takes over QToolButton's
 * mouse handling with its own press flag, hold timer and release checks: a short press emits
 * tapped, and a press longer than kHoldMs emits holdStarted, then holdEnded or holdCancelled.
 * BubbleRow is one transcript line. setLine decides which side the bubble sits on and which of the
 * gloss, fix and note show, and setBubbleWidth caps the bubble and the note. The colours are set
 * in callbacks handed to followLook.
 */
#include "pages/coach/coach_widgets.h"

#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace lg {

using namespace Qt::StringLiterals;

namespace {
inline constexpr IconGlyph kMic{0xe029};
inline constexpr IconGlyph kSpeaker{0xe050};
inline constexpr IconGlyph kPencil{0xe3c9};
} // namespace

// ---- ReplyBox

ReplyBox::ReplyBox(QWidget* parent) : QPlainTextEdit(parent) {
    // The text wraps at the widget's width and there is never a horizontal scrollbar, so longer
    // text can only make the box taller.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus instead of typing a tab character into the reply.
    setTabChangesFocus(true);
    // What the learner types is plain text, pasted rich text included.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &ReplyBox::fit);
}

// Runs on every document size change and on every resize. The height is lines × line spacing, plus
// the document margin on both sides, the frame and 4 px of slack. For example, 3 lines at 20 px
// spacing with a 4 px margin and a 1 px frame give 60 + 8 + 2 + 4 = 74. An empty box still counts
// one line, and text past four lines scrolls inside the box.
void ReplyBox::fit() {
    // The plain-text layout counts its size in lines, wrapped lines included.
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, kMaxLines);
    const QMargins frame = contentsMargins();
    const int height = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + frame.top() +
                       frame.bottom() + 4;
    // resizeEvent calls fit, so the height is set only when it really differs; otherwise the
    // resize that setFixedHeight causes would set it again.
    if (height != this->height()) setFixedHeight(height);
}

void ReplyBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Enter or Return submits. The text is not cleared here; that is left to whoever
    // handles submitted.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        event->accept();
        return;
    }
    if (enter) {
        // Shift+Enter: a line break, not a new paragraph of a rich document.
        insertPlainText(u"\n"_s);
        event->accept();
        return;
    }
    // Every other key, including Ctrl+Enter, is handled by the standard editor.
    QPlainTextEdit::keyPressEvent(event);
}

void ReplyBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width can rewrap the text into a different number of lines, so the height is
    // recomputed.
    fit();
}

// ---- MicButton

MicButton::MicButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(u"coachMic"_s);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed at 44×44, so the 20 px spinner is centred at (44 − 20) / 2 = 12 on both
    // axes.
    setFixedSize(44, 44);
    setAutoRaise(true);
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldMs);
    // The timer only marks a hold if the button is still pressed when it fires; the release
    // handler then reads m_holding to tell a hold from a tap.
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        if (!m_pressed) return;
        m_holding = true;
        emit holdStarted();
    });
    // The mouse goes through the events below; a click from the keyboard is a tap.
    connect(this, &QToolButton::clicked, this, &MicButton::tapped);
    m_spinner = new Spinner(20, this);
    m_spinner->move((44 - 20) / 2, (44 - 20) / 2);
    m_spinner->hide();
}

void MicButton::setLook(Look look) {
    // Setting the same look again does nothing and does not repaint.
    if (look == m_look) return;
    m_look = look;
    // The spinner shows only while transcribing; paintEvent draws no microphone icon in that look,
    // so the spinner is the only thing on the button.
    m_spinner->setVisible(look == Look::transcribing);
    update();
}

void MicButton::mousePressEvent(QMouseEvent* event) {
    // Any button other than the left one is ignored, so the event can go on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // m_holding is reset on every press, so a hold from an earlier press cannot turn this release
    // into a holdEnded.
    m_pressed = true;
    m_holding = false;
    m_holdTimer->start();
    setDown(true);
    event->accept();
}

void MicButton::mouseMoveEvent(QMouseEvent* event) {
    // The pressed look follows the pointer: it goes away when the pointer slides off the button
    // and comes back when the pointer returns.
    if (m_pressed) setDown(rect().contains(event->position().toPoint()));
    event->accept();
}

void MicButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no press recorded here, or a release of another button, is passed on.
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    m_holdTimer->stop();
    setDown(false);
    const bool inside = rect().contains(event->position().toPoint());
    // There are four outcomes. A hold released inside gives holdEnded, and a hold released outside
    // gives holdCancelled. A short press released inside gives tapped, and a short press released
    // outside gives nothing.
    if (m_holding) {
        m_holding = false;
        if (inside)
            emit holdEnded();
        else
            emit holdCancelled(); // slid away: the take is thrown away
    } else if (inside) {
        emit tapped();
    }
    event->accept();
}

void MicButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box is inset by 2 px so that the antialiased edge of the circle is not clipped by the
    // widget's bounds.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // While recording, the red disc and the red icon are drawn whatever the hover or focus state.
    if (m_look == Look::recording) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kRed(), 0.16));
        painter.drawEllipse(box);
        paintIcon(painter, box, kMic, 24, kRed(), true);
        return;
    }
    // A faint halo shows when the button is pressed, focused or hovered.
    if (isDown() || hasFocus() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kMuted(), 0.14));
        painter.drawEllipse(box);
    }
    if (m_look == Look::idle) paintIcon(painter, box, kMic, 24, kMuted(), false);
}

// ---- BubbleRow

BubbleRow::BubbleRow(QWidget* parent) : QWidget(parent) {
    // The column stacks four things: the bubble row, the gloss, the fix and the note row.
    auto* column = columnOf(this, 3);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The two expanding fills each have stretch 1. setLine hides one of them, and the visible one
    // pushes the bubble to the far side: for a coach line the right fill shows and the bubble sits
    // on the left.
    m_leftFill = new QWidget;
    m_leftFill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addWidget(m_leftFill, 1);
    m_speaker = iconButton(kSpeaker, 18, Tone::accent, QString());
    m_speaker->setObjectName(u"bubbleSpeaker"_s);
    connect(m_speaker, &QToolButton::clicked, this, &BubbleRow::speakRequested);
    row->addWidget(m_speaker, 0, Qt::AlignTop);
    m_bubble = new QWidget;
    m_bubble->setObjectName(u"bubble"_s);
    m_bubble->setAttribute(Qt::WA_StyledBackground);
    // A Maximum width policy lets the bubble shrink to fit its text, and it never grows past the
    // width given by setBubbleWidth.
    m_bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* inside = columnOf(m_bubble, 0);
    inside->setContentsMargins(12, 8, 12, 8);
    m_text = new TextBlock({}, 15, Tone::text, 140);
    m_text->setObjectName(u"bubbleText"_s);
    inside->addWidget(m_text);
    row->addWidget(m_bubble);
    m_rightFill = new QWidget;
    m_rightFill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addWidget(m_rightFill, 1);
    column->addLayout(row);

    m_gloss = new ToneLabel({}, 12.5, Tone::muted);
    m_gloss->setObjectName(u"bubbleGloss"_s);
    column->addWidget(m_gloss);
    m_fix = new ToneLabel({}, 13.5, Tone::accent, QFont::Medium);
    m_fix->setObjectName(u"bubbleFix"_s);
    m_fix->setAlignment(Qt::AlignRight);
    column->addWidget(m_fix);

    m_noteRow = new QWidget;
    auto* noteRow = rowOf(m_noteRow, 4);
    // The stretch pushes the pencil and the note to the right edge, under the learner's bubble.
    noteRow->addStretch(1);
    auto* pencil = new QLabel;
    pencil->setFixedSize(16, 16);
    followLook(pencil, [pencil] { pencil->setPixmap(iconPixmap(kPencil, 14, kRed(), true, pencil->devicePixelRatioF())); });
    noteRow->addWidget(pencil, 0, Qt::AlignTop);
    m_note = new ToneLabel({}, 13, Tone::red);
    m_note->setObjectName(u"bubbleNote"_s);
    m_note->setAlignment(Qt::AlignRight);
    noteRow->addWidget(m_note, 0);
    column->addWidget(m_noteRow);

    followLook(m_bubble, [this] { restyle(); });
}

void BubbleRow::restyle() {
    // A coach line is drawn with the panel colour and border. A learner line gets a 12% accent
    // fill with a 55% accent border.
    const QColor fill = m_fromCoach ? kPanel() : withAlpha(kAccent(), 0.12);
    const QColor border = m_fromCoach ? kBorder() : withAlpha(kAccent(), 0.55);
    m_bubble->setStyleSheet(u"#bubble { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
        cssColour(fill), cssColour(border)));
}

void BubbleRow::setLine(const CoachLine& line) {
    // Rows are reused for lines of either side, so the stylesheet is rebuilt only when the side
    // differs from the line the row showed before.
    const bool styleChanges = line.fromCoach != m_fromCoach;
    m_fromCoach = line.fromCoach;
    m_leftFill->setVisible(!line.fromCoach);
    m_rightFill->setVisible(line.fromCoach);
    m_speaker->setVisible(line.fromCoach);
    m_text->setText(line.text);
    m_text->setAlignment(Qt::AlignLeft);
    m_gloss->setText(line.gloss);
    m_gloss->setAlignment(line.fromCoach ? Qt::AlignLeft : Qt::AlignRight);
    m_gloss->setVisible(!line.gloss.isEmpty());
    // Under the bubble, past the speaker button, for a coach line.
    m_gloss->setContentsMargins(line.fromCoach ? 40 : 0, 0, 0, 0);
    // The fix and the note belong only to learner lines. A coach line clears both, so text from an
    // earlier line shown in this row cannot linger.
    const bool fixed = !line.fromCoach && !line.fix.isEmpty();
    m_fix->setText(fixed ? u"→ "_s + line.fix : QString());
    m_fix->setVisible(fixed);
    const bool noted = !line.fromCoach && !line.note.isEmpty();
    m_note->setText(noted ? line.note : QString());
    m_noteRow->setVisible(noted);
    // A new note text changes the width the note wants, so its minimum width is worked out again.
    fitNote();
    if (styleChanges) restyle();
}

void BubbleRow::setSpeakerTip(const QString& tip) {
    setButtonTip(m_speaker, tip);
}

void BubbleRow::setBubbleWidth(int width) {
    // The same width also caps the note, so it wraps where the bubble would.
    m_bubble->setMaximumWidth(width);
    m_noteWidth = width;
    fitNote();
}

void BubbleRow::fitNote() {
    // A wrapping label asks for little width; the note may be as wide as a bubble before it wraps.
    const int wanted = m_note->fontMetrics().horizontalAdvance(m_note->text()) + 4;
    m_note->setMinimumWidth(std::min(wanted, m_noteWidth));
}

} // namespace lg
