/*
 * Builds the Coach page's widgets once and redraws them from the controller's state each time it
 * emits changed. One column holds a pairing prompt, a loading spinner, the scene picker and the
 * conversation view, and render makes exactly one of them visible. Scene rows, message bubbles and
 * hint chips are made by the factory lambdas given to m_scenes, m_bubbles and m_hints, each called
 * with the row's index. A click on one of these rows looks up the scenario, line or hint at that
 * index in the current state when it happens. User actions reach the controller as detached
 * coroutines. The controller's inputReplaced, toBottom and notice signals update the text box,
 * scroll the messages and show a snackbar.
 */
#include "pages/coach/coach_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "pages/coach/coach_widgets.h"
#include "pages/page_host.h"
#include "services/app_services.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/level_sheet.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/page_title.h"
#include "ui/pair_prompt.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/section_label.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
inline constexpr IconGlyph kStairs{0xf1a9};
inline constexpr IconGlyph kForward{0xe5cc};
inline constexpr IconGlyph kCheck{0xe86c};
inline constexpr IconGlyph kSend{0xe163};
} // namespace glyph

// Duration of the slide that brings the newest message into view.
constexpr int kScrollMs = 250;

// A box tinted with the accent: the recap, the completion band.
void tintWithAccent(QWidget* box, const QString& name, double opacity) {
    // The stylesheet below selects by this object name, so the tint and rounded corners apply to
    // the box alone and not to the widgets inside it.
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The colour is computed inside the followLook callback rather than once here, so it is read
    // from kAccent() each time the callback runs.
    followLook(box, [box, name, opacity] {
        box->setStyleSheet(u"#%1 { background: %2; border-radius: 12px; }"_s.arg(
            name, cssColour(withAlpha(kAccent(), opacity))));
    });
}

} // namespace

CoachPage::CoachPage(AppServices& services, PageHost& host, QWidget* parent,
                     std::unique_ptr<VoiceRecorder> recorder)
    : QWidget(parent), m_controller(new CoachController(services, std::move(recorder), this)),
      m_scenes([this](int index) {
          auto* row = new ListRow(ListRow::Frame::panel);
          row->setObjectName(u"coachScene_%1"_s.arg(index));
          row->addLine({}, 15, Tone::text, QFont::DemiBold);
          ElidedLabel* open = row->addElidedLine({}, 12.5, Tone::muted, QFont::Normal, true);
          auto* arrow = new QLabel;
          arrow->setFixedSize(20, 20);
          followLook(arrow, [arrow] {
              arrow->setPixmap(iconPixmap(glyph::kForward, 20, kMuted(), true, arrow->devicePixelRatioF()));
          });
          row->setTrailing(arrow);
          connect(row, &ListRow::clicked, this, [this, index] {
              const auto& scenarios = m_controller->state().scenarios;
              // The index is checked against the current list, which may be shorter than when the
              // row was made.
              if (index < scenarios.size()) detach(m_controller->_open(scenarios.at(index)), "coach open");
          });
          // The first member is the row's parent after withGapBelow wraps it. This matches render,
          // which hides boxes through their parent widget so that the gap goes with them.
          m_sceneList->addWidget(withGapBelow(row, 8));
          return SceneRow{row->parentWidget(), row, open};
      }),
      m_bubbles([this](int index) {
          auto* bubble = new BubbleRow;
          bubble->setObjectName(u"coachLine_%1"_s.arg(index));
          connect(bubble, &BubbleRow::speakRequested, this, [this, index] {
              const auto& lines = m_controller->state().lines;
              if (index < lines.size()) m_controller->speak(lines.at(index).text);
          });
          // Before the "…" row and the stretch that ends the list.
          m_messageList->insertWidget(index, bubble);
          return MessageRow{bubble};
      }),
      m_hints([this](int index) {
          // The chip has no icon and is always highlighted. Its text is set by renderConversation
          // from the hint at this index.
          auto* chip = PillChip::strip(IconGlyph{0}, {});
          chip->setLeadingIcon(std::nullopt);
          chip->setObjectName(u"coachHint_%1"_s.arg(index));
          chip->setHighlighted(true);
          connect(chip, &PillChip::clicked, this, [this, index] { m_controller->useHint(index); });
          m_hintRow->insertWidget(index, chip);
          return HintChip{chip};
      }) {
    setObjectName(u"coachPage"_s);
    (void)host; // the page opens nothing over the shell yet
    // The page is held by QPointer, so page.data() is null if the page has been destroyed by the
    // time the lambda runs. services is captured by reference and must outlive the page.
    m_pickLevel = [page = QPointer<QWidget>(this), &services] {
        detach(pickStartLevel(page.data(), services), "level");
    };

    auto* column = columnOf(this, 0);
    m_pairPrompt = new PairPrompt(services, this);
    m_pairPrompt->setTitle(u"The coach"_s);
    // All four parts share one column with stretch 1 each. render shows exactly one of them, so
    // that part takes the space.
    column->addWidget(m_pairPrompt, 1);
    m_spinner = new Spinner(32, this);
    m_spinner->setObjectName(u"coachSpinner"_s);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    column->addWidget(buildPicker(services), 1);
    column->addWidget(buildConversation(services), 1);

    connect(m_controller, &CoachController::changed, this, &CoachPage::render);
    connect(m_controller, &CoachController::inputReplaced, this, &CoachPage::showInput);
    connect(m_controller, &CoachController::toBottom, this, &CoachPage::scrollToBottom);
    connect(m_controller, &CoachController::notice, this, [this](const QString& text) {
        Snackbar::show(window(), text);
    });
    // Before the first load, State starts as paired and loading, so only the spinner shows.
    render();
}

CoachPage::~CoachPage() = default;

void CoachPage::start() {
    // The scene list is fetched when start is called, not when the page is constructed.
    detach(m_controller->_load(), "coach load");
}

QString CoachPage::t(const QString& english) const {
    return m_controller->l10n().t(english);
}

// ---- building, once

QWidget* CoachPage::buildPicker(AppServices& services) {
    m_picker = new QScrollArea(this);
    m_picker->setObjectName(u"coachPicker"_s);
    m_picker->setFrameShape(QFrame::NoFrame);
    m_picker->setWidgetResizable(true);
    m_picker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* list = columnOf(inner, 0);
    list->setContentsMargins(16, 8, 16, 16);

    m_level = new QToolButton;
    m_level->setObjectName(u"coachLevel"_s);
    m_level->setCursor(Qt::PointingHandCursor);
    m_level->setAutoRaise(true);
    m_level->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_level->setIconSize(QSize(18, 18));
    followLook(m_level, [this] {
        m_level->setFont(uiFont(12.5, QFont::Medium));
        m_level->setIcon(QIcon(iconPixmap(glyph::kStairs, 18, kAccent(), true, devicePixelRatioF())));
        m_level->setStyleSheet(u"QToolButton { color: %1; border: none; background: transparent;"
                               " border-radius: 8px; padding: 4px 6px; }"
                               "QToolButton:hover, QToolButton:focus { background: %2; }"_s
                                   .arg(cssColour(kText()), cssColour(withAlpha(kMuted(), 0.14))));
    });
    connect(m_level, &QToolButton::clicked, this, [this] { m_pickLevel(); });
    // The level button sits in the title bar and opens the start-level sheet through m_pickLevel.
    auto* title = new PageTitle(u"Coach"_s, services, {m_level});
    connect(title, &PageTitle::menuRequested, this, &CoachPage::menuRequested);
    list->addWidget(withGapBelow(title, 12));

    m_intro = new ToneLabel({}, 13.5, Tone::muted);
    m_intro->setObjectName(u"coachIntro"_s);
    list->addWidget(withGapBelow(m_intro, 16));

    m_recapBox = new QWidget;
    auto* recap = columnOf(m_recapBox, 8);
    recap->addWidget(new SectionLabel(services.l10n(), u"Recap"_s));
    auto* tinted = new QWidget;
    tintWithAccent(tinted, u"coachRecap"_s, 0.10);
    auto* tintedColumn = columnOf(tinted, 0);
    tintedColumn->setContentsMargins(14, 12, 14, 12);
    m_recapText = new TextBlock({}, 14, Tone::text, 145);
    m_recapText->setObjectName(u"coachRecapText"_s);
    tintedColumn->addWidget(m_recapText);
    recap->addWidget(tinted);
    list->addWidget(withGapBelow(m_recapBox, 16));

    m_errorText = new ToneLabel({}, 13.5, Tone::warn);
    m_errorText->setObjectName(u"coachError"_s);
    // The error panel sits in the picker, so errors raised inside a scene show here once the scene
    // closes. They also appear at once as a snackbar.
    m_errorBox = new Panel(m_errorText, 14);
    list->addWidget(withGapBelow(m_errorBox, 16));

    list->addWidget(withGapBelow(new SectionLabel(services.l10n(), u"Pace"_s), 8));
    auto* paces = new QWidget;
    auto* paceRow = rowOf(paces, 8);
    // Chips are appended in the order paces() returns. renderPicker relies on chip i matching
    // paces().at(i).
    for (const QString& pace : CoachController::paces()) {
        auto* chip = new PillChip({});
        // The current pace is lit with the accent rather than filled: a setting, not a step.
        chip->setCheckable(false);
        chip->setObjectName(u"coachPace_"_s + pace);
        // Only the controller changes the pace. The chip's look follows on the next render.
        connect(chip, &PillChip::clicked, this, [this, pace] { m_controller->setPace(pace); });
        paceRow->addWidget(chip);
        m_paceChips.append(chip);
    }
    paceRow->addStretch(1);
    list->addWidget(withGapBelow(paces, 18));

    list->addWidget(withGapBelow(new SectionLabel(services.l10n(), u"Scenes"_s), 8));
    auto* scenes = new QWidget;
    m_sceneList = columnOf(scenes, 0);
    list->addWidget(scenes);
    list->addStretch(1);
    m_picker->setWidget(inner);
    return m_picker;
}

QWidget* CoachPage::buildConversation(AppServices& services) {
    m_conversation = new QWidget(this);
    m_conversation->setObjectName(u"coachConversation"_s);
    auto* column = columnOf(m_conversation, 0);
    column->setContentsMargins(16, 8, 16, 10);

    m_end = textButton({}, Tone::red);
    m_end->setObjectName(u"coachEnd"_s);
    connect(m_end, &QPushButton::clicked, this, [this] { detach(m_controller->_stop(), "coach stop"); });
    m_sceneTitle = new PageTitle({}, services, {m_end});
    connect(m_sceneTitle, &PageTitle::menuRequested, this, &CoachPage::menuRequested);
    column->addWidget(withGapBelow(m_sceneTitle, 8));

    m_messages = new QScrollArea;
    m_messages->setObjectName(u"coachMessages"_s);
    m_messages->setFrameShape(QFrame::NoFrame);
    m_messages->setWidgetResizable(true);
    m_messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    m_messageList = columnOf(inner, 12);
    m_messageList->setContentsMargins(0, 6, 4, 6);
    // The in-flight row and the closing stretch come last. Bubbles are inserted at their index,
    // ahead of both.
    m_sendingRow = new QWidget;
    m_sendingRow->setObjectName(u"coachSending"_s);
    auto* sending = rowOf(m_sendingRow, 8);
    sending->addWidget(new Spinner(16));
    sending->addWidget(new ToneLabel(u"…"_s, 15, Tone::muted));
    sending->addStretch(1);
    m_messageList->addWidget(m_sendingRow);
    m_messageList->addStretch(1);
    m_messages->setWidget(inner);
    column->addWidget(m_messages, 1);

    m_doneBand = new QWidget;
    tintWithAccent(m_doneBand, u"coachDone"_s, 0.12);
    auto* band = rowOf(m_doneBand, 8);
    band->setContentsMargins(12, 8, 8, 8);
    auto* check = new QLabel;
    check->setFixedSize(22, 22);
    followLook(check, [check] {
        check->setPixmap(iconPixmap(glyph::kCheck, 20, kAccent(), true, check->devicePixelRatioF()));
    });
    band->addWidget(check, 0, Qt::AlignVCenter);
    m_doneText = new ToneLabel({}, 13.5, Tone::accent, QFont::Medium);
    band->addWidget(m_doneText, 1, Qt::AlignVCenter);
    m_review = textButton({}, Tone::accent);
    m_review->setObjectName(u"coachReview"_s);
    followLook(m_review, [this] { m_review->setFont(uiFont(13.5, QFont::DemiBold)); });
    connect(m_review, &QPushButton::clicked, this, [this] { detach(m_controller->_stop(), "coach stop"); });
    band->addWidget(m_review, 0, Qt::AlignVCenter);
    column->addWidget(withGapBelow(m_doneBand, 8));

    auto* strip = new QWidget;
    m_hintRow = rowOf(strip, 8);
    m_hintRow->addStretch(1);
    m_hintStrip = new QScrollArea;
    m_hintStrip->setObjectName(u"coachHints"_s);
    m_hintStrip->setFrameShape(QFrame::NoFrame);
    m_hintStrip->setWidgetResizable(true);
    m_hintStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hintStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_hintStrip->setWidget(strip);
    m_hintStrip->setFixedHeight(34 + 12);
    column->addWidget(withGapBelow(m_hintStrip, 6));

    column->addWidget(buildInputBar());
    m_underLine = new ToneLabel({}, 12, Tone::muted);
    m_underLine->setObjectName(u"coachUnderLine"_s);
    m_underLine->setContentsMargins(4, 6, 4, 0);
    column->addWidget(m_underLine);
    return m_conversation;
}

QWidget* CoachPage::buildInputBar() {
    auto* bar = new QWidget;
    auto* row = rowOf(bar, 6);
    m_input = new ReplyBox;
    m_input->setObjectName(u"coachInput"_s);
    // Every edit is copied to the controller, which redraws nothing for it.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_controller->setInput(m_input->toPlainText()); });
    connect(m_input, &ReplyBox::submitted, this, [this] { detach(m_controller->_send(), "coach send"); });
    row->addWidget(m_input, 1, Qt::AlignVCenter);

    m_mic = new MicButton;
    connect(m_mic, &MicButton::tapped, this, [this] { detach(m_controller->tapMic(), "coach mic"); });
    connect(m_mic, &MicButton::holdStarted, this, [this] { detach(m_controller->holdMic(), "coach mic"); });
    connect(m_mic, &MicButton::holdEnded, this, [this] { detach(m_controller->releaseMic(), "coach mic"); });
    connect(m_mic, &MicButton::holdCancelled, this, [this] { detach(m_controller->_cancelVoice(), "coach mic"); });
    row->addWidget(m_mic, 0, Qt::AlignVCenter);

    m_send = iconButton(glyph::kSend, 24, Tone::accent, QString());
    m_send->setObjectName(u"coachSend"_s);
    // The input takes focus before the send, so the next reply can be typed without a click.
    connect(m_send, &QToolButton::clicked, this, [this] {
        m_input->setFocus(); // the next reply is typed straight away
        detach(m_controller->_send(), "coach send");
    });
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    return bar;
}

// ---- drawing the state

void CoachPage::render() {
    const CoachController::State& s = m_controller->state();
    m_pairPrompt->setVisible(!s.paired);
    m_spinner->setVisible(s.paired && s.loading);
    // The prompt shows when unpaired, and the spinner when paired and loading. Once ready, the
    // picker or the conversation shows, depending on whether a scene is open.
    const bool ready = s.paired && !s.loading;
    m_picker->setVisible(ready && !s.scene);
    m_conversation->setVisible(ready && s.scene.has_value());
    renderPicker();
    renderConversation();
    const bool showsScene = ready && s.scene.has_value();
    // Focus and scroll change only when the view switches between picker and scene, not on every
    // redraw.
    if (showsScene != m_showedScene) {
        m_showedScene = showsScene;
        // An opened scene takes the keyboard for the reply; a closed one shows its recap, at the top.
        if (showsScene && window()->isActiveWindow()) m_input->setFocus();
        if (!showsScene) m_picker->verticalScrollBar()->setValue(0);
    }
}

void CoachPage::renderPicker() {
    const CoachController::State& s = m_controller->state();
    m_level->setText(t(u"Level"_s));
    m_intro->setText(t(u"Pick a situation and talk your way through it. Mistakes get corrected as you go, and the "
                       u"scene ends with a recap."_s));
    // The recap box and error box are hidden through their parent wrapper, so their gap below
    // disappears with them.
    m_recapBox->parentWidget()->setVisible(s.recap.has_value());
    m_recapText->setText(s.recap.value_or(QString()));
    m_errorBox->parentWidget()->setVisible(s.error.has_value());
    m_errorText->setText(s.error.value_or(QString()));
    for (int i = 0; i < m_paceChips.size(); ++i) {
        const QString& pace = CoachController::paces().at(i);
        // Labels are looked up on each render, so a change of language needs only a redraw.
        m_paceChips[i]->setText(t(CoachController::paceLabel(pace)));
        m_paceChips[i]->setHighlighted(pace == s.pace);
    }
    const int count = int(s.scenarios.size());
    m_scenes.show(count);
    for (int i = 0; i < count; ++i) {
        const Scenario& scene = s.scenarios.at(i);
        m_scenes[i].row->line(0)->setText(scene.label);
        m_scenes[i].open->setText(scene.open);
        // A scene without an opening line hides that label, leaving a one-line row.
        m_scenes[i].open->setVisible(!scene.open.isEmpty());
        m_scenes[i].row->setAccessibleName(scene.label);
    }
}

void CoachPage::renderConversation() {
    const CoachController::State& s = m_controller->state();
    // With no scene the previous title stays, but the whole conversation is hidden then.
    if (s.scene) m_sceneTitle->setLiteralTitle(s.scene->label);
    m_end->setText(t(u"End"_s));
    m_end->setEnabled(!s.sending);

    const int count = int(s.lines.size());
    m_bubbles.show(count);
    for (int i = 0; i < count; ++i) {
        m_bubbles[i].widget->setLine(s.lines.at(i));
        m_bubbles[i].widget->setSpeakerTip(t(u"Listen"_s));
    }
    // Widths are refitted only when the number of lines changes, which covers new bubbles.
    // resizeEvent covers size changes.
    if (count != m_shownLines) {
        m_shownLines = count;
        fitBubbles();
    }
    // The "…" row shows while the coach is being waited on in an open scene.
    m_sendingRow->setVisible(s.sending && s.scene.has_value());

    m_doneBand->parentWidget()->setVisible(s.complete);
    m_doneText->setText(t(u"Scene complete — you handled it."_s));
    m_review->setText(t(u"Go over the mistakes"_s));
    m_review->setEnabled(!s.sending);

    // Hints hide once the scene is complete or while a request runs, and no chips are kept
    // visible.
    const bool hints = !s.hints.isEmpty() && !s.complete && !s.sending;
    m_hintStrip->parentWidget()->setVisible(hints);
    const int hintCount = hints ? int(s.hints.size()) : 0;
    m_hints.show(hintCount);
    for (int i = 0; i < hintCount; ++i) m_hints[i].widget->setText(s.hints.at(i).pt);

    // Shown as they are: the learner reads them in the language being practised.
    m_input->setPlaceholderText(s.course == u"pt" ? u"Responda em português…"_s : u"Answer in English…"_s);
    // Transcribing takes precedence over recording, which takes precedence over idle.
    m_mic->setLook(s.transcribing  ? MicButton::Look::transcribing
                   : s.recording ? MicButton::Look::recording
                                 : MicButton::Look::idle);
    m_send->setEnabled(!s.sending);
    setButtonTip(m_send, t(u"Send"_s));
    setButtonTip(m_mic, t(u"Answer by voice"_s));
    if (s.recording) {
        m_underLine->setText(t(u"Recording… click the mic again to stop."_s));
        m_underLine->setTone(Tone::red);
    } else {
        m_underLine->setText(t(u"Type your reply — or click the mic, speak, and check the transcript before sending."_s));
        m_underLine->setTone(Tone::muted);
    }
}

void CoachPage::showInput(const QString& text) {
    // The text is rewritten only when it differs, because setPlainText resets the editor and fires
    // textChanged, which passes the text back to setInput.
    if (m_input->toPlainText() != text) m_input->setPlainText(text);
    QTextCursor cursor = m_input->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_input->setTextCursor(cursor);
    // Focus is taken only for a non-empty text on a visible input, so a cleared box after sending
    // does not pull the keyboard.
    if (!text.isEmpty() && m_input->isVisible()) m_input->setFocus();
}

void CoachPage::fitBubbles() {
    // A bubble takes at most about four fifths of the list, so the two sides stay apart.
    const int width = std::max(220, m_messages->viewport()->width() * 4 / 5);
    for (int i = 0; i < m_bubbles.size(); ++i) m_bubbles[i].widget->setBubbleWidth(width);
}

void CoachPage::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so the viewport has its new width before the bubbles are
    // refitted.
    QWidget::resizeEvent(event);
    fitBubbles();
}

void CoachPage::scrollToBottom() {
    // After the next frame: the new rows have their height only once laid out.
    QTimer::singleShot(0, this, [list = QPointer<QScrollArea>(m_messages)] {
        // Nothing happens if the list is gone or hidden.
        if (!list || !list->isVisible()) return;
        QScrollBar* bar = list->verticalScrollBar();
        // The animation is parented to the list and deleted when it stops. Its end is the scroll
        // maximum measured when it starts.
        auto* slide = new QPropertyAnimation(bar, "value", list);
        slide->setDuration(kScrollMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setStartValue(bar->value());
        slide->setEndValue(bar->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace lg
