/*
 * Builds the Reader page once and then keeps it in step with a ReadController. The constructor
 * lays out the title bar, intro, text box with photo buttons and counter, error panel, collect
 * button, legend and marked text, then connects the controller's changed() to render() and its
 * notice() to a snackbar. Widgets only pass user actions on to the controller (setInput, _run,
 * _collect, _fromPhoto), and render() copies the controller's State back into every widget. Two
 * guards stop loops: m_applyingInput keeps text written back into the box from being sent to the
 * controller again, and m_shown keeps the marked text from being rebuilt unless the result itself
 * changed. Alt+Left and Ctrl+Enter are caught in keyPressEvent and also by an event filter on the
 * text box and the marked text.
 */
#include "pages/reader/read_page.h"

#include "core/l10n/l10n.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "pages/page_host.h"
#include "pages/reader/read_widgets.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/lingrove_mark.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

inline constexpr IconGlyph kCameraGlyph{0xe412};
inline constexpr IconGlyph kGalleryGlyph{0xe413};
inline constexpr IconGlyph kListAddGlyph{0xe03b}; // playlist_add

// Return is the main keyboard's key and Enter the keypad's; both count as Enter.
bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A filled button whose caption can give way to a spinner.
struct BusyButton {
    QPushButton* button;
    // The layout set on the button itself holds stretch, spinner, caption and stretch, at indexes
    // 0 to 3; buildCollect inserts its icon at index 2, between the spinner and the caption.
    QHBoxLayout* inside;
    Spinner* spinner;
    ToneLabel* text;
};

// The button gets no caption of its own. The caption is a label in a layout laid over the button,
// so render() can swap it for the spinner by toggling which one is visible.
BusyButton busyButton(const QString& name) {
    BusyButton b;
    b.button = primaryButton({});
    b.button->setObjectName(name);
    b.button->setMinimumHeight(40);
    followLook(b.button, [button = b.button] {
        // Busy, it shows the spinner on a quiet fill instead of the accent.
        button->setStyleSheet(u"QPushButton:disabled { background: %1; border-color: %2; }"_s.arg(
            cssColour(kPanel2()), cssColour(withAlpha(kAccent(), 0.5))));
    });
    b.inside = rowOf(b.button, 8);
    b.inside->setContentsMargins(14, 0, 14, 0);
    b.inside->addStretch(1);
    // Neither the spinner nor the caption takes mouse events, so a click anywhere on them still
    // reaches the button underneath.
    b.spinner = new Spinner(16, b.button);
    b.spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    b.inside->addWidget(b.spinner, 0, Qt::AlignVCenter);
    b.text = new ToneLabel({}, 14, Tone::onAccent, QFont::DemiBold, b.button);
    b.text->setWordWrap(false);
    b.text->setAttribute(Qt::WA_TransparentForMouseEvents);
    b.inside->addWidget(b.text, 0, Qt::AlignVCenter);
    b.inside->addStretch(1);
    return b;
}

} // namespace

// Order matters here: buildInput() must run before the focus proxy is set, and openWith() must run
// before the first render() so that a handed-over text already fills the box when the page first
// shows.
ReadPage::ReadPage(AppServices& services, PageHost& host, const QString& text, QWidget* parent)
    : QWidget(parent), m_controller(new ReadController(services, this)) {
    Q_UNUSED(host);
    setObjectName(u"readPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const RouteTitleBar bar = makeRouteTitleBar(m_controller->l10n(), u"readTitle"_s, this);
    bar.row->insertWidget(1, new LingroveMark(28, bar.bar), 0, Qt::AlignVCenter);
    m_title = bar.title;
    column->addWidget(bar.bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"readScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes this widget through setWidget() further down, which makes it the
    // widget's parent.
    auto* inner = new QWidget;
    auto* list = columnOf(inner, 0);
    list->setContentsMargins(16, 6, 16, 24);

    m_intro = new TextBlock({}, 14, Tone::muted, 150);
    m_intro->setObjectName(u"readIntro"_s);
    list->addWidget(withGapBelow(m_intro, 14));
    list->addWidget(withGapBelow(buildInput(), 14));

    m_error = new ToneLabel({}, 14, Tone::warn);
    m_error->setObjectName(u"readError"_s);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // render() shows and hides this holder rather than the panel, so the gap below the panel goes
    // away together with it.
    m_errorHolder = withGapBelow(new Panel(m_error, 14), 14);
    list->addWidget(m_errorHolder);

    m_collectHolder = withGapBelow(buildCollect(), 14);
    list->addWidget(m_collectHolder);
    m_legendHolder = withGapBelow(buildLegend(), 12);
    list->addWidget(m_legendHolder);

    m_body = new MarkedText;
    // The filter lets Ctrl+Enter and Alt+Left reach pageKey() while the marked text has the focus.
    m_body->installEventFilter(this);
    connect(m_body, &MarkedText::wordActivated, this, [this](const ReadWord& word) { _openWord(word); });
    auto* bodyPanel = new Panel(m_body, 18);
    bodyPanel->setObjectName(u"readBodyPanel"_s);
    m_bodyHolder = bodyPanel;
    list->addWidget(m_bodyHolder);
    list->addStretch(1);
    m_scroll->setWidget(inner);
    column->addWidget(m_scroll, 1);

    // Every change of state redraws the whole page; render() only rebuilds the marked text when
    // the result itself changed.
    connect(m_controller, &ReadController::changed, this, &ReadPage::render);
    connect(m_controller, &ReadController::notice, this,
            [this](const QString& message) { Snackbar::show(window(), message); });
    // openWith() trims the handed-over text and stores it as the input. It reports true only when
    // there is something to analyse.
    const bool handedOver = m_controller->openWith(text);
    render();
    // The page's focus is the text box's: typing goes there, and its keys reach the page.
    setFocusProxy(m_input);
    m_input->setFocus(Qt::OtherFocusReason);
    // After the first frame, so the page shows at once and the analysis follows.
    if (handedOver) QTimer::singleShot(0, this, [this] { run(); });
}

QWidget* ReadPage::buildInput() {
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 10);

    // The box enforces the same kMaxInput as the controller, both on pastes and on typing.
    m_input = new LimitedTextBox(ReadController::kMaxInput);
    m_input->setObjectName(u"readInput"_s);
    // Tab moves the focus to the next control instead of typing a tab character into the text.
    m_input->setTabChangesFocus(true);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hint is Portuguese for every reader: it asks for a Portuguese text.
    m_input->setPlaceholderText(u"Cole aqui um texto em português…"_s);
    followLook(m_input, [this] {
        m_input->setStyleSheet(u"QPlainTextEdit { background: transparent; border: none; padding: 0;"
                               " color: %1; font-size: %2px; }"_s.arg(cssColour(kText()))
                                   .arg(qRound(16 * uiTextScale())));
        QPalette palette = m_input->palette();
        palette.setColor(QPalette::PlaceholderText, withAlpha(kMuted(), 0.8));
        m_input->setPalette(palette);
        m_input->setFixedHeight(QFontMetrics(uiFont(16)).lineSpacing() * 6 + 8);
    });
    m_input->installEventFilter(this);
    // When render() writes the controller's input back into the box, textChanged fires again. The
    // flag stops that same text from being sent back to the controller. The counter is updated
    // either way.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_applyingInput) m_controller->setInput(m_input->toPlainText());
        showCount();
    });
    // A paste cut to fit goes straight to the controller, which marks the input as cut; the
    // counter line then says so.
    connect(m_input, &LimitedTextBox::clipped, m_controller, &ReadController::inputWasCut);
    column->addWidget(m_input);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    m_camera = iconButton(kCameraGlyph, 22, Tone::muted, QString());
    m_camera->setObjectName(u"readCamera"_s);
    // The click does not wait for the photo to be read. While it runs, the controller's busy flag
    // makes render() disable these buttons.
    connect(m_camera, &QToolButton::clicked, this,
            [this] { detach(m_controller->_fromPhoto(true), "photo"); });
    controls->addWidget(m_camera);
    m_gallery = iconButton(kGalleryGlyph, 22, Tone::muted, QString());
    m_gallery->setObjectName(u"readGallery"_s);
    connect(m_gallery, &QToolButton::clicked, this,
            [this] { detach(m_controller->_fromPhoto(false), "photo"); });
    controls->addWidget(m_gallery);
    m_counter = new ToneLabel({}, 12, Tone::muted);
    m_counter->setObjectName(u"readCounter"_s);
    m_counter->setWordWrap(false);
    controls->addSpacing(4);
    controls->addWidget(m_counter, 0, Qt::AlignVCenter);
    controls->addStretch(1);

    // The minimum width of 104 is only a starting value: render() widens it to fit the translated
    // caption.
    const BusyButton read = busyButton(u"readButton"_s);
    m_read = read.button;
    m_read->setMinimumWidth(104);
    m_readSpinner = read.spinner;
    m_readText = read.text;
    // The button and Ctrl+Enter both go through run().
    connect(m_read, &QPushButton::clicked, this, &ReadPage::run);
    controls->addWidget(m_read);
    column->addLayout(controls);

    auto* panel = new Panel(inner, 14);
    panel->setObjectName(u"readInputPanel"_s);
    return panel;
}

// Returns the button itself; the constructor wraps it in the holder that render() hides when the
// text has no new words.
QWidget* ReadPage::buildCollect() {
    BusyButton collect = busyButton(u"readCollect"_s);
    m_collect = collect.button;
    m_collect->setMinimumHeight(44);
    m_collectSpinner = collect.spinner;
    m_collectText = collect.text;
    m_collectText->setObjectName(u"readCollectText"_s);
    m_collectText->setAlignment(Qt::AlignCenter);
    // The filter sees the button's resizes, so fitCollectText() can rewrap the caption to the new
    // width.
    m_collect->installEventFilter(this);
    m_collectIcon = new QLabel(m_collect);
    m_collectIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_collectIcon->setFixedSize(20, 20);
    followLook(m_collectIcon, [this] {
        m_collectIcon->setPixmap(iconPixmap(kListAddGlyph, 20, toneColour(Tone::onAccent), true,
                                            m_collectIcon->devicePixelRatioF()));
    });
    // Index 2 puts the icon between the spinner and the caption. render() shows exactly one of the
    // spinner and the icon at a time.
    collect.inside->insertWidget(2, m_collectIcon, 0, Qt::AlignVCenter);
    connect(m_collect, &QPushButton::clicked, this, [this] { detach(m_controller->_collect(), "collect"); });
    return m_collect;
}

// Each entry is a colour bar followed by a label. The colours are passed as functions, so each bar
// picks up the current palette whenever it paints. The bars for new and in-deck words use the same
// colours as MarkedText's underlines.
QWidget* ReadPage::buildLegend() {
    auto* legend = new QWidget;
    legend->setObjectName(u"readLegend"_s);
    auto* flow = new FlowLayout(legend, 18);
    flow->setContentsMargins(2, 0, 2, 0);
    const auto entry = [legend, flow](std::function<QColor()> colour, const QString& name) {
        auto* holder = new QWidget(legend);
        auto* row = rowOf(holder, 6);
        row->addWidget(new ColourBar(std::move(colour), holder), 0, Qt::AlignVCenter);
        auto* label = new ToneLabel({}, 13, Tone::muted, QFont::Normal, holder);
        label->setObjectName(name);
        label->setWordWrap(false);
        row->addWidget(label, 0, Qt::AlignVCenter);
        flow->addWidget(holder);
        return label;
    };
    m_legendNew = entry([] { return kRed(); }, u"legendNew"_s);
    m_legendInDeck = entry([] { return kAccent2(); }, u"legendInDeck"_s);
    m_legendKnown = entry([] { return kBorder(); }, u"legendKnown"_s);
    // The coverage figure sits in the same flow layout, so on a narrow window it wraps along with
    // the entries.
    m_coverage = new ToneLabel({}, 13, Tone::text, QFont::DemiBold, legend);
    m_coverage->setObjectName(u"readCoverage"_s);
    m_coverage->setWordWrap(false);
    flow->addWidget(m_coverage);
    return legend;
}

// Counts the characters in the box itself and appends a note when the controller says the input
// was cut. With 120 characters and no cut, the line reads "120 / 4000".
void ReadPage::showCount() {
    const L10n& l10n = m_controller->l10n();
    QString line = l10n::count(m_input->toPlainText().size(), l10n.language()) + u" / "_s +
                   l10n::count(ReadController::kMaxInput, l10n.language());
    if (m_controller->state().inputCut) line += u" · "_s + l10n.t(u"cut at a whole word"_s);
    m_counter->setText(line);
}

// Sets every widget from the state on each call. Only the text box and the marked text are guarded
// against needless rewrites.
void ReadPage::render() {
    const ReadController::State& s = m_controller->state();
    const L10n& l10n = m_controller->l10n();
    const QString ui = l10n.language();
    m_title->setText(l10n.t(u"Reader"_s));
    m_intro->setText(
        l10n.t(u"Paste real Portuguese — a notice from your building, a letter, an article. Every word "
               u"gets a gloss, and the ones you already know stop standing out."_s));

    // setPlainText() moves the cursor and clears the undo history. The box is only rewritten when
    // the controller's input really differs from it, for example after openWith() or a photo
    // reading.
    if (m_input->toPlainText() != s.input) {
        m_applyingInput = true;
        m_input->setPlainText(s.input);
        m_applyingInput = false;
    }
    showCount();
    setButtonTip(m_camera, l10n.t(u"Photograph a notice"_s));
    setButtonTip(m_gallery, l10n.t(u"Read text from a picture"_s));
    // A focused control that is disabled hands the focus back to the page, not to the next one.
    if (s.busy && (m_read->hasFocus() || m_camera->hasFocus() || m_gallery->hasFocus()))
        setFocus(Qt::OtherFocusReason);
    m_camera->setEnabled(!s.busy);
    m_gallery->setEnabled(!s.busy);
    m_read->setEnabled(!s.busy);
    m_readSpinner->setVisible(s.busy);
    m_readText->setVisible(!s.busy);
    m_readText->setText(l10n.t(u"Read it"_s));
    // The label lives in the button's own layout, which the button's size does not know about:
    // a longer translation ("Прочитать") would be clipped.
    m_read->setMinimumWidth(std::max(104, m_readText->sizeHint().width() + 28));

    m_errorHolder->setVisible(s.error.has_value());
    m_error->setText(s.error.value_or(QString()));

    const bool hasResult = s.result.has_value();
    // The collect button appears only when the analysis found at least one new word.
    m_collectHolder->setVisible(hasResult && s.result->newCount >= 1);
    // Same focus handover as for the read controls above.
    if (s.collecting && m_collect->hasFocus()) setFocus(Qt::OtherFocusReason);
    m_collect->setEnabled(!s.collecting);
    m_collectSpinner->setVisible(s.collecting);
    m_collectIcon->setVisible(!s.collecting);
    // No-break spaces: a wrapped caption keeps its last word, the dot and the count together.
    m_collectText->setText(l10n.t(u"Add the new words to my deck"_s) + u"\u00a0·\u00a0"_s +
                           (hasResult ? l10n::count(s.result->newCount, ui) : QString()));
    // The caption may have just changed length, so its wrapping is worked out again.
    fitCollectText();

    m_legendHolder->setVisible(hasResult);
    m_bodyHolder->setVisible(hasResult);
    // Without a result the legend and the marked text stay hidden, and nothing below needs
    // setting.
    if (!hasResult) return;
    const ReadResult& r = *s.result;
    // The three names of the legend are the same for every reader.
    m_legendNew->setText(u"new "_s + l10n::count(r.newCount, ui));
    m_legendInDeck->setText(u"in your deck "_s + l10n::count(r.inDeck, ui));
    m_legendKnown->setText(u"learned "_s + l10n::count(r.known, ui));
    // When there is no coverage figure, because the text had no words to learn, the label is
    // hidden and keeps its old text.
    const std::optional<int> covered = ReadController::coverage(r);
    m_coverage->setVisible(covered.has_value());
    if (covered) {
        // For a coverage of 73 the English line reads "73 % known".
        m_coverage->setText(l10n::fill(l10n.t(u"{n} % known"_s), {{u"n", l10n::count(*covered, ui)}}));
        m_coverage->setToolTip(
            l10n.t(u"The share of this text's words to learn that you have learned or have in your deck. "
                   u"Names, numbers and small words such as \"de\" or \"o\" are not counted."_s));
    }
    // Drawn again only for a new analysis, so a selection or a focused word survives other changes.
    if (m_shown != s.result) {
        m_shown = s.result;
        m_body->setPieces(ReadController::pieces(r));
    }
}

// Example: a button 300 wide, with margins of 14 and 14, a 20-pixel icon and the row's spacing of
// 8, leaves a room of 244. A caption 260 wide needs 262, so it wraps at 244, and the button grows
// to the wrapped height plus 20, but never below 44.
void ReadPage::fitCollectText() {
    // A long caption (Portuguese, Russian) wraps on a narrow window and the button grows with it.
    const QMargins margins = m_collect->layout()->contentsMargins();
    const int room = m_collect->width() - margins.left() - margins.right() - m_collectIcon->width() - 8;
    const int wanted = m_collectText->fontMetrics().horizontalAdvance(m_collectText->text()) + 2;
    // With a room of 40 or less the caption never wraps, which covers the button before it has
    // been laid out. It then keeps its natural width and the button its 44-pixel minimum.
    const bool wrap = wanted > room && room > 40;
    m_collectText->setWordWrap(wrap);
    if (wrap)
        m_collectText->setFixedWidth(room);
    else
        m_collectText->setFixedWidth(std::max(wanted, 1));
    const int height = wrap ? m_collectText->heightForWidth(room) + 20 : 0;
    m_collect->setMinimumHeight(std::max(44, height));
}

// Starts the analysis without waiting for it; the controller's busy flag keeps it from being
// started a second time through the disabled button.
void ReadPage::run() {
    detach(m_controller->_run(), "read");
}

// The view makes its own WordSheetController through makeSheet(). The sheet opens over the whole
// window, and the caller gets it back.
BottomSheet* ReadPage::_openWord(const ReadWord& word) {
    auto* view = new WordSheetView(*m_controller, word);
    auto* sheet = new BottomSheet(window(), view);
    sheet->setObjectName(u"readWordBottomSheet"_s);
    sheet->open();
    return sheet;
}

// Walks the pieces as the marked text last drew them. It returns nullptr before any analysis, or
// when no word is new.
BottomSheet* ReadPage::openFirstNewWord() {
    for (const ReadController::Piece& piece : m_body->pieces())
        if (piece.word && piece.word->isNew()) return _openWord(*piece.word);
    return nullptr;
}

// Alt+Left must come with Alt alone. It is consumed even when the page is not inside a RouteFrame.
// Ctrl+Enter only tests for Control, so Ctrl+Shift+Enter counts as well.
bool ReadPage::pageKey(const QKeyEvent* event) {
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_Left) {
        if (RouteFrame* frame = RouteFrame::of(this)) frame->finish(false);
        return true;
    }
    if (isEnter(event) && event->modifiers().testFlag(Qt::ControlModifier)) {
        run();
        return true;
    }
    return false;
}

void ReadPage::keyPressEvent(QKeyEvent* event) {
    if (!pageKey(event)) QWidget::keyPressEvent(event);
}

// Keys from the text box and the marked text go to pageKey() first; any key it does not handle is
// returned as not consumed and reaches the widget as usual.
bool ReadPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_collect && event->type() == QEvent::Resize) fitCollectText();
    // The text box would break the line on Ctrl+Enter and the marked text would take Alt+Left
    // as its own history's Back: both are the page's keys here.
    if ((watched == m_input || watched == m_body) && event->type() == QEvent::KeyPress)
        return pageKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace lg
