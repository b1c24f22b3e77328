/*
 * Builds the news page once and redraws it from the controller's state. The constructor assembles
 * a title bar with a refresh button, then a scrolling column of level chips, a spinner, an error
 * label and the bulletin. It connects changed() to render() and notice() to showNotice(), then
 * starts the first load. render() is the one place that sets texts, visibility and enabled states,
 * so every control follows NewsController::State after each change. The word and source lists take
 * their rows from pools filled by makeWordRow and makeSourceRow, and each row is bound to its
 * index in the list rather than to one word or source.
 */
#include "pages/news/news_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "pages/page_host.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

inline constexpr IconGlyph kSpeakerGlyph{0xe050};
inline constexpr IconGlyph kRefreshGlyph{0xe5d5};
// How long each short message stays; the next one waits for it.
constexpr int kNoticeMs = 3000;

} // namespace

// Each pool is given a factory that builds the row for a given index.
NewsPage::NewsPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_controller(new NewsController(services, this)),
      m_words([this](int at) { return makeWordRow(at); }), m_sources([this](int at) { return makeSourceRow(at); }) {
    Q_UNUSED(host);
    setObjectName(u"newsPage"_s);
    // StrongFocus lets the page itself hold the focus, which render() uses when it moves the focus
    // off a part it is about to hide or disable.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    // One scrolling column: the levels, then whichever of spinner, error or bulletin applies.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"newsScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable inner widget follows the viewport's width, and with the horizontal bar off, long
    // bulletin text wraps instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(16, 6, 16, 24);
    body->setSpacing(14);
    body->addWidget(buildLevelRow());

    // The spinner's room above it goes with it.
    auto* spinnerBox = new QWidget(inner);
    auto* spinnerColumn = columnOf(spinnerBox, 0);
    spinnerColumn->setContentsMargins(0, 24, 0, 0);
    m_spinner = new Spinner(32, spinnerBox);
    m_spinner->setObjectName(u"newsSpinner"_s);
    spinnerColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    body->addWidget(spinnerBox);

    m_error = new ToneLabel({}, 14, Tone::red, QFont::Normal, inner);
    m_error->setObjectName(u"newsError"_s);
    // Selectable so the message can be copied as it stands.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_error);

    body->addWidget(buildBulletin());
    body->addStretch(1);
    m_scroll->setWidget(inner);
    column->addWidget(m_scroll, 1);

    // F5 is no widget's key; Back (Escape, Alt+Left) is the frame's, as on every page over the shell.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With this context F5 fires only while the focus is on this page or a widget inside it.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    // Each press starts a fresh load; an earlier fetch still on its way is outrun by the ticket
    // check in _load.
    connect(refresh, &QShortcut::activated, this, [this] { detach(m_controller->_load(), "news refresh"); });

    connect(m_controller, &NewsController::changed, this, &NewsPage::render);
    connect(m_controller, &NewsController::notice, this, &NewsPage::showNotice);
    // Rendering before the first load fills in the title, the tooltip and the chips; the state
    // starts with loading set, so only the spinner shows until the fetch ends.
    render();
    detach(m_controller->_load(), "news load");
}

QWidget* NewsPage::buildTitleBar() {
    // The title's text is set in render(), so it follows a change of language through changed().
    const auto [bar, row, title] = makeRouteTitleBar(m_controller->l10n(), u"newsTitle"_s, this);
    m_title = title;
    m_refresh = iconButton(kRefreshGlyph, 22, Tone::muted, QString(), bar);
    m_refresh->setObjectName(u"newsRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_controller->_load(), "news refresh"); });
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* NewsPage::buildLevelRow() {
    auto* holder = new QWidget;
    auto* row = rowOf(holder, 8);
    for (const QString& level : NewsController::levels()) {
        // The chip shows the level upper-cased and is named after it in lower case: "b1" gives
        // "B1" and "newsLevel_b1".
        auto* chip = new PillChip(level.toUpper(), holder);
        chip->setObjectName(u"newsLevel_"_s + level);
        // The chips show the state; a click only asks for a level (the current one does nothing).
        connect(chip, &PillChip::clicked, this, [this, level] {
            detach(m_controller->pickLevel(level), "news level");
            // render() runs even when pickLevel returns at once for the current level, so each
            // chip's checked mark is set back to the state's level.
            render();
        });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_levelChips.append(chip);
    }
    row->addStretch(1);
    m_day = new ToneLabel({}, 12, Tone::muted, QFont::Normal, holder);
    m_day->setObjectName(u"newsDay"_s);
    m_day->setWordWrap(false);
    row->addWidget(m_day, 0, Qt::AlignVCenter);
    return holder;
}

QWidget* NewsPage::buildBulletin() {
    m_bulletinBox = new QWidget;
    auto* column = columnOf(m_bulletinBox, 10);

    // The service's text: plain, whatever it holds.
    m_text = new TextBlock({}, 17, Tone::text, 160);
    m_text->setObjectName(u"newsText"_s);
    column->addWidget(new Panel(m_text, 18));

    auto* listenRow = new QHBoxLayout;
    listenRow->setContentsMargins(0, 0, 0, 0);
    m_listen = textButton({}, Tone::accent, m_bulletinBox);
    m_listen->setObjectName(u"newsListen"_s);
    followLook(m_listen, [this] {
        m_listen->setIcon(QIcon(iconPixmap(kSpeakerGlyph, 20, kAccent(), true, devicePixelRatioF())));
    });
    // Connected straight to the controller, which ignores a bulletin whose text is blank.
    connect(m_listen, &QPushButton::clicked, m_controller, &NewsController::listen);
    listenRow->addWidget(m_listen);
    listenRow->addStretch(1);
    column->addLayout(listenRow);

    m_wordsBox = new QWidget(m_bulletinBox);
    auto* words = columnOf(m_wordsBox, 8);
    words->addSpacing(6);
    m_wordsCaption = new ToneLabel({}, 12, Tone::muted, QFont::DemiBold, m_wordsBox);
    m_wordsCaption->setObjectName(u"newsWordsCaption"_s);
    m_wordsCaption->setLetterSpacing(0.8);
    words->addWidget(m_wordsCaption);
    auto* list = new QWidget;
    // The list widget's layout; makeWordRow parents each new row to this widget and appends it
    // here.
    m_wordRows = columnOf(list, 0);
    words->addWidget(new Panel(list, 0));
    words->addSpacing(4);
    m_learn = primaryButton({}, m_wordsBox);
    m_learn->setObjectName(u"newsLearn"_s);
    m_learn->setMinimumHeight(44);
    // A press while an adding is in progress finds _keepWords returning at once, and render()
    // disables the button meanwhile.
    connect(m_learn, &QPushButton::clicked, this, [this] { detach(m_controller->_keepWords(), "keep words"); });
    words->addWidget(m_learn);
    column->addWidget(m_wordsBox);

    m_sourcesBox = new QWidget(m_bulletinBox);
    auto* sources = columnOf(m_sourcesBox, 2);
    sources->addSpacing(8);
    m_attribution = new ToneLabel({}, 12, Tone::muted, QFont::Normal, m_sourcesBox);
    m_attribution->setObjectName(u"newsAttribution"_s);
    sources->addWidget(m_attribution);
    // The layout's parent widget is what goes into the sources box; makeSourceRow parents its rows
    // to that widget.
    m_sourceRows = columnOf(new QWidget(m_sourcesBox), 0);
    sources->addWidget(m_sourceRows->parentWidget());
    column->addWidget(m_sourcesBox);
    return m_bulletinBox;
}

// A row is a divider over one line of word, gloss and speaker; render() hides the divider of the
// first row, and the speaker asks for the word at index at, which speakWord checks against the
// current bulletin.
NewsPage::WordRow NewsPage::makeWordRow(int at) {
    WordRow row;
    row.widget = new QWidget(m_wordRows->parentWidget());
    auto* lines = columnOf(row.widget, 0);
    row.divider = new QFrame(row.widget);
    row.divider->setProperty("divider", true);
    row.divider->setFixedHeight(1);
    lines->addWidget(row.divider);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(14, 8, 8, 8);
    line->setSpacing(0);
    row.pt = new ToneLabel({}, 15, Tone::text, QFont::DemiBold, row.widget);
    row.pt->setObjectName(u"newsWord"_s);
    row.pt->setWordWrap(false);
    line->addWidget(row.pt, 0, Qt::AlignVCenter);
    line->addSpacing(10);
    row.gloss = new ToneLabel({}, 14, Tone::muted, QFont::Normal, row.widget);
    row.gloss->setObjectName(u"newsGloss"_s);
    line->addWidget(row.gloss, 1, Qt::AlignVCenter);
    row.speaker = iconButton(kSpeakerGlyph, 20, Tone::accent, QString(), row.widget);
    row.speaker->setObjectName(u"newsWordSpeak"_s);
    // The word at this place of the list, whichever bulletin is shown.
    connect(row.speaker, &QToolButton::clicked, this, [this, at] { m_controller->speakWord(at); });
    line->addWidget(row.speaker, 0, Qt::AlignVCenter);
    lines->addLayout(line);
    m_wordRows->addWidget(row.widget);
    return row;
}

NewsPage::SourceRow NewsPage::makeSourceRow(int at) {
    SourceRow row;
    // The ListRow is the row's widget itself, with a frame that shows on hover.
    row.row = new ListRow(ListRow::Frame::hover, m_sourceRows->parentWidget());
    row.row->setObjectName(u"newsSource"_s);
    row.row->setRowMargins(0, 4, 6, 4);
    row.title = row.row->addLine({}, 13, Tone::muted);
    row.widget = row.row;
    // The index is into shownSources(); openSource checks it and does nothing for a source without
    // a usable address.
    connect(row.row, &ListRow::clicked, this, [this, at] { m_controller->openSource(at); });
    m_sourceRows->addWidget(row.widget);
    return row;
}

// Sets every control from the state and the language in force, so a language change or any state
// change needs only this one call.
void NewsPage::render() {
    const NewsController::State& s = m_controller->state();
    const L10n& l10n = m_controller->l10n();
    m_title->setText(l10n.t(u"Island news"_s));
    setButtonTip(m_refresh, l10n.t(u"Refresh"_s) + u" (F5)"_s);

    // Chip i stands for levels()[i], since buildLevelRow made the chips in that order.
    for (int i = 0; i < m_levelChips.size(); ++i)
        m_levelChips[i]->setChecked(NewsController::levels()[i] == s.level);

    // The bulletin shows only when loading is over, no error is set and a bulletin is held; an
    // error hides a bulletin that is still kept.
    const bool showing = !s.loading && !s.error && s.bulletin;
    m_day->setText(showing ? s.bulletin->day : QString());
    // The spinner's parent is the box carrying its top margin, so hiding the box takes the margin
    // with it.
    m_spinner->parentWidget()->setVisible(s.loading);
    // While loading, the spinner alone shows; the error appears only once the fetch is over.
    m_error->setVisible(!s.loading && s.error);
    m_error->setText(s.error.value_or(QString()));

    // Hiding a part that holds the focus would send it on to the next control in line.
    QWidget* focus = QApplication::focusWidget();
    // Checked before the box is hidden, since afterwards the focused widget would already have
    // been moved.
    const bool focusInBulletin = focus && m_bulletinBox->isAncestorOf(focus);
    m_bulletinBox->setVisible(showing);
    if (focusInBulletin && !showing) setFocus(Qt::OtherFocusReason);
    // With no bulletin there is nothing to fill; the box is hidden already. An error with a kept
    // bulletin still refreshes the hidden widgets below.
    if (!s.bulletin) return;
    const Bulletin& b = *s.bulletin;

    // Another bulletin is read from its start; a redraw of the same one keeps the place.
    if (m_text->text() != b.text) m_scroll->verticalScrollBar()->setValue(0);
    m_text->setText(b.text);
    m_listen->setText(l10n.t(u"Listen"_s));

    m_wordsBox->setVisible(!b.words.isEmpty());
    m_wordsCaption->setText(l10n.t(u"Words worth keeping"_s).toUpper());
    for (int i = 0; i < b.words.size(); ++i) {
        WordRow& row = m_words[i];
        row.divider->setVisible(i > 0);
        row.pt->setText(b.words[i].pt);
        row.gloss->setText(b.words[i].gloss);
        row.gloss->setVisible(!b.words[i].gloss.isEmpty());
        setButtonTip(row.speaker, l10n.t(u"Listen"_s) + u": "_s + b.words[i].pt);
    }
    // The rows are filled first, then the pool is told how many are in use.
    m_words.show(int(b.words.size()));
    // The focus is taken off the button before it is disabled, for the same reason as the bulletin
    // box above.
    if (s.adding && m_learn->hasFocus()) setFocus(Qt::OtherFocusReason);
    m_learn->setEnabled(!s.adding);
    // With seven words the button reads "Learn these words · 7".
    m_learn->setText(s.adding ? l10n.t(u"Adding…"_s)
                              : l10n.t(u"Learn these words"_s) + u" · "_s + QString::number(b.words.size()));

    const QList<Bulletin::Source> sources = m_controller->shownSources();
    m_sourcesBox->setVisible(!sources.isEmpty());
    const QStringList feeds = m_controller->feedTitles();
    // With feeds "A" and "B" this reads "Written from the headlines of A, B"; with no feed titles
    // it ends in a colon over the list of headlines.
    m_attribution->setText(feeds.isEmpty() ? l10n.t(u"Written from the headlines of"_s) + u":"_s
                                           : l10n.t(u"Written from the headlines of"_s) + u" "_s + feeds.join(u", "_s));
    for (int i = 0; i < sources.size(); ++i) {
        SourceRow& row = m_sources[i];
        const bool linked = m_controller->sourceUrl(sources[i]).has_value();
        row.title->setText(u"· "_s + sources[i].title);
        // The visible line has a leading dot, while the row's text and accessible name carry the
        // bare title.
        row.row->setText(sources[i].title);
        row.row->setAccessibleName(sources[i].title);
        // A source without a usable address is named, not offered as a link.
        row.row->setEnabled(linked);
        row.row->setCursor(linked ? Qt::PointingHandCursor : Qt::ArrowCursor);
        row.row->setToolTip(linked ? m_controller->sourceUrl(sources[i])->toString() : QString());
    }
    m_sources.show(int(sources.size()));
}

void NewsPage::keyPressEvent(QKeyEvent* event) {
    // Enter on a focused headline opens it, as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* row = qobject_cast<ListRow*>(QApplication::focusWidget());
    // Only a ListRow inside the sources box is clicked; any other key, or Enter elsewhere, goes on
    // to QWidget.
    if (enter && row && m_sourcesBox->isAncestorOf(row)) {
        row->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Queued; the queue is started only when no notice is on screen, otherwise the timer of the one
// showing picks this one up.
void NewsPage::showNotice(const QString& text) {
    m_notices.append(text);
    if (!m_noticeShowing) showNextNotice();
}

// Shows the oldest queued notice for kNoticeMs and schedules itself again; with the queue empty it
// clears the flag, so the next showNotice starts at once. A failure notice followed by a count
// notice shows the count three seconds later.
void NewsPage::showNextNotice() {
    if (m_notices.isEmpty()) {
        m_noticeShowing = false;
        return;
    }
    m_noticeShowing = true;
    // Over the whole frame when the page is a route, so the message sits at the window's foot.
    QWidget* host = RouteFrame::of(this) ? static_cast<QWidget*>(RouteFrame::of(this)) : this;
    Snackbar::show(host, m_notices.takeFirst(), kNoticeMs);
    // With the page as the timer's context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(kNoticeMs, this, &NewsPage::showNextNotice);
}

} // namespace lg
