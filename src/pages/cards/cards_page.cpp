/*
 * Builds the Cards page's widgets once and redraws them in place on each CardsController::changed.
 * The page has the pairing prompt, a spinner while loading, or a scroll list with the header,
 * level offer, lane chips, all-done panel, prompt, answer controls and result, plus a Next bar
 * that shows with an answer. Buttons, chips and keys become controller calls handed to detach, and
 * the page keeps no card state of its own. Digits 1 to 4, Space and Enter reach keyPressEvent only
 * when the focused widget passes them on, while F5 is a shortcut. A width below kNarrowWidth moves
 * the status group from the title row onto its own line.
 */
#include "pages/cards/cards_page.h"

#include "core/study/study_sets.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "pages/cards/cards_widgets.h"
#include "pages/cards/study_set_sheet.h"
#include "pages/page_host.h"
#include "ui/buttons.h"
#include "ui/flag_rule.h"
#include "ui/flow_layout.h"
#include "ui/layout_helpers.h"
#include "ui/level_sheet.h"
#include "ui/look.h"
#include "ui/page_title.h"
#include "ui/pair_prompt.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/scrim_overlay.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace lg {

namespace {

// Keeps a scroll area's content at one width whether or not its vertical bar shows: the bar's
// width comes out of the layout's right margin while it is visible. Read from the viewport's width
// on each of its resizes, which is exact, rather than from the bar's show and hide events, which
// do not come when the bar changes while the page is hidden.
class ScrollGutter : public QObject {
  public:
    // Parented to the scroll area, so it is deleted with it. right is the layout's full right
    // margin when no bar shows.
    ScrollGutter(QScrollArea* area, QLayout* layout, int right)
        : QObject(area), m_area(area), m_layout(layout), m_right(right) {
        area->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // taken is the width the vertical bar takes from the viewport. For example, an area
            // 400 wide with a 388-wide viewport and no frame gives 12, so the margin drops from 16
            // to 4. The content stays 368 wide with or without the bar.
            const int taken = m_area->width() - m_area->viewport()->width() - 2 * m_area->frameWidth();
            QMargins margins = m_layout->contentsMargins();
            const int right = std::max(0, m_right - std::max(0, taken));
            // The margins are set only when they differ, so setting them does not keep starting
            // new layout passes for the same width.
            if (margins.right() != right) {
                margins.setRight(right);
                m_layout->setContentsMargins(margins);
            }
        }
        // Returns false so the viewport still handles its own resize.
        return false;
    }

  private:
    QScrollArea* m_area;
    QLayout* m_layout;
    int m_right;
};

} // namespace

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
inline constexpr IconGlyph kStairs{0xf1a9};
inline constexpr IconGlyph kAdd{0xe145};
inline constexpr IconGlyph kRefresh{0xe5d5};
inline constexpr IconGlyph kCloudOff{0xe2c1};
inline constexpr IconGlyph kLayers{0xe53b};
inline constexpr IconGlyph kExpandMore{0xe5cf};
inline constexpr IconGlyph kNews{0xeb81};
inline constexpr IconGlyph kSentences{0xe26c};
inline constexpr IconGlyph kPhrasebook{0xe0b7};
inline constexpr IconGlyph kReader{0xe666};
inline constexpr IconGlyph kSpeaker{0xe050};
inline constexpr IconGlyph kBook{0xe865};
} // namespace glyph

// Runs `action` on a left click released over the watched widget (a label that opens something).
class ClickFilter : public QObject {
  public:
    // Parented to the watched widget, so the filter is deleted with it.
    ClickFilter(QWidget* watched, std::function<void()> action) : QObject(watched), m_action(std::move(action)) {
        watched->installEventFilter(this);
        watched->setCursor(Qt::PointingHandCursor);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = static_cast<QWidget*>(watched);
            // Only a release inside the widget counts, so a press dragged off the label does
            // nothing. A handled release is consumed.
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_action;
};

Tone gradeTone(Grade grade) {
    switch (grade) {
    case Grade::again: return Tone::red;
    case Grade::hard: return Tone::muted;
    case Grade::good: return Tone::accent;
    case Grade::easy: return Tone::accent2;
    }
    // Reached only for a value outside the four enumerators.
    return Tone::text;
}

// A focused widget inside a sheet or the drawer: they are not the page's, and neither is the focus.
bool overlayHasFocus() {
    // Walks up from the focused widget through its parents. Any ScrimOverlay ancestor means the
    // focus belongs to an overlay.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<ScrimOverlay*>(w)) return true;
    return false;
}

bool takesText(const QWidget* widget) {
    // An editable combo box takes typed text, while a plain one does not, so the page's keys still
    // work over it.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

} // namespace

CardsPage::CardsPage(AppServices& services, PageHost& host, QWidget* parent, std::optional<quint32> seed)
    : QWidget(parent), m_host(host), m_controller(new CardsController(services, seed, this)) {
    setObjectName(u"cardsPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    // The chooser opens over this page with the run's services, when the controller asks for it.
    m_levelPicker = [page = QPointer<QWidget>(this), &services] { return pickStartLevel(page.data(), services); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_pairPrompt = new PairPrompt(services, this);
    // The pairing prompt, the spinner and the list each take stretch 1. render shows only one of
    // them at a time.
    column->addWidget(m_pairPrompt, 1);

    m_spinner = new Spinner(32, this);
    m_spinner->setObjectName(u"cardsSpinner"_s);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_list = new QScrollArea(this);
    m_list->setObjectName(u"cardsList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    // Horizontal scrolling is off, so with widgetResizable the content always fits the viewport's
    // width.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(u"cardsListContent"_s);
    auto* list = columnOf(inner, 0);
    // The right margin of 16 must equal the value given to ScrollGutter below, which trims it by
    // the bar's width.
    list->setContentsMargins(16, 8, 16, 16);
    list->addWidget(withGapBelow(buildHeader(services), 14));
    m_levelOffer = withGapBelow(buildLevelOffer(), 12);
    list->addWidget(m_levelOffer);
    list->addWidget(withGapBelow(buildLane(), 14));
    m_allDone = buildAllDone();
    list->addWidget(m_allDone);
    m_prompt = withGapBelow(buildPrompt(), 14);
    list->addWidget(m_prompt);
    m_answers = withGapBelow(buildAnswers(), 14);
    list->addWidget(m_answers);
    m_result = buildResult();
    list->addWidget(m_result);
    list->addStretch(1);
    m_list->setWidget(inner);
    column->addWidget(m_list, 1);
    // A scroll bar that comes with a revealed answer takes its width from the right margin, not
    // from the content, so the header and the card do not shift sideways.
    new ScrollGutter(m_list, list, 16);

    m_nextBar = buildNextBar();
    column->addWidget(m_nextBar);

    // The digits, Space and Enter go through keyPressEvent, after the focused widget; F5 is no
    // widget's key.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 answers only while the focus is on the page or inside it, not elsewhere in the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { detach(m_controller->refresh(), "cards refresh"); });

    connect(m_controller, &CardsController::changed, this, &CardsPage::render);
    // The first draw uses the controller's initial state, where loading is true, so the spinner
    // shows until start loads a card.
    render();
}

CardsPage::~CardsPage() = default;

void CardsPage::start() {
    // Called separately from the constructor, so no load starts until the host starts the page.
    detach(m_controller->initState(), "cards start");
}

// Every user-facing text goes through the controller's L10n, and render sets texts each time, so a
// language change shows on the next changed.
QString CardsPage::t(const QString& english) const {
    return m_controller->l10n().t(english);
}

// ---- building, once

QWidget* CardsPage::buildHeader(AppServices& services) {
    m_level = new QToolButton;
    m_level->setObjectName(u"cardsLevel"_s);
    m_level->setCursor(Qt::PointingHandCursor);
    m_level->setAutoRaise(true);
    m_level->setIconSize(QSize(18, 18));
    followLook(m_level, [this] {
        m_level->setFont(uiFont(12.5, QFont::Medium));
        m_level->setIcon(QIcon(iconPixmap(glyph::kStairs, 18, kAccent(), true, devicePixelRatioF())));
        m_level->setStyleSheet(u"QToolButton { color: %1; border: none; background: transparent;"
                               " border-radius: 8px; padding: 4px 6px; }"
                               "QToolButton:hover, QToolButton:focus { background: %2; }"_s
                                   .arg(cssColour(kText()), cssColour(withAlpha(kMuted(), 0.14))));
    });
    // From the header the offer is not involved, so fromOffer is false and a chosen level only
    // reloads the card.
    connect(m_level, &QToolButton::clicked, this,
            [this] { detach(m_controller->pickLevel(m_levelPicker, false), "level"); });

    m_add = iconButton(glyph::kAdd, 22, Tone::text, QString());
    m_add->setObjectName(u"cardsAdd"_s);
    connect(m_add, &QToolButton::clicked, this, [this] { detach(openNewCard(), "new card"); });

    m_refresh = iconButton(glyph::kRefresh, 20, Tone::muted, QString());
    m_refresh->setObjectName(u"cardsRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_controller->refresh(), "cards refresh"); });

    m_status = new QWidget;
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    // Its text is set in renderHeader, where the interface language is known.
    m_newBadge = new ToneLabel({}, 11, Tone::accent2, QFont::DemiBold);
    m_newBadge->setObjectName(u"cardsNewBadge"_s);
    m_newBadge->setWordWrap(false);
    followLook(m_newBadge, [this] {
        m_newBadge->setStyleSheet(u"background: %1; border-radius: 7px; padding: 2px 7px;"_s.arg(
            cssColour(withAlpha(kAccent2(), 0.15))));
    });
    status->addWidget(m_newBadge, 0, Qt::AlignVCenter);
    m_offline = new QWidget;
    m_offline->setObjectName(u"cardsOffline"_s);
    auto* offline = new QHBoxLayout(m_offline);
    offline->setContentsMargins(0, 0, 0, 0);
    offline->setSpacing(3);
    auto* cloud = new QLabel(m_offline);
    cloud->setFixedSize(22, 22);
    followLook(cloud, [cloud] {
        cloud->setPixmap(iconPixmap(glyph::kCloudOff, 20, kMuted(), true, cloud->devicePixelRatioF()));
    });
    offline->addWidget(cloud, 0, Qt::AlignVCenter);
    // Shows the queued answer count next to the offline cloud, only when the count is above zero.
    m_waiting = new ToneLabel({}, 12, Tone::muted, QFont::DemiBold, m_offline);
    m_waiting->setObjectName(u"cardsWaiting"_s);
    m_waiting->setWordWrap(false);
    offline->addWidget(m_waiting, 0, Qt::AlignVCenter);
    status->addWidget(m_offline, 0, Qt::AlignVCenter);
    m_courses = new QWidget;
    auto* courses = new QHBoxLayout(m_courses);
    courses->setContentsMargins(0, 0, 0, 0);
    courses->setSpacing(4);
    // The course chips are added later by renderHeader, one for each course of the settings.
    status->addWidget(m_courses, 0, Qt::AlignVCenter);

    auto* wide = new QWidget;
    m_wideSlot = new QHBoxLayout(wide);
    m_wideSlot->setContentsMargins(0, 0, 0, 0);
    // The status slot (badge, offline marker, courses) comes first: it grows and shrinks toward
    // the title, so the buttons after it keep their places.
    auto* title = new PageTitle(u"Cards"_s, services, {wide, m_level, m_add, m_refresh});
    // The title's menu request is passed on as this page's signal.
    connect(title, &PageTitle::menuRequested, this, &CardsPage::menuRequested);

    auto* header = new QWidget;
    auto* layout = columnOf(header, 6);
    layout->addWidget(title);
    m_narrowLine = new QWidget;
    m_narrowSlot = new QHBoxLayout(m_narrowLine);
    // The left margin of 40 places the status group under the title, past the logo.
    m_narrowSlot->setContentsMargins(40, 0, 0, 0); // under the title, past the logo
    m_narrowSlot->addStretch(1);
    layout->addWidget(m_narrowLine);
    // Puts the status group into the slot that matches the current narrow flag before the first
    // draw.
    placeStatus();
    return header;
}

QWidget* CardsPage::buildLevelOffer() {
    auto* inner = new QWidget;
    auto* layout = columnOf(inner, 6);
    m_offerTitle = new ToneLabel({}, 15, Tone::text, QFont::DemiBold);
    layout->addWidget(m_offerTitle);
    m_offerText = new ToneLabel({}, 13, Tone::muted);
    layout->addWidget(m_offerText);
    layout->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_offerChoose = primaryButton({});
    m_offerChoose->setObjectName(u"levelChoose"_s);
    connect(m_offerChoose, &QPushButton::clicked, this,
            [this] { detach(m_controller->pickLevel(m_levelPicker, true), "level"); });
    m_offerScratch = textButton({}, Tone::muted);
    m_offerScratch->setObjectName(u"levelScratch"_s);
    // Connected straight to the controller. Nothing is awaited, so no detach is needed.
    connect(m_offerScratch, &QPushButton::clicked, m_controller, &CardsController::startFromScratch);
    row->addWidget(m_offerChoose);
    row->addWidget(m_offerScratch);
    row->addStretch(1);
    layout->addLayout(row);
    auto* panel = new Panel(inner, 16);
    panel->setObjectName(u"levelOffer"_s);
    return panel;
}

QWidget* CardsPage::buildLane() {
    // The chips wrap onto a second line when the window (or a longer language) has no room for
    // them in one, rather than running off the edge.
    auto* strip = new QWidget;
    strip->setObjectName(u"cardsStrip"_s);
    // FlowLayout wraps the chips with 8 px spacing.
    auto* row = new FlowLayout(strip, 8);
    m_setChip = PillChip::strip(glyph::kLayers, {}, glyph::kExpandMore);
    m_setChip->setObjectName(u"setChip"_s);
    connect(m_setChip, &PillChip::clicked, this, &CardsPage::_pickSet);
    row->addWidget(m_setChip);
    struct Lane {
        IconGlyph icon;
        const char16_t* caption;
        const char* route;
    };
    // The captions stay in English here. renderHeader translates them on each draw.
    const Lane lanes[] = {{glyph::kNews, u"News", routes::kNews},
                          {glyph::kSentences, u"Sentences", routes::kSentences},
                          {glyph::kPhrasebook, u"Phrasebook", routes::kPhrasebook},
                          {glyph::kReader, u"Reader", routes::kReader}};
    for (const Lane& lane : lanes) {
        PillChip* chip = PillChip::strip(lane.icon, {});
        // The route is copied into the lambda, so each chip opens its own page.
        const QString route = QString::fromLatin1(lane.route);
        chip->setObjectName(u"lane_"_s + route);
        connect(chip, &PillChip::clicked, this, [this, route] { detach(m_host.openRoute(route), "route"); });
        row->addWidget(chip);
        // The English caption is kept with its chip for later translation.
        m_lanes.append({chip, QString::fromUtf16(lane.caption)});
    }
    return strip;
}

QWidget* CardsPage::buildAllDone() {
    auto* inner = new QWidget;
    auto* layout = columnOf(inner, 8);
    auto* leaf = new ToneLabel(u"🌿"_s, 34, Tone::text);
    leaf->setAlignment(Qt::AlignHCenter);
    layout->addWidget(leaf);
    m_allDoneTitle = new ToneLabel({}, 18, Tone::text, QFont::DemiBold);
    m_allDoneTitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_allDoneTitle);
    m_allDoneText = new ToneLabel({}, 13, Tone::muted);
    m_allDoneText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_allDoneText);
    auto* panel = new Panel(inner, 24);
    panel->setObjectName(u"allDone"_s);
    return panel;
}

QWidget* CardsPage::buildPrompt() {
    auto* inner = new QWidget;
    auto* layout = columnOf(inner, 0);
    layout->addWidget(new FlagRule(34, 3), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    m_caption = new ToneLabel({}, 12, Tone::muted, QFont::Medium);
    m_caption->setObjectName(u"promptCaption"_s);
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setLetterSpacing(0.4);
    layout->addWidget(m_caption);
    layout->addSpacing(10);
    m_promptText = new ToneLabel({}, 30, Tone::text, QFont::Bold);
    m_promptText->setObjectName(u"promptText"_s);
    m_promptText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_promptText);
    m_promptPos = new ToneLabel({}, 13, Tone::muted);
    m_promptPos->setObjectName(u"promptPos"_s);
    m_promptPos->setObjectName(u"promptPos"_s);
    m_promptPos->setAlignment(Qt::AlignHCenter);
    m_promptPos->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(m_promptPos);
    m_listen = new QPushButton;
    m_listen->setObjectName(u"listenButton"_s);
    styleOutlined(m_listen, Tone::accent);
    followLook(m_listen, [this] {
        m_listen->setIcon(QIcon(iconPixmap(glyph::kSpeaker, 18, kAccent(), true, devicePixelRatioF())));
    });
    connect(m_listen, &QPushButton::clicked, m_controller, &CardsController::play);
    auto* listenRow = new QWidget;
    auto* listenLayout = columnOf(listenRow, 0);
    listenLayout->setContentsMargins(0, 14, 0, 0);
    listenLayout->addWidget(m_listen, 0, Qt::AlignHCenter);
    layout->addWidget(listenRow);
    auto* panel = new Panel(inner, 20);
    panel->setObjectName(u"promptPanel"_s);
    return panel;
}

QWidget* CardsPage::buildAnswers() {
    auto* holder = new QWidget;
    auto* layout = columnOf(holder, 0);

    m_quiz = new QWidget;
    m_quiz->setObjectName(u"quiz"_s);
    auto* tiles = columnOf(m_quiz, 10);
    // One tile for the right answer plus kWrongOptions. The count is fixed, and render hides the
    // tiles it does not use.
    for (int i = 0; i < 1 + kWrongOptions; ++i) {
        auto* tile = new OptionTile;
        tile->setObjectName(u"option_%1"_s.arg(i));
        connect(tile, &OptionTile::clicked, this, [this, i] {
            const CardsController::State& s = m_controller->state();
            // Options may be fewer than tiles, so the index is checked against the current state
            // at click time.
            if (i < s.options.size()) detach(m_controller->pickOption(s.options.at(i)), "cards answer");
        });
        tiles->addWidget(tile);
        m_tiles.append(tile);
    }
    layout->addWidget(m_quiz);

    m_showAnswer = primaryButton({});
    m_showAnswer->setObjectName(u"showAnswer"_s);
    m_showAnswer->setMinimumHeight(52);
    // The hint label is kept so that render can set its translated key name.
    m_showAnswerKey = addKeyHint(m_showAnswer, {}, Tone::onAccent);
    connect(m_showAnswer, &QPushButton::clicked, m_controller, &CardsController::reveal);
    layout->addWidget(m_showAnswer);

    m_grades = new QWidget;
    m_grades->setObjectName(u"grades"_s);
    auto* row = new QHBoxLayout(m_grades);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The key hint counts from 1 in kGrades order, which matches onDigit mapping key 1 to
    // kGrades[0].
    int number = 1;
    for (const Grade grade : kGrades) {
        // The grade words are the same in every interface language.
        auto* button = new QPushButton(gradeLabel(grade));
        button->setObjectName(u"grade_"_s + gradeLabel(grade).toLower());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        styleOutlined(button, gradeTone(grade), 30);
        addKeyHint(button, QString::number(number++), gradeTone(grade));
        connect(button, &QPushButton::clicked, this,
                [this, grade] { detach(m_controller->grade(grade), "cards answer"); });
        row->addWidget(button, 1);
    }
    layout->addWidget(m_grades);
    return holder;
}

QWidget* CardsPage::buildResult() {
    auto* inner = new QWidget;
    auto* layout = columnOf(inner, 6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_resultTerm = new ToneLabel({}, 20, Tone::text, QFont::Bold);
    m_resultTerm->setObjectName(u"resultTerm"_s);
    // The word opens its article, as More does.
    new ClickFilter(m_resultTerm, [this] {
        // The card is read at click time. With no card on screen, the click does nothing.
        if (const auto& card = m_controller->state().card) m_host.showEntrySheet(*card);
    });
    top->addWidget(m_resultTerm, 1);
    m_resultListen = iconButton(glyph::kSpeaker, 20, Tone::accent, QString());
    m_resultListen->setObjectName(u"resultListen"_s);
    connect(m_resultListen, &QToolButton::clicked, m_controller, &CardsController::play);
    top->addWidget(m_resultListen, 0, Qt::AlignVCenter);
    layout->addLayout(top);
    m_resultTrans = new ToneLabel({}, 16, Tone::accent, QFont::Medium);
    m_resultTrans->setObjectName(u"resultTrans"_s);
    layout->addWidget(m_resultTrans);
    m_resultNote = new ToneLabel({}, 13, Tone::muted);
    m_resultNote->setObjectName(u"resultNote"_s);
    layout->addWidget(m_resultNote);
    m_resultExample = new ToneLabel({}, 13, Tone::muted);
    m_resultExample->setObjectName(u"resultExample"_s);
    m_resultExample->setItalic(true);
    m_resultExample->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_resultExample);
    m_resultExampleTrans = new ToneLabel({}, 13, Tone::muted);
    m_resultExampleTrans->setObjectName(u"resultExampleTrans"_s);
    layout->addWidget(m_resultExampleTrans);
    auto* panel = new Panel(inner, 16, Panel::Fill::panel2);
    panel->setObjectName(u"resultPanel"_s);
    return panel;
}

QWidget* CardsPage::buildNextBar() {
    // A direct child of the page, placed below the scroll list, so it stays in view while the list
    // scrolls.
    auto* bar = new QWidget(this);
    bar->setObjectName(u"nextBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 12);
    row->setSpacing(10);
    m_more = new QPushButton;
    m_more->setObjectName(u"moreButton"_s);
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->setMinimumHeight(44);
    followLook(m_more, [this] {
        m_more->setIcon(QIcon(iconPixmap(glyph::kBook, 18, kText(), true, devicePixelRatioF())));
    });
    connect(m_more, &QPushButton::clicked, this, [this] {
        if (const auto& card = m_controller->state().card) m_host.showEntrySheet(*card);
    });
    row->addWidget(m_more, 1);
    m_next = primaryButton({});
    m_next->setObjectName(u"nextButton"_s);
    m_next->setMinimumHeight(44);
    // The arrow hint stands for Enter, which onEnter maps to next.
    addKeyHint(m_next, u"↵"_s, Tone::onAccent);
    connect(m_next, &QPushButton::clicked, this, &CardsPage::next);
    row->addWidget(m_next, 2);
    return bar;
}

// ---- drawing the state, in place

void CardsPage::render() {
    const CardsController::State& s = m_controller->state();
    // A focused control that goes away below must give the focus back to the page, not to the
    // next control in line: a key meant for the page would press a grade button otherwise.
    QPointer<QWidget> focus = QApplication::focusWidget();
    // The page itself having focus does not count. Only a focused child can disappear from under
    // the keys.
    const bool focusInside = focus && focus != this && isAncestorOf(focus);

    m_pairPrompt->setVisible(!s.paired);
    m_spinner->setVisible(s.paired && s.loading);
    m_list->setVisible(s.paired && !s.loading);
    renderHeader();
    renderCard();
    // The Next bar needs a paired, loaded, revealed card. Otherwise Next and More would have
    // nothing to act on.
    const bool answerShown = s.paired && !s.loading && s.revealed && s.card.has_value();
    m_nextBar->setVisible(answerShown);
    // The Next bar takes its height from the list as the answer appears: the example and its
    // translation are scrolled into view rather than left below the bar.
    if (answerShown && !m_answerShown)
        QTimer::singleShot(0, this, [this] {
            // Deferred to the next event-loop turn so the layout has placed the newly shown
            // result. It runs only when the answer first appears, so later redraws do not move the
            // scroll. The target is the example translation when shown, otherwise the result
            // panel, with 16 px below.
            QWidget* last = m_resultExampleTrans->isVisible() ? static_cast<QWidget*>(m_resultExampleTrans) : m_result;
            if (last->isVisible()) m_list->ensureWidgetVisible(last, 0, 16);
        });
    m_answerShown = answerShown;

    // The QPointer is null if the focused widget was deleted during the draw. Hidden and disabled
    // widgets also hand the focus back to the page.
    if (focusInside && (!focus || !focus->isVisibleTo(this) || !focus->isEnabled())) setFocus(Qt::OtherFocusReason);
}

void CardsPage::renderHeader() {
    const CardsController::State& s = m_controller->state();
    m_level->setText(t(u"Level"_s));
    m_level->setToolTip(t(u"Level"_s));
    setButtonTip(m_add, t(u"New card"_s));
    setButtonTip(m_refresh, t(u"Refresh"_s) + u" (F5)"_s);

    m_newBadge->setText(t(u"new"_s));
    m_newBadge->setVisible(s.isNew && s.card);
    m_offline->setVisible(s.offline);
    // The count shows only when at least one answer waits. Otherwise only the cloud marks offline.
    m_waiting->setText(s.waiting > 0 ? QString::number(s.waiting) : QString());
    m_waiting->setVisible(s.waiting > 0);
    // {count} is replaced after translation, so every translated text must keep that placeholder.
    const QString offlineTip = s.waiting > 0
        ? t(u"No connection to the Lingrove service. {count} answers wait on this computer and are sent when it is back."_s)
              .replace(u"{count}"_s, QString::number(s.waiting))
        : t(u"No connection to the Lingrove service. Cards come from this computer; your answers are saved and sent later."_s);
    m_offline->setToolTip(offlineTip);
    m_offline->setAccessibleName(offlineTip);
    // One chip per course of the settings, kept from one drawing to the next.
    const QStringList courses = m_controller->courses();
    // Chips are only ever added, never removed. Spare ones are hidden below and reused when the
    // course list grows again.
    while (m_courseChips.size() < courses.size()) {
        auto* chip = new PillChip({}, m_courses);
        // The course is read from the chip's property at click time, so a reused chip opens
        // whatever course it now shows.
        connect(chip, &PillChip::clicked, this, [this, chip] {
            detach(m_controller->pickCourse(chip->property("course").toString()), "course");
        });
        m_courses->layout()->addWidget(chip);
        m_courseChips.append(chip);
    }
    for (int i = 0; i < m_courseChips.size(); ++i) {
        PillChip* chip = m_courseChips[i];
        const bool used = i < courses.size();
        chip->setVisible(used);
        if (!used) continue;
        chip->setProperty("course", courses[i]);
        chip->setObjectName(u"courseChip_"_s + courses[i]);
        chip->setText(courses[i].toUpper());
        chip->setAccessibleName(courses[i].toUpper());
        chip->setChecked(courses[i] == s.course);
    }
    // A single course needs no chooser, so the chip row shows only with two or more.
    m_courses->setVisible(courses.size() > 1);
    // isHidden reads each widget's own flag. isVisible would be false for all of them while the
    // page itself is not shown.
    const bool anyStatus = !m_newBadge->isHidden() || !m_offline->isHidden() || !m_courses->isHidden();
    m_status->setVisible(anyStatus);
    // The narrow line shows only in narrow mode and only when the status group has something to
    // show.
    m_narrowLine->setVisible(m_narrow && anyStatus);

    m_levelOffer->setVisible(s.showLevelOffer);
    m_offerTitle->setText(t(u"Already speak some Portuguese?"_s));
    m_offerText->setText(
        t(u"Start further in and skip the words you already have. You can change this later in Settings."_s));
    m_offerChoose->setText(t(u"Choose my level"_s));
    m_offerScratch->setText(t(u"Start from scratch"_s));

    const std::optional<QString> set = m_controller->studySet();
    m_setChip->setText(!set ? t(u"All sets"_s) : t(studySetTitle(*set)));
    // The chip is tinted more strongly while a set is chosen than for all sets.
    m_setChip->setTint(set ? 0.28 : 0.16);
    // The chip's text changed, so the flow layout is told to measure it again and rewrap.
    m_setChip->updateGeometry();
    for (const auto& [chip, caption] : m_lanes) {
        chip->setText(t(caption));
        chip->updateGeometry();
    }
}

void CardsPage::renderCard() {
    const CardsController::State& s = m_controller->state();
    m_allDoneTitle->setText(t(u"Nothing due right now"_s));
    m_allDoneText->setText(
        t(u"Come back later, or browse the dictionary. Resting between reviews is how spacing works."_s));
    // With no card, only the all-done panel shows in the card area.
    m_allDone->setVisible(!s.card);
    m_prompt->setVisible(s.card.has_value());
    m_answers->setVisible(s.card.has_value());
    m_result->setVisible(s.card && s.revealed);
    m_showAnswer->setText(t(u"Show answer"_s));
    m_showAnswerKey->setText(t(u"Space"_s));
    m_next->setText(t(u"Next"_s));
    m_more->setText(t(u"More"_s));
    m_listen->setText(t(u"Listen"_s));
    setButtonTip(m_resultListen, t(u"Listen"_s));
    // The texts above are set even without a card, so a language change reaches them too.
    if (!s.card) return;

    const DeckCard& card = *s.card;
    // A new card starts at the top of the list. Redraws of the same card keep the reading
    // position.
    if (card.id != m_shownCard) {
        // A new card starts at the top; the same card keeps the reading position.
        m_shownCard = card.id;
        m_list->verticalScrollBar()->setValue(0);
    }
    const bool hasAudio = m_controller->audioUrl().has_value();

    m_caption->setText(t(kindCaption(s.kind)));
    // A listen card shows a speaker instead of its text until revealed, so the word must be heard.
    const bool hidden = s.kind == ExerciseKind::listen && !s.revealed;
    m_promptText->setText(hidden ? u"🔊"_s : promptText(s.kind, card));
    m_promptText->setTextSize(hidden ? 40 : 30, QFont::Bold);
    QStringList pos;
    // The deck's grammar labels are short English words; the interface language names them.
    if (card.pos) pos.append(t(*card.pos));
    // The gender is added only after a part of speech. A card with a gender and no part of speech
    // shows neither.
    if (card.pos && card.gender) pos.append(t(*card.gender));
    m_promptPos->setText(pos.join(u" · "_s));
    // Hidden for listen cards, where the grammar labels would give the word away.
    m_promptPos->setVisible(card.pos && s.kind != ExerciseKind::listen);
    // The whole row around Listen is hidden, so its top margin of 14 goes too.
    m_listen->parentWidget()->setVisible(hasAudio);

    const bool quiz = m_controller->usesQuiz();
    m_quiz->setVisible(quiz);
    for (int i = 0; i < m_tiles.size(); ++i) {
        OptionTile* tile = m_tiles[i];
        // Tiles show only in quiz mode and only for as many options as the state holds.
        const bool used = quiz && i < s.options.size();
        tile->setVisible(used);
        if (!used) continue;
        const DeckCard& option = s.options.at(i);
        tile->setOption(optionText(s.kind, option), optionState(s.kind, option, card, s.revealed, s.chosen),
                        s.revealed ? QString() : QString::number(i + 1));
        tile->setEnabled(!s.revealed);
    }
    m_showAnswer->setVisible(!quiz && !s.revealed);
    // Grade buttons show only for a revealed non-quiz card that has not been graded and has no
    // tile chosen.
    m_grades->setVisible(!quiz && s.revealed && !s.graded && !s.chosen);
    // The holder hides once nothing inside shows. For example, a non-quiz card after grading has
    // the result and the Next bar left.
    m_answers->setVisible(quiz || !s.revealed || !m_grades->isHidden());

    m_resultTerm->setText(card.term);
    m_resultListen->setVisible(hasAudio);
    m_resultTrans->setText(card.trans);
    m_resultNote->setText(card.note.value_or(QString()));
    m_resultNote->setVisible(card.note.has_value());
    m_resultExample->setText(card.exT.value_or(QString()));
    m_resultExample->setVisible(card.exT.has_value());
    m_resultExampleTrans->setText(card.exTrans.value_or(QString()));
    // The example translation shows only with its example, so it never stands on its own.
    m_resultExampleTrans->setVisible(card.exT && card.exTrans);
    // Every card has an article: stored with it, written by the service on demand, or (an own
    // card) its own texts.
    m_more->setVisible(true);
}

void CardsPage::placeStatus() {
    // The status widget is removed from both slots before being inserted, so it sits in exactly
    // one. Index 0 places it before the narrow slot's stretch.
    QHBoxLayout* target = m_narrow ? m_narrowSlot : m_wideSlot;
    m_wideSlot->removeWidget(m_status);
    m_narrowSlot->removeWidget(m_status);
    target->insertWidget(0, m_status, 0, Qt::AlignVCenter);
    // The narrow layout leaves the level button only its icon. The text is still kept as its
    // tooltip.
    m_level->setToolButtonStyle(m_narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

// ---- events and actions

void CardsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page's keys answer while the focus is inside it.
    QWidget* focus = QApplication::focusWidget();
    // The page takes the focus when nothing has it, or when the focus is elsewhere in this same
    // window outside the page and outside any overlay. Focus in another window or inside a sheet
    // is left alone.
    if (!focus || (focus != this && !isAncestorOf(focus) && focus->window() == window() && !overlayHasFocus()))
        setFocus(Qt::OtherFocusReason);
}

void CardsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a crossing of kNarrowWidth moves the status group. Other resizes return here.
    const bool narrow = width() < kNarrowWidth;
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    placeStatus();
    renderHeader();
}

void CardsPage::keyPressEvent(QKeyEvent* event) {
    // A key arrives here only when the focused widget let it through. A text field keeps its keys,
    // and Enter on a focused button presses that button, as Space already does.
    QWidget* focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (focus && focus != this && isAncestorOf(focus)) {
        // Text fields keep their keys. The digits and Space stay in the field instead of
        // answering.
        if (takesText(focus)) return QWidget::keyPressEvent(event);
        // Enter on a focused button clicks that button instead of going to Next.
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && enter) {
            button->click();
            return;
        }
    }
    // Any modifier except the keypad one, and any auto-repeat, passes the key on. Holding a digit
    // gives one answer, not several.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || event->isAutoRepeat())
        return QWidget::keyPressEvent(event);
    if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_4) {
        // Keys 1 to 4 become indexes 0 to 3, both for the tiles and for kGrades.
        onDigit(event->key() - Qt::Key_1);
    } else if (event->key() == Qt::Key_Space) {
        onSpace();
    } else if (enter) {
        onEnter();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CardsPage::_pickSet() {
    StudySetSheetActions actions;
    // The sheet's result goes to applyStudySet. None there means dismissed and changes nothing.
    actions.chosen = [this](std::optional<QString> set) {
        detach(m_controller->applyStudySet(std::move(set)), "study set");
    };
    actions.seeList = [this] { detach(m_host.openRoute(QString::fromLatin1(routes::kMyWords)), "route"); };
    // The sheet opens for the page's current course, with the chosen set, or empty text for all
    // sets.
    openStudySetSheet(this, m_controller->l10n(), m_controller->state().course,
                      m_controller->studySet().value_or(QString()), std::move(actions));
}

void CardsPage::onDigit(int index) {
    const CardsController::State& s = m_controller->state();
    // Keys do nothing while unpaired, loading or without a card, matching the hidden controls.
    if (!s.paired || s.loading || !s.card) return;
    if (m_controller->usesQuiz()) {
        // In quiz mode a digit picks a tile only before reveal, and only if an option exists at
        // that index.
        if (!s.revealed && index < s.options.size())
            detach(m_controller->pickOption(s.options.at(index)), "cards answer");
    } else if (s.revealed && !s.graded && !s.chosen) {
        // Without a quiz, a digit grades only where the grade buttons would show.
        detach(m_controller->grade(kGrades[index]), "cards answer");
    }
}

void CardsPage::onSpace() {
    const CardsController::State& s = m_controller->state();
    // In quiz mode Space does nothing, because the answer is given by picking a tile.
    if (s.paired && !s.loading && s.card && !m_controller->usesQuiz()) m_controller->reveal();
}

void CardsPage::onEnter() {
    const CardsController::State& s = m_controller->state();
    // Enter moves on only after the answer is shown, like the Next bar that shows at the same
    // time.
    if (s.paired && !s.loading && s.card && s.revealed) next();
}

void CardsPage::next() {
    // Each load takes a new ticket, so an earlier load still running cannot replace this card.
    detach(m_controller->_load(), "card load");
}

QCoro::Task<> CardsPage::openNewCard() {
    QPointer<CardsPage> self(this);
    // The route reports whether a card was saved. Only then is a new card loaded, since the saved
    // card may be the next one due.
    const bool saved = co_await m_host.openRoute(QString::fromLatin1(routes::kNewCard));
    if (!self || !saved) co_return;
    co_await m_controller->_load();
}

} // namespace lg
