/*
 * Builds the Translate page's widgets once, then redraws them in place from the controller's state
 * each time it emits changed(). User actions go to the controller, mostly as coroutine tasks
 * handed to detach; the controller changes its state and emits changed(); render then calls
 * renderInput, renderLists and renderResult. Repeated rows (hits, examples, phrases, corrections,
 * Portugal/Brazil pairs, history) come from pools that build a row for an index on request; render
 * fills them by index and passes the count to show(). The page also keeps a little state of its
 * own: m_applyingInput stops the controller's text from coming back as typing, m_phrases holds the
 * phrase cards on screen, m_shownPhoto holds the thumbnail's path, and m_translateUnder records
 * where the Translate button sits.
 */
#include "pages/translate/translate_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "pages/page_host.h"
#include "pages/translate/translate_widgets.h"
#include "services/vision/vision.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/page_title.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/section_label.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
// The icons this page draws, passed to iconButton or iconPixmap.
inline constexpr IconGlyph kCamera{0xe412};
inline constexpr IconGlyph kGallery{0xe413};
inline constexpr IconGlyph kSwap{0xe8d4};
inline constexpr IconGlyph kCancel{0xe5c9};
inline constexpr IconGlyph kClose{0xe5cd};
inline constexpr IconGlyph kPaste{0xe14f};
inline constexpr IconGlyph kArticle{0xef42};
inline constexpr IconGlyph kForward{0xe5c8};
inline constexpr IconGlyph kSpeaker{0xe050};
inline constexpr IconGlyph kCopy{0xe14d};
inline constexpr IconGlyph kAdd{0xe145};
inline constexpr IconGlyph kCheck{0xe5ca};
inline constexpr IconGlyph kNorthWest{0xf1e2};
} // namespace glyph

// Held this long, a speaker says its sentence slowly.
constexpr int kLongPressMs = 500;
// Logical side of the square photo thumbnail; thumbnailOf multiplies it by the device pixel ratio.
constexpr int kThumbnail = 64;
// Left and right margin of the list's content; arrangeControls subtracts it twice, so both places
// must agree.
constexpr int kPageMargin = 16;
// Padding of the input panel; arrangeControls also subtracts it twice when it works out the room
// for the controls.
constexpr int kInputPadding = 14;

// A one-pixel line between rows, tagged with the divider property.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

// A tap says it; a long press says it slowly.
void connectSpeaker(QToolButton* button, std::function<void(bool slow)> say) {
    // Parented to the button, so the timer and the connections below live as long as the button
    // does.
    auto* hold = new QTimer(button);
    hold->setSingleShot(true);
    hold->setInterval(kLongPressMs);
    // Shared by three handlers that outlive this function; it records whether the slow reading
    // already played during the current press.
    auto held = std::make_shared<bool>(false);
    // Each press starts over: it clears the flag and starts the timer.
    QObject::connect(button, &QToolButton::pressed, hold, [hold, held] {
        *held = false;
        hold->start();
    });
    // Held past kLongPressMs, the slow reading plays at once, while the button is still down.
    QObject::connect(hold, &QTimer::timeout, button, [say, held] {
        *held = true;
        say(true);
    });
    // A press released at 300 ms stops the timer with the flag still clear, so the sentence is
    // spoken normally; a press released at 700 ms finds the flag set and says nothing more,
    // because the slow reading already played.
    QObject::connect(button, &QToolButton::clicked, button, [hold, held, say] {
        hold->stop();
        if (!*held) say(false);
    });
    // Qt emits clicked only for a release over the button. A release elsewhere still stops the
    // timer here, so a finger that slides off before 500 ms plays nothing.
    QObject::connect(button, &QToolButton::released, hold, [hold] { hold->stop(); });
}

// A picture scaled down as it is read: a phone photo is far larger than the thumbnail.
QPixmap thumbnailOf(const QString& file, qreal ratio) {
    // Reading through QImageReader lets the image be scaled while it is decoded instead of being
    // loaded at full size first.
    QImageReader reader(file);
    // Applies the orientation stored in the file, so a photo taken with the phone on its side
    // comes out upright.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Side in device pixels: with a ratio of 2, 64 becomes 128.
    const int side = qRound(kThumbnail * ratio);
    // Scaled so the image covers the square: a 4000×3000 photo is decoded at about 171×128. When
    // the reader cannot tell the size, the image is read at full size and only cropped.
    if (full.isValid()) reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    // A missing or unreadable file gives an empty pixmap, which the label shows as nothing.
    if (image.isNull()) return {};
    // Centre crop: for a 171×128 image the square starts at x = (171 − 128) / 2 = 21, y = 0.
    image = image.copy(QRect((image.width() - side) / 2, (image.height() - side) / 2, side, side));
    QPixmap pixmap = QPixmap::fromImage(image);
    // Marks the pixmap as high-density so it shows at 64 logical pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// A click on a widget shown in a menu triggers the widget's action and closes the menu.
class MenuRowClick : public QObject {
  public:
    // Parented to the label it filters, so it is deleted with the label.
    MenuRowClick(QAction* action, QMenu* menu, QObject* parent) : QObject(parent), m_action(action), m_menu(menu) {}

  protected:
    // Only a mouse release counts; every other event passes on to the label. Returning true keeps
    // the release from also reaching the menu.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        m_action->trigger();
        m_menu->close();
        return true;
    }

  private:
    QAction* m_action;
    QMenu* m_menu;
};

} // namespace

// Each row pool is given the function that builds its row for an index. The row keeps that index
// for good, so its handlers look up whatever item currently sits at that position.
TranslatePage::TranslatePage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_controller(new TranslateController(services, this)),
      m_hitRows([this](int at) { return makeHitRow(at); }),
      m_exampleRows([this](int at) { return makeExampleRow(at); }),
      m_phraseRows([this](int at) { return makePhraseRow(at); }),
      m_correctionRows([this](int at) { return makeCorrectionRow(at); }),
      m_brRows([this](int at) { return makeBrRow(at); }),
      m_historyRows([this](int at) { return makeHistoryRow(at); }) {
    setObjectName(u"translatePage"_s);
    // The camera dialog and the file picker open over this window.
    m_controller->setPhotoPicker([page = QPointer<QWidget>(this)](bool camera) {
        // The guarded pointer becomes null once the page is destroyed; the picker is then given no
        // parent window.
        return pickPhoto(camera, page ? page->window() : nullptr);
    });

    auto* column = columnOf(this, 0);
    m_list = new QScrollArea(this);
    m_list->setObjectName(u"translateList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    // The whole page scrolls as one list. widgetResizable keeps the content as wide as the
    // viewport, so rows wrap instead of scrolling sideways.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(u"translateListContent"_s);
    auto* list = columnOf(inner, 0);
    // Horizontal margins use kPageMargin, which arrangeControls relies on.
    list->setContentsMargins(kPageMargin, 8, kPageMargin, 20);

    auto* title = new PageTitle(u"Translate"_s, services);
    connect(title, &PageTitle::menuRequested, this, &TranslatePage::menuRequested);
    list->addWidget(withGapBelow(title, 14));
    list->addWidget(withGapBelow(buildInput(services), 8));

    // The paste link has no trailing arrow and always uses the accent tone; renderInput only sets
    // its text and its visibility.
    m_paste = buildLink(inner);
    m_paste.button->setObjectName(u"pasteAndTranslate"_s);
    m_paste.arrow->hide();
    m_paste.text->setTone(Tone::accent);
    connect(m_paste.button, &ListRow::clicked, this, [this] {
        // The clipboard is read at the moment of the click, not when the link was last drawn.
        detach(m_controller->paste(QApplication::clipboard()->text()), "paste");
    });
    // renderInput hides the holder rather than the button, so the gap below goes with it.
    m_pasteHolder = withGapBelow(m_paste.button, 2);
    list->addWidget(m_pasteHolder);

    m_reader = buildLink(inner);
    m_reader.button->setObjectName(u"readerLink"_s);
    // The Reader gets the text as it stands in the box.
    connect(m_reader.button, &ListRow::clicked, this,
            [this] { detach(m_host.openReader(m_controller->state().input), "reader"); });
    list->addWidget(withGapBelow(m_reader.button, 12));

    m_error = new ToneLabel({}, 14, Tone::warn);
    m_error->setObjectName(u"translateError"_s);
    // Selectable, so the error text can be copied.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* errorPanel = new Panel(m_error, 14);
    errorPanel->setObjectName(u"errorPanel"_s);
    m_errorHolder = withGapBelow(errorPanel, 16);
    list->addWidget(m_errorHolder);

    // The sections stack in this order: hits, examples, phrasebook, result, history. Each holder
    // is what the render methods show or hide.
    m_hitsHolder = withGapBelow(buildHits(), 16);
    list->addWidget(m_hitsHolder);
    m_examplesHolder = withGapBelow(buildExamples(), 16);
    list->addWidget(m_examplesHolder);
    m_phrasebookHolder = withGapBelow(buildPhrasebook(), 16);
    list->addWidget(m_phrasebookHolder);
    m_resultHolder = withGapBelow(buildResult(), 16);
    list->addWidget(m_resultHolder);
    m_historyHolder = buildHistory();
    list->addWidget(m_historyHolder);
    list->addStretch(1);
    m_list->setWidget(inner);
    // A resize of the viewport changes the room for the controls; eventFilter answers it with
    // arrangeControls.
    m_list->viewport()->installEventFilter(this);
    column->addWidget(m_list, 1);

    // After a change of look, the link and learn icons are drawn again in the new colours.
    followLook(this, [this] { paintLinkIcons(); });
    // Every state change in the controller redraws the page in place.
    connect(m_controller, &TranslateController::changed, this, &TranslatePage::render);
    connect(m_controller, &TranslateController::notice, this, &TranslatePage::showNotice);
    // Drawn once here, so the page shows the controller's initial state before any changed()
    // arrives.
    render();
}

TranslatePage::~TranslatePage() = default;

void TranslatePage::start() {
    // The controller loads the history and any shared text; the changed() that follows draws them.
    m_controller->start();
}

QString TranslatePage::t(const QString& english) const {
    // Every caption goes through the controller's localisation, so a change of interface language
    // shows on the next render.
    return m_controller->l10n().t(english);
}

// ---- building, once

QWidget* TranslatePage::buildInput(AppServices&) {
    // The text box with its clear button, the photo thumbnail and the row of controls, all inside
    // one padded panel.
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 8);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    m_input = new InputBox;
    m_input->setObjectName(u"translateInput"_s);
    // Applied again on each change of look: at a text scale of 1.2 the font is qRound(20.4) = 20
    // px. fit() runs after the new font and colours are set.
    followLook(m_input, [this] {
        m_input->setStyleSheet(u"QPlainTextEdit { background: transparent; border: none; padding: 0;"
                               " color: %1; font-size: %2px; }"_s.arg(cssColour(kText()))
                                   .arg(qRound(17 * uiTextScale())));
        QPalette palette = m_input->palette();
        palette.setColor(QPalette::PlaceholderText, withAlpha(kMuted(), 0.8));
        m_input->setPalette(palette);
        static_cast<InputBox*>(m_input)->fit();
    });
    // Filtered so that Enter can translate; see eventFilter.
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        // While renderInput writes the controller's text into the box, m_applyingInput is set and
        // the change is not reported as typing. Without this guard, a pasted or shared text would
        // schedule a second translation after the typing delay.
        if (!m_applyingInput) m_controller->_onTyped(m_input->toPlainText());
    });
    top->addWidget(m_input, 1);
    m_clear = iconButton(glyph::kCancel, 20, Tone::muted, QString());
    m_clear->setObjectName(u"clearInput"_s);
    // After the page is cleared, focus goes back to the empty box so the user can type at once.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_controller->clearInput();
        m_input->setFocus(Qt::OtherFocusReason);
    });
    top->addWidget(m_clear, 0, Qt::AlignTop);
    column->addLayout(top);

    // The thumbnail with its close button on the corner.
    m_photoBox = new QWidget;
    m_photoBox->setObjectName(u"photoBox"_s);
    // Ten pixels wider and taller than the thumbnail, to leave room for the close button on its
    // top-right corner.
    m_photoBox->setFixedSize(kThumbnail + 10, kThumbnail + 10);
    m_thumbnail = new QLabel(m_photoBox);
    m_thumbnail->setObjectName(u"photoThumbnail"_s);
    // Placed 10 px down at the left edge, so the 22-pixel button at x = 74 − 22 = 52, y = 0
    // overlaps the thumbnail's corner.
    m_thumbnail->setGeometry(0, 10, kThumbnail, kThumbnail);
    // A small round button over the thumbnail's corner.
    auto* forget = new QToolButton(m_photoBox);
    forget->setObjectName(u"forgetPhoto"_s);
    forget->setCursor(Qt::PointingHandCursor);
    forget->setFixedSize(22, 22);
    forget->setIconSize(QSize(14, 14));
    forget->move(kThumbnail + 10 - forget->width(), 0);
    followLook(forget, [forget] {
        // A radius of half the 22-pixel side makes the button round.
        forget->setStyleSheet(u"QToolButton { border: 1px solid %1; background: %2; border-radius: 11px; }"_s.arg(
            cssColour(kBorder()), cssColour(kPanel2())));
        forget->setIcon(QIcon(iconPixmap(glyph::kClose, 14, kText(), true, forget->devicePixelRatioF())));
    });
    // Goes straight to the controller: the photo reference is dropped and the text stays.
    connect(forget, &QToolButton::clicked, m_controller, &TranslateController::forgetPhoto);
    column->addWidget(m_photoBox);

    column->addWidget(buildControls());
    auto* panel = new Panel(inner, kInputPadding);
    panel->setObjectName(u"inputPanel"_s);
    return panel;
}

QWidget* TranslatePage::buildControls() {
    auto* controls = new QWidget;
    // One row; on a narrow window the Translate button goes under the languages (arrangeControls).
    m_controls = new QGridLayout(controls);
    m_controls->setContentsMargins(0, 0, 0, 0);
    m_controls->setHorizontalSpacing(6);
    m_controls->setVerticalSpacing(10);
    // Column 0 takes the spare width, which pushes the Translate button to the right edge while
    // both share a row.
    m_controls->setColumnStretch(0, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_controls->addLayout(row, 0, 0);
    m_photoButton = iconButton(glyph::kCamera, 22, Tone::muted, QString());
    m_photoButton->setObjectName(u"photoButton"_s);
    connect(m_photoButton, &QToolButton::clicked, this, &TranslatePage::openPhotoSheet);
    row->addWidget(m_photoButton);

    m_source = new LangChip;
    m_source->setObjectName(u"sourceLanguage"_s);
    // The menu is opened and awaited by a coroutine; see pickLanguage.
    connect(m_source, &LangChip::clicked, this, [this] { detach(pickLanguage(true), "language"); });
    row->addWidget(m_source);
    // "Swap" is the same word for every reader.
    m_swap = iconButton(glyph::kSwap, 20, Tone::text, u"Swap"_s);
    m_swap->setObjectName(u"swapLanguages"_s);
    connect(m_swap, &QToolButton::clicked, this, [this] { detach(m_controller->_swap(), "swap"); });
    row->addWidget(m_swap);
    m_target = new LangChip;
    m_target->setObjectName(u"targetLanguage"_s);
    connect(m_target, &LangChip::clicked, this, [this] { detach(pickLanguage(false), "language"); });
    row->addWidget(m_target);
    row->addStretch(1);

    // The button has no text of its own. Its caption is the label added below, laid out inside the
    // button next to the spinner, so the caption can be a progress count or be hidden while the
    // spinner turns.
    m_translate = primaryButton({});
    m_translate->setObjectName(u"translateButton"_s);
    m_translate->setMinimumWidth(104);
    m_translate->setMinimumHeight(38);
    followLook(m_translate, [this] {
        // Busy, it shows the spinner on a quiet fill instead of the accent.
        m_translate->setStyleSheet(u"QPushButton:disabled { background: %1; border-color: %2; }"_s.arg(
            cssColour(kPanel2()), cssColour(withAlpha(kAccent(), 0.5))));
    });
    auto* inside = rowOf(m_translate, 6);
    inside->setContentsMargins(12, 0, 12, 0);
    inside->addStretch(1);
    m_translateSpinner = new Spinner(16, m_translate);
    // Both children let mouse events through, so a click on the spinner or the caption still
    // reaches the button.
    m_translateSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_translateSpinner, 0, Qt::AlignVCenter);
    m_translateText = new ToneLabel({}, 14, Tone::onAccent, QFont::DemiBold, m_translate);
    m_translateText->setObjectName(u"translateButtonText"_s);
    m_translateText->setWordWrap(false);
    m_translateText->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_translateText, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    connect(m_translate, &QPushButton::clicked, this, [this] { detach(m_controller->_translate(), "translation"); });
    // Starts on the first row; arrangeControls may move it under the languages.
    m_controls->addWidget(m_translate, 0, 1);
    return controls;
}

// A clickable row with a leading icon, one line of text and a trailing arrow. Its icons are drawn
// by paintLinkIcons, not here.
TranslatePage::LinkRow TranslatePage::buildLink(QWidget* parent) {
    LinkRow link;
    link.button = new ListRow(ListRow::Frame::hover, parent);
    link.button->setRowMargins(6, 8, 8, 8);
    link.icon = new QLabel;
    link.icon->setFixedSize(20, 20);
    link.button->setLeading(link.icon);
    link.text = link.button->addLine({}, 14, Tone::muted, QFont::Medium);
    link.arrow = new QLabel;
    link.arrow->setFixedSize(18, 18);
    link.button->setTrailing(link.arrow);
    return link;
}

// The section title plus a panel whose column receives the hit rows as makeHitRow builds them.
QWidget* TranslatePage::buildHits() {
    auto* section = new QWidget;
    auto* column = columnOf(section, 0);
    column->addWidget(new SectionLabel(m_controller->l10n(), u"In the dictionary"_s));
    m_hitsList = new QWidget;
    columnOf(m_hitsList, 0);
    auto* panel = new Panel(m_hitsList, 6);
    panel->setObjectName(u"hitsPanel"_s);
    column->addWidget(panel);
    return section;
}

// Every row starts with a divider; renderLists hides it on the first row, so lines appear only
// between hits.
TranslatePage::HitRow TranslatePage::makeHitRow(int at) {
    HitRow row;
    row.widget = new QWidget(m_hitsList);
    row.widget->setObjectName(u"hitRow"_s);
    auto* column = columnOf(row.widget, 0);
    row.divider = divider(row.widget);
    column->addWidget(row.divider);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, 8, 0, 8);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    row.term = new ToneLabel({}, 15, Tone::text, QFont::Bold);
    row.term->setObjectName(u"hitTerm"_s);
    head->addWidget(row.term);
    row.gender = new ToneLabel({}, 11.5, Tone::muted);
    row.gender->setObjectName(u"hitGender"_s);
    row.gender->setWordWrap(false);
    head->addWidget(row.gender, 0, Qt::AlignBaseline);
    head->addStretch(1);
    texts->addLayout(head);
    row.gloss = new ToneLabel({}, 13.5, Tone::muted);
    row.gloss->setObjectName(u"hitGloss"_s);
    texts->addWidget(row.gloss);
    line->addLayout(texts, 1);
    row.speaker = iconButton(glyph::kSpeaker, 20, Tone::accent, QString());
    row.speaker->setObjectName(u"hitSpeak"_s);
    // Passes the row's fixed index; the controller looks the hit up in its current state.
    connect(row.speaker, &QToolButton::clicked, this, [this, at] { m_controller->speakHit(at); });
    line->addWidget(row.speaker, 0, Qt::AlignVCenter);
    column->addLayout(line);
    m_hitsList->layout()->addWidget(row.widget);
    return row;
}

QWidget* TranslatePage::buildExamples() {
    auto* section = new QWidget;
    auto* column = columnOf(section, 0);
    column->addWidget(new SectionLabel(m_controller->l10n(), u"From real texts"_s));
    m_examplesList = new QWidget;
    columnOf(m_examplesList, 12);
    column->addWidget(m_examplesList);
    // The credit's text is set again on each render so that it follows the interface language.
    m_credit = new ToneLabel(m_controller->l10n().t(u"Lingrove's own sentences"_s), 10.5, Tone::muted);
    m_credit->setObjectName(u"examplesCredit"_s);
    m_credit->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_credit);
    return section;
}

// Source sentence above, translation below, with a speaker that also plays slowly when held.
TranslatePage::ExampleRow TranslatePage::makeExampleRow(int at) {
    ExampleRow row;
    row.widget = new QWidget(m_examplesList);
    row.widget->setObjectName(u"exampleRow"_s);
    auto* line = rowOf(row.widget, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    row.src = new ToneLabel({}, 15);
    row.src->setObjectName(u"exampleSrc"_s);
    row.src->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(row.src);
    row.dst = new ToneLabel({}, 13.5, Tone::muted);
    row.dst->setObjectName(u"exampleDst"_s);
    row.dst->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(row.dst);
    line->addLayout(texts, 1);
    row.speaker = iconButton(glyph::kSpeaker, 20, Tone::accent, QString());
    row.speaker->setObjectName(u"exampleSpeak"_s);
    connectSpeaker(row.speaker, [this, at](bool slow) {
        const QList<ExamplePair>& examples = m_controller->state().examples;
        // Rows outlive the list that filled them, so an index past the current examples does
        // nothing. The sentence is always spoken as Portuguese.
        if (at < examples.size()) m_controller->speak(examples[at].src, u"pt"_s, slow);
    });
    line->addWidget(row.speaker, 0, Qt::AlignTop);
    m_examplesList->layout()->addWidget(row.widget);
    return row;
}

QWidget* TranslatePage::buildPhrasebook() {
    auto* section = new QWidget;
    section->setObjectName(u"phrasebookSection"_s);
    auto* column = columnOf(section, 0);
    auto* caption = new QHBoxLayout;
    caption->setSpacing(8);
    caption->addWidget(new SectionLabel(m_controller->l10n(), u"Phrasebook"_s), 0, Qt::AlignBottom);
    caption->addStretch(1);
    m_allPhrases = textButton({}, Tone::accent);
    m_allPhrases->setObjectName(u"allPhrases"_s);
    connect(m_allPhrases, &QPushButton::clicked, m_controller, &TranslateController::openAllPhrases);
    caption->addWidget(m_allPhrases, 0, Qt::AlignTop);
    column->addLayout(caption);
    m_phrasebookIntro = new ToneLabel({}, 12.5, Tone::muted);
    m_phrasebookIntro->setContentsMargins(0, 0, 0, 10);
    column->addWidget(m_phrasebookIntro);
    m_phrasesList = new QWidget;
    columnOf(m_phrasesList, 8);
    column->addWidget(m_phrasesList);
    return section;
}

// The row opens the card's entry sheet; its speaker plays the card. Both read m_phrases, the cards
// renderLists last showed, not the controller's state.
TranslatePage::PhraseRow TranslatePage::makePhraseRow(int at) {
    PhraseRow row;
    row.row = new ListRow(ListRow::Frame::panel, m_phrasesList);
    row.row->setObjectName(u"phraseRow"_s);
    row.row->setRowMargins(14, 10, 8, 10);
    row.widget = row.row;
    row.term = row.row->addLine({}, 15, Tone::text, QFont::DemiBold);
    row.term->setObjectName(u"phraseTerm"_s);
    row.gloss = row.row->addLine({}, 13, Tone::muted);
    row.gloss->setObjectName(u"phraseGloss"_s);
    row.speaker = iconButton(glyph::kSpeaker, 20, Tone::accent, QString());
    row.speaker->setObjectName(u"phraseSpeak"_s);
    row.row->setTrailing(row.speaker);
    connect(row.row, &ListRow::clicked, this, [this, at] {
        // Bounds-checked because m_phrases can shrink, even to empty, while this row still exists.
        if (at < m_phrases.size()) m_host.showEntrySheet(m_phrases[at]);
    });
    connect(row.speaker, &QToolButton::clicked, this, [this, at] {
        if (at < m_phrases.size()) m_controller->playPhrase(m_phrases[at]);
    });
    m_phrasesList->layout()->addWidget(row.widget);
    return row;
}

QWidget* TranslatePage::buildResult() {
    auto* section = new QWidget;
    auto* column = columnOf(section, 0);

    auto* inner = new QWidget;
    auto* result = columnOf(inner, 6);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    // The translation in large type, selectable for copying by hand.
    m_translation = new ToneLabel({}, 22, Tone::text, QFont::DemiBold);
    m_translation->setObjectName(u"translationText"_s);
    m_translation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_translation, 1);
    m_speak = iconButton(glyph::kSpeaker, 22, Tone::accent, QString());
    m_speak->setObjectName(u"speakTranslation"_s);
    connect(m_speak, &QToolButton::clicked, m_controller, &TranslateController::speakResult);
    top->addWidget(m_speak, 0, Qt::AlignTop);
    // "Copy" is the same word for every reader.
    m_copy = iconButton(glyph::kCopy, 20, Tone::muted, u"Copy"_s);
    m_copy->setObjectName(u"copyTranslation"_s);
    connect(m_copy, &QToolButton::clicked, this, &TranslatePage::copyResult);
    top->addWidget(m_copy, 0, Qt::AlignTop);
    result->addLayout(top);
    m_remark = new ToneLabel({}, 13, Tone::muted);
    m_remark->setObjectName(u"translationRemark"_s);
    result->addWidget(m_remark);
    auto* panel = new Panel(inner, 16);
    panel->setObjectName(u"resultPanel"_s);
    column->addWidget(panel);
    // Space between the result panel and the corrections, Portugal/Brazil and note sections below
    // it.
    column->addSpacing(16);

    // Corrections: the corrected text, then each change.
    m_correctionsHolder = new QWidget;
    auto* corrections = columnOf(m_correctionsHolder, 0);
    corrections->setContentsMargins(0, 0, 0, 16);
    corrections->addWidget(new SectionLabel(m_controller->l10n(), u"Corrections"_s));
    auto* fixes = new QWidget;
    auto* fixColumn = columnOf(fixes, 10);
    m_correctedSource = new ToneLabel({}, 15);
    m_correctedSource->setObjectName(u"correctedSource"_s);
    m_correctedSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fixColumn->addWidget(m_correctedSource);
    m_correctionsList = new QWidget;
    columnOf(m_correctionsList, 8);
    fixColumn->addWidget(m_correctionsList);
    // The second panel fill sets the corrections apart from the result panel above.
    auto* fixPanel = new Panel(fixes, 14, Panel::Fill::panel2);
    fixPanel->setObjectName(u"correctionsPanel"_s);
    corrections->addWidget(fixPanel);
    column->addWidget(m_correctionsHolder);

    // Portugal vs Brazil: three equal columns.
    m_brHolder = new QWidget;
    auto* br = columnOf(m_brHolder, 0);
    br->setContentsMargins(0, 0, 0, 16);
    br->addWidget(new SectionLabel(m_controller->l10n(), u"Portugal vs Brazil"_s));
    m_brList = new QWidget;
    columnOf(m_brList, 0);
    auto* brPanel = new Panel(m_brList, 8);
    brPanel->setObjectName(u"brPanel"_s);
    br->addWidget(brPanel);
    column->addWidget(m_brHolder);

    m_note = new ToneLabel({}, 12.5, Tone::muted);
    m_note->setObjectName(u"translationNote"_s);
    m_note->setContentsMargins(2, 0, 2, 14);
    column->addWidget(m_note);

    // Only one of the two buttons shows at a time: renderResult shows m_learn until the result is
    // added to the deck, then the disabled m_learning in its place.
    m_learn = new QPushButton;
    m_learn->setObjectName(u"learnThis"_s);
    styleOutlined(m_learn, Tone::accent, 30);
    connect(m_learn, &QPushButton::clicked, this, [this] { detach(m_controller->_addToDeck(), "add to deck"); });
    column->addWidget(m_learn);
    m_learning = new QPushButton;
    m_learning->setObjectName(u"learningThis"_s);
    m_learning->setEnabled(false);
    styleOutlined(m_learning, Tone::muted, 30);
    column->addWidget(m_learning);
    return section;
}

// The index is unused, since corrections have no per-row action.
TranslatePage::CorrectionRow TranslatePage::makeCorrectionRow(int) {
    CorrectionRow row;
    row.widget = new QWidget(m_correctionsList);
    row.widget->setObjectName(u"correctionRow"_s);
    auto* column = columnOf(row.widget, 2);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    row.wrong = new ToneLabel({}, 14.5, Tone::red);
    row.wrong->setObjectName(u"correctionWrong"_s);
    // The wrong text is struck through and kept on one line; the right text beside it takes the
    // spare width.
    row.wrong->setStrikeOut(true);
    row.wrong->setWordWrap(false);
    line->addWidget(row.wrong);
    row.arrow = new ToneLabel(u"  →  "_s, 14.5, Tone::muted);
    row.arrow->setWordWrap(false);
    line->addWidget(row.arrow);
    row.right = new ToneLabel({}, 14.5, Tone::accent, QFont::DemiBold);
    row.right->setObjectName(u"correctionRight"_s);
    line->addWidget(row.right, 1);
    column->addLayout(line);
    row.why = new ToneLabel({}, 12, Tone::muted);
    row.why->setObjectName(u"correctionWhy"_s);
    column->addWidget(row.why);
    m_correctionsList->layout()->addWidget(row.widget);
    return row;
}

// A divider only above rows after the first. This is fixed when the row is built, because a row's
// index never changes.
TranslatePage::BrRow TranslatePage::makeBrRow(int at) {
    BrRow row;
    row.widget = new QWidget(m_brList);
    row.widget->setObjectName(u"brRow"_s);
    auto* column = columnOf(row.widget, 0);
    if (at > 0) column->addWidget(divider(row.widget));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(10);
    row.pt = new ToneLabel({}, 14, Tone::accent, QFont::DemiBold);
    row.pt->setObjectName(u"brPt"_s);
    row.br = new ToneLabel({}, 14, Tone::muted);
    row.br->setObjectName(u"brBr"_s);
    row.gloss = new ToneLabel({}, 12, Tone::muted);
    row.gloss->setObjectName(u"brGloss"_s);
    for (ToneLabel* cell : {row.pt, row.br, row.gloss}) {
        // An Ignored width policy with equal stretch gives each cell a third of the row whatever
        // its text, so the columns line up from row to row.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(cell, 1, Qt::AlignVCenter);
    }
    column->addLayout(line);
    m_brList->layout()->addWidget(row.widget);
    return row;
}

QWidget* TranslatePage::buildHistory() {
    auto* section = new QWidget;
    auto* column = columnOf(section, 0);
    auto* caption = new QHBoxLayout;
    caption->setSpacing(8);
    caption->addWidget(new SectionLabel(m_controller->l10n(), u"Recent"_s), 0, Qt::AlignBottom);
    caption->addStretch(1);
    m_clearHistory = textButton({}, Tone::muted);
    m_clearHistory->setObjectName(u"clearHistory"_s);
    connect(m_clearHistory, &QPushButton::clicked, m_controller, &TranslateController::clearHistory);
    caption->addWidget(m_clearHistory, 0, Qt::AlignTop);
    column->addLayout(caption);
    m_historyList = new QWidget;
    columnOf(m_historyList, 0);
    auto* panel = new Panel(m_historyList, 6);
    panel->setObjectName(u"historyPanel"_s);
    column->addWidget(panel);
    return section;
}

// Elided lines keep each past translation to a single line of source and a single line of result.
TranslatePage::HistoryRow TranslatePage::makeHistoryRow(int at) {
    HistoryRow row;
    row.widget = new QWidget(m_historyList);
    auto* column = columnOf(row.widget, 0);
    row.divider = divider(row.widget);
    column->addWidget(row.divider);
    row.row = new ListRow(ListRow::Frame::hover, row.widget);
    row.row->setObjectName(u"historyRow"_s);
    row.row->setRowMargins(10, 8, 10, 8);
    row.src = row.row->addElidedLine({}, 14.5, Tone::text);
    row.src->setObjectName(u"historySrc"_s);
    row.tr = row.row->addElidedLine({}, 13, Tone::muted);
    row.tr->setObjectName(u"historyTr"_s);
    auto* arrow = new QLabel;
    arrow->setFixedSize(18, 18);
    followLook(arrow, [arrow] { arrow->setPixmap(iconPixmap(glyph::kNorthWest, 18, kMuted(), true, arrow->devicePixelRatioF())); });
    row.row->setTrailing(arrow);
    // The tap reopens the entry at this position in the controller's current history.
    connect(row.row, &ListRow::clicked, this, [this, at] { detach(m_controller->openHistory(at), "history"); });
    column->addWidget(row.row);
    m_historyList->layout()->addWidget(row.widget);
    return row;
}

// ---- drawing the state, in place

void TranslatePage::render() {
    // The widget that had focus before the redraw. The guarded pointer becomes null if the redraw
    // deletes it.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Only focus inside this page is handed back; focus elsewhere in the window is left alone.
    const bool focusInside = focus && focus != this && isAncestorOf(focus);
    renderInput();
    renderLists();
    renderResult();
    m_credit->setText(m_controller->l10n().t(u"Lingrove's own sentences"_s));
    // A control that goes away hands the focus back to the text box, not to the next control in line.
    if (focusInside && (!focus || !focus->isVisibleTo(this) || !focus->isEnabled()))
        m_input->setFocus(Qt::OtherFocusReason);
}

void TranslatePage::renderInput() {
    const TranslateController::State& s = m_controller->state();
    // Compared first, because writing the same text again would move the cursor to the end while
    // the user is editing in the middle.
    if (m_input->toPlainText() != s.input) {
        // Text from the controller (shared, pasted, read from a photo, a past one) is not typing.
        m_applyingInput = true;
        m_input->setPlainText(s.input);
        // Text put in by the controller leaves the cursor after its end, ready for more typing.
        m_input->moveCursor(QTextCursor::End);
        m_applyingInput = false;
    }
    m_input->setPlaceholderText(t(u"Type Portuguese or English…"_s));
    m_clear->setVisible(!s.input.isEmpty());
    setButtonTip(m_clear, t(u"Clear"_s));

    m_photoBox->setVisible(s.photo.has_value());
    // The picture is decoded only when the path changes, not on every render; m_shownPhoto
    // remembers what the label holds, with an empty path for no photo.
    if (s.photo.value_or(QString()) != m_shownPhoto) {
        m_shownPhoto = s.photo.value_or(QString());
        m_thumbnail->setPixmap(m_shownPhoto.isEmpty() ? QPixmap() : thumbnailOf(m_shownPhoto, devicePixelRatioF()));
    }

    setButtonTip(m_photoButton, t(u"Translate from a photo"_s));
    m_photoButton->setEnabled(!s.busy);
    // The second argument is true only when the source is auto and the service has reported a
    // language.
    m_source->setLabel(m_controller->chipLabel(s.from, s.detected), s.from == u"auto" && s.detected.has_value());
    m_target->setLabel(m_controller->chipLabel(s.to, std::nullopt), false);
    // Swapping is off while the source is auto, since the target menu has no auto to swap it into.
    const bool canSwap = s.from != u"auto";
    m_swap->setEnabled(canSwap);
    // Dimmed, not only inert, while the source is automatic.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_swap->graphicsEffect()); !effect && !canSwap) {
        // Added only once; the effect is parented to the button.
        auto* dim = new QGraphicsOpacityEffect(m_swap);
        dim->setOpacity(0.35);
        m_swap->setGraphicsEffect(dim);
    } else if (effect && canSwap) {
        // Qt deletes the current effect when it is replaced, so this removes and frees the
        // dimming.
        m_swap->setGraphicsEffect(nullptr);
    }

    m_translate->setEnabled(!s.busy);
    m_translateSpinner->setVisible(s.busy);
    QString caption = t(u"Translate"_s);
    // Busy with a piece count above one, the caption reads, say, 3/7. Busy with one piece or with
    // no count, there is no caption and only the spinner shows.
    if (s.busy) caption = s.progress && s.progress->second > 1
                              ? QString::number(s.progress->first) + u"/"_s + QString::number(s.progress->second)
                              : QString();
    m_translateText->setText(caption);
    m_translateText->setVisible(!caption.isEmpty());
    // On the quiet disabled fill, the count is drawn in the accent tone.
    m_translateText->setTone(s.busy ? Tone::accent : Tone::onAccent);
    // The accessible name stays Translate even when the visible caption is a count or empty.
    m_translate->setAccessibleName(t(u"Translate"_s));
    // The caption's width may have changed, so the button's place is checked again.
    arrangeControls();

    // The paste link shows only on an empty page: no result and nothing typed.
    m_pasteHolder->setVisible(!s.result && s.input.isEmpty());
    m_paste.text->setText(t(u"Paste and translate"_s));
    m_paste.button->setAccessibleName(m_paste.text->text());
    // A trimmed text of 81 characters or more turns the link into an offer for this text; at 80 or
    // fewer it stays a general hint. A click opens the reader with the box's text either way.
    const bool longText = s.input.trimmed().size() > TranslateController::kReaderThreshold;
    m_reader.text->setText(longText ? t(u"Open this text in the reader — word by word"_s)
                                    : t(u"Longer text? Read it word by word instead"_s));
    m_reader.button->setAccessibleName(m_reader.text->text());
    // The link's icons take their colour from the text's tone, so they are repainted only when the
    // tone flips.
    if (m_reader.text->tone() != (longText ? Tone::accent : Tone::muted)) {
        m_reader.text->setTone(longText ? Tone::accent : Tone::muted);
        paintLinkIcons();
    }

    // The error text is kept ready by the controller; the page only shows or hides it.
    m_errorHolder->setVisible(s.error.has_value());
    m_error->setText(s.error.value_or(QString()));
}

void TranslatePage::renderLists() {
    const TranslateController::State& s = m_controller->state();

    m_hitsHolder->setVisible(!s.hits.isEmpty());
    for (int i = 0; i < s.hits.size(); ++i) {
        const LexHit& hit = s.hits[i];
        HitRow& row = m_hitRows[i];
        row.divider->setVisible(i > 0);
        row.term->setText(hit.term);
        // A gender of "f" shows as "f."; a hit without a gender hides the label.
        row.gender->setText(hit.gender ? *hit.gender + u"."_s : QString());
        row.gender->setVisible(hit.gender.has_value());
        const QString gloss = m_controller->hitGloss(hit);
        row.gloss->setText(gloss);
        row.gloss->setVisible(!gloss.isEmpty());
        setButtonTip(row.speaker, t(u"Listen"_s));
    }
    // The row pool is told how many hits are in use.
    m_hitRows.show(int(s.hits.size()));

    // Examples show only next to something they explain: a result or dictionary hits.
    m_examplesHolder->setVisible(!s.examples.isEmpty() && (s.result.has_value() || !s.hits.isEmpty()));
    for (int i = 0; i < s.examples.size(); ++i) {
        ExampleRow& row = m_exampleRows[i];
        row.src->setText(s.examples[i].src);
        row.dst->setText(s.examples[i].dst);
        row.dst->setVisible(!s.examples[i].dst.isEmpty());
        setButtonTip(row.speaker, t(u"Listen (hold for slow)"_s));
    }
    m_exampleRows.show(int(s.examples.size()));

    // The phrasebook fills only the idle page, with no result and no error. The page keeps its own
    // copy of the cards, which the row clicks read.
    m_phrases = !s.result && !s.error ? m_controller->_phrasebook() : QList<DeckCard>();
    m_phrasebookHolder->setVisible(!m_phrases.isEmpty());
    m_allPhrases->setText(t(u"all phrases"_s));
    m_phrasebookIntro->setText(t(u"Phrases people actually say — click one to see it in full."_s));
    for (int i = 0; i < m_phrases.size(); ++i) {
        const DeckCard& card = m_phrases[i];
        PhraseRow& row = m_phraseRows[i];
        row.row->setText(card.term);
        row.row->setAccessibleName(card.term);
        row.term->setText(card.term);
        row.gloss->setText(m_controller->phraseGloss(card));
        // The speaker shows only for cards the controller says have a recording.
        row.speaker->setVisible(m_controller->phraseHasRecording(card));
        setButtonTip(row.speaker, t(u"Listen"_s));
    }
    m_phraseRows.show(int(m_phrases.size()));

    // The history section disappears entirely when the history is empty, taking its Clear button
    // with it.
    m_historyHolder->setVisible(!s.history.isEmpty());
    m_clearHistory->setText(t(u"Clear"_s));
    for (int i = 0; i < s.history.size(); ++i) {
        HistoryRow& row = m_historyRows[i];
        row.divider->setVisible(i > 0);
        row.src->setText(s.history[i].src);
        row.tr->setText(s.history[i].tr);
        row.row->setAccessibleName(s.history[i].src);
    }
    m_historyRows.show(int(s.history.size()));
}

void TranslatePage::renderResult() {
    const TranslateController::State& s = m_controller->state();
    // Without a result the holder is hidden and its widgets are left as they were; the next result
    // overwrites every field.
    m_resultHolder->setVisible(s.result.has_value());
    if (!s.result) return;
    const Translation& r = *s.result;
    m_translation->setText(r.translation);
    m_speak->setVisible(m_controller->resultSpeakable());
    setButtonTip(m_speak, t(u"Listen"_s));
    QStringList remark;
    // A register remark "informal" and a literal "good day" give "informal · literally: good day".
    if (r.registerRemark) remark.append(*r.registerRemark);
    if (r.literal) remark.append(u"literally: "_s + *r.literal);
    m_remark->setText(remark.join(u" · "_s));
    m_remark->setVisible(!remark.isEmpty());

    m_correctionsHolder->setVisible(!r.corrections.isEmpty());
    // The corrected text shows only when the service returned one, even inside a visible
    // corrections section.
    m_correctedSource->setText(r.correctedSource.value_or(QString()));
    m_correctedSource->setVisible(r.correctedSource.has_value());
    for (int i = 0; i < r.corrections.size(); ++i) {
        const Correction& fix = r.corrections[i];
        CorrectionRow& row = m_correctionRows[i];
        row.wrong->setText(fix.wrong);
        row.right->setText(fix.right);
        row.why->setText(fix.why);
        row.why->setVisible(!fix.why.isEmpty());
    }
    m_correctionRows.show(int(r.corrections.size()));

    m_brHolder->setVisible(!r.brDiff.isEmpty());
    for (int i = 0; i < r.brDiff.size(); ++i) {
        BrRow& row = m_brRows[i];
        row.pt->setText(r.brDiff[i].pt);
        row.br->setText(r.brDiff[i].br);
        row.gloss->setText(r.brDiff[i].gloss);
    }
    m_brRows.show(int(r.brDiff.size()));

    m_note->setText(r.note.value_or(QString()));
    m_note->setVisible(r.note.has_value());

    m_learn->setText(t(u"Learn this word"_s));
    m_learning->setText(t(u"Learning this"_s));
    // After _addToDeck succeeds, the added flag swaps the two buttons.
    m_learn->setVisible(!s.added);
    m_learning->setVisible(s.added);
}

void TranslatePage::arrangeControls() {
    // The width the controls get: the list's, less the page's and the input panel's margins.
    const int available = m_list->viewport()->width() - 2 * kPageMargin - 2 * kInputPadding;
    // The width wanted by the first row: photo button, source chip, swap and target chip.
    const int languages = m_controls->itemAtPosition(0, 0)->sizeHint().width();
    // The button's caption sits in a layout of its own, which its size hint does not count.
    const int button = std::max({m_translate->sizeHint().width(), m_translate->minimumWidth(),
                                 m_translate->layout()->sizeHint().width()});
    const int needed = languages + m_controls->horizontalSpacing() + button;
    // A 360-pixel viewport leaves 360 − 32 − 28 = 300. Languages at 230, plus 6 of spacing and a
    // 104-wide button, need 340, so the button goes under.
    const bool under = needed > available;
    // Nothing to move when the arrangement is unchanged. This runs on every render and every
    // resize, so the early return saves a needless layout change.
    if (under == m_translateUnder) return;
    m_translateUnder = under;
    m_controls->removeWidget(m_translate);
    // Under the languages, the button spans both columns on a second row.
    if (under)
        m_controls->addWidget(m_translate, 1, 0, 1, 2);
    else
        m_controls->addWidget(m_translate, 0, 1);
}

// Draws the link and learn icons for the current device pixel ratio and look colours. It runs on a
// change of look and when the reader link changes tone.
void TranslatePage::paintLinkIcons() {
    const qreal ratio = devicePixelRatioF();
    m_paste.icon->setPixmap(iconPixmap(glyph::kPaste, 20, kAccent(), true, ratio));
    // The reader link's icon and arrow take the colour of its text's tone.
    const QColor reader = m_reader.text->tone() == Tone::accent ? kAccent() : kMuted();
    m_reader.icon->setPixmap(iconPixmap(glyph::kArticle, 20, reader, true, ratio));
    m_reader.arrow->setPixmap(iconPixmap(glyph::kForward, 18, reader, true, ratio));
    m_learn->setIcon(QIcon(iconPixmap(glyph::kAdd, 18, kAccent(), true, ratio)));
    m_learning->setIcon(QIcon(iconPixmap(glyph::kCheck, 18, kMuted(), true, ratio)));
}

// ---- events and actions

bool TranslatePage::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's width decides whether the Translate button fits beside the languages.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) arrangeControls();
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter translates (as the keyboard's submit does); Shift+Enter is a new line.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            detach(m_controller->_translate(), "translation");
            // Consumed, so the box gets no new line.
            return true;
        }
    }
    // Shift+Enter and every other key fall through to the box as usual.
    return QWidget::eventFilter(watched, event);
}

void TranslatePage::mousePressEvent(QMouseEvent* event) {
    // A tap outside the text box takes the focus away from it.
    if (m_input->hasFocus()) m_input->clearFocus();
    QWidget::mousePressEvent(event);
}

// One checkable entry per offered language code, with its label as text and its code as data. When
// Russian is off, a separator and a settings entry follow.
QMenu* TranslatePage::buildLanguageMenu(bool source) {
    const TranslateController::State& s = m_controller->state();
    auto* menu = new QMenu(this);
    menu->setObjectName(source ? u"sourceMenu"_s : u"targetMenu"_s);
    const QString current = source ? s.from : s.to;
    // The current language is checked and made the active entry, so keyboard navigation starts on
    // it.
    for (const QString& code : source ? m_controller->sourceChoices() : m_controller->targetChoices()) {
        QAction* action = menu->addAction(m_controller->langLabel(code));
        action->setData(code);
        action->setCheckable(true);
        action->setChecked(code == current);
        if (code == current) menu->setActiveAction(action);
    }
    if (m_controller->offersMoreLanguages()) {
        menu->addSeparator();
        // Muted and small: a way to the settings, not a language.
        auto* more = new QWidgetAction(menu);
        more->setObjectName(u"moreLanguages"_s);
        // The settings route travels in the action's data like a language code; pickLanguage tells
        // it apart by comparing with the route.
        more->setData(QString::fromLatin1(routes::kSettings));
        more->setText(t(u"More languages"_s));
        auto* label = new ToneLabel(t(u"More languages"_s), 12.5, Tone::muted);
        label->setObjectName(u"moreLanguagesLabel"_s);
        label->setWordWrap(false);
        label->setContentsMargins(18, 6, 18, 6);
        label->setCursor(Qt::PointingHandCursor);
        more->setDefaultWidget(label);
        // The label takes the click itself: a widget in a menu does not trigger its action.
        label->installEventFilter(new MenuRowClick(more, menu, label));
        menu->addAction(more);
    }
    return menu;
}

QCoro::Task<> TranslatePage::pickLanguage(bool source) {
    // exec below runs its own event loop, and the page can be destroyed meanwhile; the guarded
    // pointer shows whether it was.
    QPointer<TranslatePage> self(this);
    QMenu* menu = buildLanguageMenu(source);
    // Set by whichever action fires; it stays empty when the menu is dismissed without a choice.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (QAction* action : menu->actions())
        connect(action, &QAction::triggered, menu, [chosen, action] { *chosen = action->data().toString(); });
    LangChip* chip = source ? m_source : m_target;
    // Opens just under the chip, 2 pixels below its bottom edge.
    menu->exec(chip->mapToGlobal(QPoint(0, chip->height() + 2)));
    // The menu was parented to the page; it is freed once control returns to the event loop.
    menu->deleteLater();
    // A dismissed menu or a destroyed page ends the task here.
    if (!self || !*chosen) co_return;
    const QString code = **chosen;
    if (code == QLatin1String(routes::kSettings)) {
        // Until the Settings page exists the entry leads nowhere. A language switched on there comes
        // back through the settings notifier and shows at once.
        if (m_host.hasRoute(code)) co_await m_host.openRoute(code);
        co_return;
    }
    // A language choice goes to the controller, which may translate the text again.
    if (source)
        co_await m_controller->pickSource(code);
    else
        co_await m_controller->pickTarget(code);
}

// A bottom sheet with two entries: the camera and the gallery. Either one closes the sheet and
// starts reading the text of a picture.
void TranslatePage::openPhotoSheet() {
    auto* content = new QWidget;
    content->setObjectName(u"photoSheet"_s);
    auto* column = columnOf(content, 4);
    struct Entry {
        IconGlyph icon;
        const char16_t* text;
        const char16_t* name;
        bool camera;
    };
    // Each entry holds its icon, its English text for t(), its object name and whether it uses the
    // camera.
    const Entry entries[] = {{glyph::kCamera, u"Photograph a sign or a menu", u"photoCamera", true},
                             {glyph::kGallery, u"Pick a picture from the gallery", u"photoGallery", false}};
    auto* sheet = new BottomSheet(window(), content);
    for (const Entry& entry : entries) {
        auto* row = new ListRow;
        row->setObjectName(QString::fromUtf16(entry.name));
        row->setRowMargins(12, 12, 12, 12);
        // Texts are translated when the sheet opens, so it follows the current interface language.
        row->addLine(t(QString::fromUtf16(entry.text)), 15, Tone::text, QFont::Medium);
        auto* icon = new QLabel;
        icon->setFixedSize(22, 22);
        icon->setPixmap(iconPixmap(entry.icon, 22, kAccent(), true, devicePixelRatioF()));
        row->setTrailing(icon);
        const bool camera = entry.camera;
        // The sheet is dismissed first; the photo reading starts only if the page still exists.
        connect(row, &ListRow::clicked, sheet, [this, sheet, camera, page = QPointer<TranslatePage>(this)] {
            sheet->dismiss();
            if (page) detach(m_controller->_fromPhoto(camera), "photo");
        });
        column->addWidget(row);
    }
    sheet->open();
}

void TranslatePage::copyResult() {
    const auto& result = m_controller->state().result;
    // With no result there is nothing to copy and no notice.
    if (!result) return;
    QApplication::clipboard()->setText(result->translation);
    showNotice(t(u"Copied"_s));
}

// Also the handler of the controller's notice signal; the snackbar appears over the whole window.
void TranslatePage::showNotice(const QString& text) {
    Snackbar::show(window(), text);
}

} // namespace lg
