#include "pages/cards/cards_page.h"

#include "core/study/study_sets.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "pages/cards/cards_widgets.h"
#include "pages/cards/study_set_sheet.h"
#include "pages/page_host.h"
#include "services/app_services.h"
#include "ui/flag_rule.h"
#include "ui/level_sheet.h"
#include "ui/page_title.h"
#include "ui/pair_prompt.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/scrim_overlay.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


namespace lg {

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

QColor gradeColour(Grade grade) {
    switch (grade) {
    case Grade::again: return kRed();
    case Grade::hard: return kMuted();
    case Grade::good: return kAccent();
    case Grade::easy: return kAccent2();
    }
    return kText();
}

QWidget* column(QVBoxLayout*& layout, int spacing, QWidget* parent = nullptr) {
    auto* holder = new QWidget(parent);
    layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return holder;
}

QPushButton* primaryButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setProperty("primary", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}


// A focused widget inside a sheet or the drawer: the page's keys are not for the page then.
bool overlayHasFocus() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<ScrimOverlay*>(w)) return true;
    return false;
}

} // namespace

CardsPage::CardsPage(AppServices& services, PageHost& host, QWidget* parent, std::optional<quint32> seed)
    : QWidget(parent), m_services(services), m_host(host),
      m_controller(new CardsController(services, seed, this)) {
    setObjectName(u"cardsPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    const auto key = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    for (int i = 0; i < 4; ++i)
        key(QKeySequence(Qt::Key_1 + i), [this, i] { onDigit(i); });
    key(QKeySequence(Qt::Key_Space), [this] { onSpace(); });
    key(QKeySequence(Qt::Key_Return), [this] { onEnter(); });
    key(QKeySequence(Qt::Key_Enter), [this] { onEnter(); });
    key(QKeySequence(Qt::Key_F5), [this] { detach(m_controller->refresh(), "cards refresh"); });

    connect(m_controller, &CardsController::changed, this, &CardsPage::rebuild);
    connect(&services.notifiers(), &Notifiers::themeChanged, this, &CardsPage::rebuild);
    rebuild();
}

CardsPage::~CardsPage() = default;

void CardsPage::start() {
    detach(m_controller->initState(), "cards start");
}

QString CardsPage::t(const QString& english) const {
    return m_services.l10n().t(english);
}

void CardsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page's keys answer while the focus is inside it.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus) && focus->window() == window() && !overlayHasFocus()))
        setFocus(Qt::OtherFocusReason);
}

void CardsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowWidth;
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    rebuild();
}

void CardsPage::rebuild() {
    const CardsController::State& s = m_controller->state();
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == this || isAncestorOf(focus)) && !overlayHasFocus();

    // Keep the reading position while the same card is redrawn (revealing, grading).
    int scrollTo = 0;
    static const char* kScrollProperty = "cardId";
    if (m_content) {
        if (auto* list = m_content->findChild<QScrollArea*>(u"cardsList"_s))
            if (s.card && list->property(kScrollProperty).toString() == s.card->id)
                scrollTo = list->verticalScrollBar()->value();
        // The old content may hold the button whose click led here: it goes once the click is done.
        m_content->hide();
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }

    if (!s.paired) {
        if (!m_pairPrompt) {
            m_pairPrompt = new PairPrompt(m_services, this);
            m_column->addWidget(m_pairPrompt);
        }
        m_pairPrompt->show();
        if (hadFocus) setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_pairPrompt) m_pairPrompt->hide();

    auto* content = new QWidget(this);
    m_content = content;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (s.loading) {
        auto* spinner = new Spinner(32, content);
        spinner->setObjectName(u"cardsSpinner"_s);
        layout->addStretch(1);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    } else {
        auto* list = new QScrollArea(content);
        list->setObjectName(u"cardsList"_s);
        list->setFrameShape(QFrame::NoFrame);
        list->setWidgetResizable(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setWidget(buildList());
        if (s.card) list->setProperty(kScrollProperty, s.card->id);
        layout->addWidget(list, 1);
        if (s.revealed && s.card) layout->addWidget(_nextBar());
        if (scrollTo > 0) {
            QPointer<QScrollArea> guard(list);
            QTimer::singleShot(0, list, [guard, scrollTo] {
                if (guard) guard->verticalScrollBar()->setValue(scrollTo);
            });
        }
    }
    m_column->addWidget(content);
    // At once, not at the next turn of the event loop, so the new drawing never lags the state.
    content->show();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

QWidget* CardsPage::buildList() {
    const CardsController::State& s = m_controller->state();
    auto* inner = new QWidget;
    inner->setObjectName(u"cardsListContent"_s);
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(16, 8, 16, 16);
    list->setSpacing(0);
    list->addWidget(_header());
    list->addSpacing(14);
    if (s.showLevelOffer) {
        list->addWidget(_levelOffer());
        list->addSpacing(12);
    }
    list->addWidget(_lane());
    list->addSpacing(14);
    if (!s.card) {
        list->addWidget(_allDone());
    } else {
        list->addWidget(_prompt());
        list->addSpacing(14);
        if (QWidget* answers = m_controller->usesQuiz() ? _quiz() : _flip()) {
            list->addWidget(answers);
            list->addSpacing(14);
        }
        if (s.revealed) list->addWidget(_result());
    }
    list->addStretch(1);
    return inner;
}

QWidget* CardsPage::_header() {
    const CardsController::State& s = m_controller->state();
    const Settings& settings = m_services.settings().settings();
    QList<QWidget*> actions;

    auto* level = new QToolButton;
    level->setObjectName(u"cardsLevel"_s);
    level->setToolButtonStyle(m_narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    level->setText(t(u"Level"_s));
    level->setToolTip(t(u"Level"_s));
    level->setFont(uiFont(12.5, QFont::Medium));
    level->setIconSize(QSize(18, 18));
    level->setIcon(QIcon(iconPixmap(glyph::kStairs, 18, kAccent(), true, devicePixelRatioF())));
    level->setCursor(Qt::PointingHandCursor);
    level->setAutoRaise(true);
    level->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent;"
                                        " border-radius: 8px; padding: 4px 6px; }"
                                        "QToolButton:hover, QToolButton:focus { background: %2; }")
                             .arg(cssColour(kText()), cssColour(withAlpha(kMuted(), 0.14))));
    connect(level, &QToolButton::clicked, this, [this] { openLevel(false); });
    actions.append(level);

    QAbstractButton* add = iconButton(glyph::kAdd, 22, kText(), t(u"New card"_s));
    add->setObjectName(u"cardsAdd"_s);
    connect(add, &QAbstractButton::clicked, this, [this] { detach(openNewCard(), "new card"); });
    actions.append(add);

    QAbstractButton* refresh = iconButton(glyph::kRefresh, 20, kMuted(), t(u"Refresh"_s) + u" (F5)"_s);
    refresh->setObjectName(u"cardsRefresh"_s);
    connect(refresh, &QAbstractButton::clicked, this, [this] { detach(m_controller->refresh(), "cards refresh"); });
    actions.append(refresh);

    // On a narrow page the badge, the offline mark and the course chips get a line of their own.
    QList<QWidget*> status;
    if (s.isNew && s.card) {
        auto* badge = new QLabel(t(u"new"_s));
        badge->setObjectName(u"cardsNewBadge"_s);
        badge->setFont(uiFont(11, QFont::DemiBold));
        badge->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 7px; padding: 2px 7px;")
                .arg(cssColour(kAccent2()), cssColour(withAlpha(kAccent2(), 0.15))));
        status.append(badge);
    }
    if (s.offline) {
        auto* cloud = new QLabel;
        cloud->setObjectName(u"cardsOffline"_s);
        cloud->setPixmap(iconPixmap(glyph::kCloudOff, 20, kMuted(), true, devicePixelRatioF()));
        cloud->setFixedSize(22, 22);
        status.append(cloud);
    }
    if (settings.courses.size() > 1) {
        auto* chips = new QWidget;
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        for (const QString& code : settings.courses) {
            auto* chip = new PillChip(code.toUpper(), chips);
            chip->setObjectName(u"courseChip_"_s + code);
            chip->setChecked(code == s.course);
            connect(chip, &PillChip::clicked, this, [this, code] { detach(m_controller->pickCourse(code), "course"); });
            row->addWidget(chip);
        }
        status.append(chips);
    }
    if (!m_narrow) actions.append(status);

    auto* title = new PageTitle(u"Cards"_s, m_services, actions);
    connect(title, &PageTitle::menuRequested, this, &CardsPage::menuRequested);
    if (!m_narrow || status.isEmpty()) return title;

    QVBoxLayout* layout = nullptr;
    QWidget* header = column(layout, 6);
    layout->addWidget(title);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(40, 0, 0, 0); // under the title, past the logo
    line->setSpacing(8);
    for (QWidget* widget : status) line->addWidget(widget, 0, Qt::AlignVCenter);
    line->addStretch(1);
    layout->addLayout(line);
    return header;
}

QWidget* CardsPage::_levelOffer() {
    QVBoxLayout* layout = nullptr;
    QWidget* inner = column(layout, 6);
    layout->addWidget(toneLabel(t(u"Already speak some Portuguese?"_s), 15, kText(), QFont::DemiBold));
    layout->addWidget(toneLabel(
        t(u"Start further in and skip the words you already have. You can change this later in Settings."_s), 13,
        kMuted()));
    layout->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QPushButton* choose = primaryButton(t(u"Choose my level"_s));
    choose->setObjectName(u"levelChoose"_s);
    connect(choose, &QPushButton::clicked, this, [this] { openLevel(true); });
    QPushButton* scratch = textButton(t(u"Start from scratch"_s), kMuted());
    scratch->setObjectName(u"levelScratch"_s);
    connect(scratch, &QPushButton::clicked, m_controller, &CardsController::startFromScratch);
    row->addWidget(choose);
    row->addWidget(scratch);
    row->addStretch(1);
    layout->addLayout(row);
    auto* panel = new Panel(inner, 16);
    panel->setObjectName(u"levelOffer"_s);
    return panel;
}

QWidget* CardsPage::_setChip() {
    const std::optional<QString>& set = m_services.settings().settings().studySet;
    const QString caption = !set ? t(u"All sets"_s) : *set == kMineSet ? t(u"My words"_s) : *set;
    auto* chip = new StripChip(glyph::kLayers, caption, withAlpha(kAccent(), set ? 0.28 : 0.16), glyph::kExpandMore);
    chip->setObjectName(u"setChip"_s);
    connect(chip, &StripChip::clicked, this, &CardsPage::_pickSet);
    return chip;
}

QWidget* CardsPage::_lane() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_setChip());
    struct Lane {
        IconGlyph icon;
        const char* caption;
        const char* route;
    };
    const Lane lanes[] = {{glyph::kNews, "News", routes::kNews},
                          {glyph::kSentences, "Sentences", routes::kSentences},
                          {glyph::kPhrasebook, "Phrasebook", routes::kPhrasebook},
                          {glyph::kReader, "Reader", routes::kReader}};
    for (const Lane& lane : lanes) {
        auto* chip = new StripChip(lane.icon, t(QString::fromLatin1(lane.caption)));
        const QString route = QString::fromLatin1(lane.route);
        chip->setObjectName(u"lane_"_s + route);
        connect(chip, &StripChip::clicked, this, [this, route] { detach(m_host.openRoute(route), "route"); });
        row->addWidget(chip);
    }
    row->addStretch(1);

    auto* scroller = new QScrollArea;
    scroller->setObjectName(u"cardsStrip"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(strip);
    // Room for the chips and, on a narrow window, the thin bar that scrolls them sideways.
    scroller->setFixedHeight(34 + 12);
    scroller->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return scroller;
}

QWidget* CardsPage::_allDone() {
    QVBoxLayout* layout = nullptr;
    QWidget* inner = column(layout, 8);
    layout->addWidget(toneLabel(u"🌿"_s, 34, kText(), QFont::Normal, Qt::AlignHCenter));
    layout->addWidget(toneLabel(t(u"Nothing due right now"_s), 18, kText(), QFont::DemiBold, Qt::AlignHCenter));
    layout->addWidget(toneLabel(
        t(u"Come back later, or browse the dictionary. Resting between reviews is how spacing works."_s), 13,
        kMuted(), QFont::Normal, Qt::AlignHCenter));
    auto* panel = new Panel(inner, 24);
    panel->setObjectName(u"allDone"_s);
    return panel;
}

QWidget* CardsPage::_prompt() {
    const CardsController::State& s = m_controller->state();
    const DeckCard& card = *s.card;
    QVBoxLayout* layout = nullptr;
    QWidget* inner = column(layout, 0);
    layout->addWidget(new FlagRule(34, 3), 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    QLabel* caption = toneLabel(t(kindCaption(s.kind)), 12, kMuted(), QFont::Medium, Qt::AlignHCenter);
    QFont captionFont = caption->font();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    caption->setFont(captionFont);
    caption->setObjectName(u"promptCaption"_s);
    layout->addWidget(caption);
    layout->addSpacing(10);

    const bool hidden = s.kind == ExerciseKind::listen && !s.revealed;
    const QString shown = hidden ? u"🔊"_s : s.kind == ExerciseKind::recall ? card.trans : card.term;
    QLabel* text = toneLabel(shown, hidden ? 40 : 30, kText(), QFont::Bold, Qt::AlignHCenter);
    text->setObjectName(u"promptText"_s);
    layout->addWidget(text);

    if (card.pos && s.kind != ExerciseKind::listen) {
        QStringList parts{*card.pos};
        if (card.gender) parts.append(*card.gender);
        layout->addSpacing(6);
        layout->addWidget(toneLabel(parts.join(u" · "_s), 13, kMuted(), QFont::Normal, Qt::AlignHCenter));
    }
    if (m_controller->audioUrl()) {
        auto* listen = new QPushButton(t(u"Listen"_s));
        listen->setObjectName(u"listenButton"_s);
        listen->setIcon(QIcon(iconPixmap(glyph::kSpeaker, 18, kAccent(), true, devicePixelRatioF())));
        styleOutlined(listen, kAccent());
        connect(listen, &QPushButton::clicked, this, &CardsPage::play);
        layout->addSpacing(14);
        layout->addWidget(listen, 0, Qt::AlignHCenter);
    }
    auto* panel = new Panel(inner, 20);
    panel->setObjectName(u"promptPanel"_s);
    return panel;
}

QWidget* CardsPage::_quiz() {
    const CardsController::State& s = m_controller->state();
    QVBoxLayout* layout = nullptr;
    QWidget* inner = column(layout, 10);
    inner->setObjectName(u"quiz"_s);
    for (int i = 0; i < s.options.size(); ++i) {
        const DeckCard& option = s.options.at(i);
        const OptionState state = optionState(s.kind, option, *s.card, s.revealed, s.chosen);
        auto* tile = new OptionTile(optionText(s.kind, option), state, s.revealed ? QString() : QString::number(i + 1));
        tile->setObjectName(u"option_%1"_s.arg(i));
        tile->setEnabled(!s.revealed);
        connect(tile, &OptionTile::clicked, this,
                [this, option] { detach(m_controller->pickOption(option), "cards answer"); });
        layout->addWidget(tile);
    }
    return inner;
}

QWidget* CardsPage::_flip() {
    const CardsController::State& s = m_controller->state();
    if (!s.revealed) {
        QPushButton* show = primaryButton(t(u"Show answer"_s));
        show->setObjectName(u"showAnswer"_s);
        show->setMinimumHeight(52);
        addKeyHint(show, t(u"Space"_s), kBg());
        connect(show, &QPushButton::clicked, m_controller, &CardsController::reveal);
        return show;
    }
    if (s.chosen || s.graded) return nullptr;
    auto* row = new QWidget;
    row->setObjectName(u"grades"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    int number = 1;
    for (const Grade grade : kGrades) {
        auto* button = new QPushButton(gradeLabel(grade));
        button->setObjectName(u"grade_"_s + gradeLabel(grade).toLower());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        styleOutlined(button, gradeColour(grade), 30);
        addKeyHint(button, QString::number(number++), gradeColour(grade));
        connect(button, &QPushButton::clicked, this, [this, grade] { detach(m_controller->grade(grade), "cards answer"); });
        layout->addWidget(button, 1);
    }
    return row;
}

QWidget* CardsPage::_result() {
    const DeckCard& card = *m_controller->state().card;
    QVBoxLayout* layout = nullptr;
    QWidget* inner = column(layout, 6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel* term = toneLabel(card.term, 20, kText(), QFont::Bold);
    term->setObjectName(u"resultTerm"_s);
    top->addWidget(term, 1);
    if (m_controller->audioUrl()) {
        QAbstractButton* speaker = iconButton(glyph::kSpeaker, 20, kAccent(), t(u"Listen"_s));
        speaker->setObjectName(u"resultListen"_s);
        connect(speaker, &QAbstractButton::clicked, this, &CardsPage::play);
        top->addWidget(speaker, 0, Qt::AlignVCenter);
    }
    layout->addLayout(top);
    QLabel* trans = toneLabel(card.trans, 16, kAccent(), QFont::Medium);
    trans->setObjectName(u"resultTrans"_s);
    layout->addWidget(trans);
    if (card.note) layout->addWidget(toneLabel(*card.note, 13, kMuted()));
    if (card.exT) {
        QLabel* example = toneLabel(*card.exT, 13, kMuted());
        QFont italic = example->font();
        italic.setItalic(true);
        example->setFont(italic);
        layout->addSpacing(4);
        layout->addWidget(example);
        if (card.exTrans) layout->addWidget(toneLabel(*card.exTrans, 13, kMuted()));
    }
    auto* panel = new Panel(inner, 16, kPanel2());
    panel->setObjectName(u"resultPanel"_s);
    return panel;
}

QWidget* CardsPage::_nextBar() {
    const DeckCard& card = *m_controller->state().card;
    auto* bar = new QWidget;
    bar->setObjectName(u"nextBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 12);
    row->setSpacing(10);
    if (card.entry) {
        auto* more = new QPushButton(t(u"More"_s));
        more->setObjectName(u"moreButton"_s);
        more->setCursor(Qt::PointingHandCursor);
        more->setIcon(QIcon(iconPixmap(glyph::kBook, 18, kText(), true, devicePixelRatioF())));
        more->setMinimumHeight(44);
        const DeckCard shown = card;
        connect(more, &QPushButton::clicked, this, [this, shown] { m_host.showEntrySheet(shown); });
        row->addWidget(more, 1);
    }
    QPushButton* next = primaryButton(t(u"Next"_s));
    next->setObjectName(u"nextButton"_s);
    next->setMinimumHeight(44);
    addKeyHint(next, u"↵"_s, kBg());
    connect(next, &QPushButton::clicked, this, &CardsPage::next);
    row->addWidget(next, 2);
    return bar;
}

void CardsPage::_pickSet() {
    StudySetSheetActions actions;
    actions.chosen = [this](std::optional<QString> set) {
        detach(m_controller->applyStudySet(std::move(set)), "study set");
    };
    actions.seeList = [this] { detach(m_host.openRoute(QString::fromLatin1(routes::kMyWords)), "route"); };
    openStudySetSheet(this, m_services.l10n(), m_controller->state().course,
                      m_services.settings().settings().studySet.value_or(QString()), std::move(actions));
}

void CardsPage::onDigit(int index) {
    if (overlayHasFocus()) return;
    const CardsController::State& s = m_controller->state();
    if (!s.paired || s.loading || !s.card) return;
    if (m_controller->usesQuiz()) {
        if (!s.revealed && index < s.options.size())
            detach(m_controller->pickOption(s.options.at(index)), "cards answer");
    } else if (s.revealed && !s.graded && !s.chosen) {
        detach(m_controller->grade(kGrades[index]), "cards answer");
    }
}

void CardsPage::onSpace() {
    if (overlayHasFocus()) return;
    const CardsController::State& s = m_controller->state();
    if (s.paired && !s.loading && s.card && !m_controller->usesQuiz()) m_controller->reveal();
}

void CardsPage::onEnter() {
    if (overlayHasFocus()) return;
    const CardsController::State& s = m_controller->state();
    if (s.paired && !s.loading && s.card && s.revealed) next();
}

void CardsPage::next() {
    detach(m_controller->_load(), "card load");
}

void CardsPage::play() {
    if (const std::optional<QString> url = m_controller->audioUrl()) detach(m_services.audio().playAudio(*url), "play");
}

void CardsPage::openLevel(bool fromOffer) {
    QPointer<QWidget> page(this);
    AppServices& services = m_services;
    // The chooser is handed the page so it can tell when the page is gone.
    detach(m_controller->pickLevel([page, &services] { return pickStartLevel(page.data(), services); }, fromOffer),
           "level");
}

QCoro::Task<> CardsPage::openNewCard() {
    QPointer<CardsPage> self(this);
    const bool saved = co_await m_host.openRoute(QString::fromLatin1(routes::kNewCard));
    if (!self || !saved) co_return;
    co_await m_controller->_load();
}

} // namespace lg
