/*
 * Builds the My words screen and redraws it from the controller's state on every changed(). The
 * constructor stacks a title bar, a spinner, an error label, an empty-list message and a scrolling
 * list in one column, and render shows whichever of these fits the state. List rows come from a
 * pool that builds them through makeRow and refills them in place. Because rows are reused, each
 * row's buttons look up their card by position at click time. Editing opens the New card form over
 * the window and reloads the list afterwards. Deleting asks for confirmation on a bottom sheet
 * before calling the controller.
 */
#include "pages/my_words/my_words_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "pages/new_card/new_card_page.h"
#include "pages/page_host.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// Code points of the icons on the row buttons and the title-bar refresh button.
inline constexpr IconGlyph kSpeakerGlyph{0xe050};
inline constexpr IconGlyph kRefreshGlyph{0xe5d5};
inline constexpr IconGlyph kPencilGlyph{0xe3c9};
inline constexpr IconGlyph kDeleteGlyph{0xe872};

// The edit form over the window; the list reloads once a change is saved. A free function with
// its arguments by value: the page may be gone when the form closes.
QCoro::Task<> editInForm(QPointer<QWidget> window, QPointer<MyWordsController> controller, NewCardPage* form) {
    // NewCardPage finishes its route frame with true after a successful save, so only a saved
    // change triggers a reload.
    const bool changed = co_await openRouteFrame(window, form);
    // The controller is held by a QPointer because the page and its controller may be destroyed
    // while the form is open.
    if (changed && controller) co_await controller->_load();
}

} // namespace

// The pool's factory calls makeRow, which needs m_list and m_rows. Both are assigned below, before
// the first render, so no row may be requested before then.
MyWordsPage::MyWordsPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_services(services), m_host(host), m_controller(new MyWordsController(services, this)),
      m_pool([this](int index) { return makeRow(index); }) {
    setObjectName(u"myWordsPage"_s);
    // The page takes focus itself, so the F5 shortcut, which is limited to this widget and its
    // children, also works when no child has focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    m_spinner = new Spinner(32, this);
    m_spinner->setObjectName(u"myWordsSpinner"_s);
    // With stretch 1 and centre alignment, the spinner sits in the middle of the space left below
    // the title bar.
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_error = new ToneLabel({}, 14, Tone::red, QFont::Normal, this);
    m_error->setObjectName(u"myWordsError"_s);
    // The service's message can be selected with the mouse, so the user can copy it.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_error->setContentsMargins(24, 24, 24, 24);
    column->addWidget(m_error, 1);

    m_emptyBox = new QWidget(this);
    auto* empty = new QVBoxLayout(m_emptyBox);
    empty->setContentsMargins(28, 28, 28, 28);
    m_empty = new TextBlock({}, 14, Tone::muted, 150, m_emptyBox);
    m_empty->setObjectName(u"myWordsEmpty"_s);
    empty->addWidget(m_empty);
    empty->addStretch(1);
    column->addWidget(m_emptyBox, 1);

    // The rows layout ends with a stretch, which makeRow inserts in front of.
    const RowList list = rowList(this, u"myWordsList"_s, QMargins(16, 8, 16, 24));
    m_list = list.area;
    m_rows = list.rows;
    column->addWidget(m_list, 1);

    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    // The load is not awaited. A second press starts a newer load, whose ticket makes the earlier
    // one drop its result.
    connect(refresh, &QShortcut::activated, this, [this] { detach(m_controller->_load(), "my words refresh"); });

    connect(m_controller, &MyWordsController::changed, this, &MyWordsPage::render);
    connect(m_controller, &MyWordsController::notice, this, [this](const QString& text) { Snackbar::show(window(), text); });
    // The first render runs before the load starts, so the initial state (loading, no cards) shows
    // the spinner at once.
    render();
    detach(m_controller->initState(), "my words load");
}

QWidget* MyWordsPage::buildTitleBar() {
    // The localiser is passed to the title-bar helper; the title's text itself is set in render.
    const auto [bar, row, title] = makeRouteTitleBar(m_controller->l10n(), u"myWordsTitle"_s, this);
    bar->setObjectName(u"myWordsTitleBar"_s);
    m_title = title;

    m_count = new ToneLabel({}, 13, Tone::muted, QFont::Normal, bar);
    m_count->setObjectName(u"myWordsCount"_s);
    m_count->setWordWrap(false);
    row->addWidget(m_count, 0, Qt::AlignVCenter);

    // The tooltip is left empty here; render sets it in the current language together with the F5
    // hint.
    m_refresh = iconButton(kRefreshGlyph, 20, Tone::muted, QString(), bar);
    m_refresh->setObjectName(u"myWordsRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_controller->_load(), "my words refresh"); });
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    return bar;
}

// The index is fixed when the row is built. The card a row shows changes with each render, so the
// handlers below read the card at this index when clicked.
MyWordsPage::Row MyWordsPage::makeRow(int at) {
    Row row;
    // Rows are children of the scroll area's inner widget, the same widget that holds m_rows.
    row.widget = new QWidget(m_list->widget());
    auto* lines = new QVBoxLayout(row.widget);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    row.divider = new QFrame(row.widget);
    row.divider->setProperty("divider", true);
    row.divider->setFixedHeight(1);
    lines->addWidget(row.divider);
    row.row = new ListRow(ListRow::Frame::hover, row.widget);
    lines->addWidget(row.row);
    row.row->setRowMargins(4, 10, 0, 10);
    row.term = row.row->addLine({}, 15.5, Tone::text, QFont::DemiBold);
    row.term->setObjectName(u"mineTerm"_s);
    row.meaning = row.row->addLine({}, 13.5, Tone::muted);
    row.meaning->setObjectName(u"mineMeaning"_s);
    row.status = row.row->addLine({}, 11.5, Tone::muted);
    row.status->setObjectName(u"mineStatus"_s);
    // The button strip is created without a parent and then handed to the row through setTrailing.
    auto* actions = new QWidget;
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    row.speaker = iconButton(kSpeakerGlyph, 22, Tone::accent, QString(), actions);
    row.speaker->setObjectName(u"mineSpeak"_s);
    row.edit = iconButton(kPencilGlyph, 20, Tone::muted, QString(), actions);
    row.edit->setObjectName(u"mineEdit"_s);
    row.remove = iconButton(kDeleteGlyph, 20, Tone::muted, QString(), actions);
    row.remove->setObjectName(u"mineDelete"_s);
    for (QToolButton* button : {row.speaker, row.edit, row.remove}) buttons->addWidget(button);
    row.row->setTrailing(actions);
    // The row at this place of the list, whichever card it shows at the time.
    connect(row.row, &ListRow::clicked, this, [this, at] {
        const QList<MineCard>& cards = m_controller->state().cards;
        if (at < cards.size()) m_host.showEntrySheet(cards[at].card);
    });
    connect(row.speaker, &QToolButton::clicked, this, [this, at] {
        const QList<MineCard>& cards = m_controller->state().cards;
        if (at < cards.size()) m_controller->speak(cards[at]);
    });
    connect(row.edit, &QToolButton::clicked, this, [this, at] {
        const QList<MineCard>& cards = m_controller->state().cards;
        if (at < cards.size()) editCard(cards[at]);
    });
    connect(row.remove, &QToolButton::clicked, this, [this, at] {
        const QList<MineCard>& cards = m_controller->state().cards;
        if (at < cards.size()) confirmDelete(cards[at]);
    });
    // Before the stretch at the end.
    m_rows->insertWidget(m_rows->count() - 1, row.widget);
    return row;
}

// Every text is set again on each call, including the fixed labels, so a language change picked up
// through changed() updates the whole page.
void MyWordsPage::render() {
    const MyWordsController::State& s = m_controller->state();
    const L10n& l10n = m_controller->l10n();
    m_title->setText(l10n.t(u"My words"_s));
    const bool listed = !s.error && !s.cards.isEmpty();
    // The count is blank while loading or on error; with an empty list it reads 0.
    m_count->setText(!s.loading && !s.error ? QString::number(s.cards.size()) : QString());
    setButtonTip(m_refresh, l10n.t(u"Refresh"_s) + u" (F5)"_s);
    // Only the button is disabled during a load. F5 still calls _load, and the ticket keeps the
    // newest load's result.
    m_refresh->setEnabled(!s.loading);

    // A refresh keeps the list on screen until the new one is in; the spinner is for a first load.
    m_spinner->setVisible(s.loading && !listed && !s.error);
    m_error->setVisible(s.error.has_value() && !s.loading);
    m_error->setText(s.error.value_or(QString()));
    // The empty message appears only after a finished load that returned no cards, never together
    // with the spinner or the error.
    m_emptyBox->setVisible(!s.loading && !s.error && s.cards.isEmpty());
    m_empty->setText(l10n.t(u"Nothing here yet. Add a word from its dictionary article, paste a text into the "
                            u"reader, or use + on the cards screen."_s));
    // The list stays visible during a refresh that already has cards, so the old rows remain until
    // the new ones arrive.
    m_list->setVisible(listed);

    for (int i = 0; i < s.cards.size(); ++i) {
        const MineCard& card = s.cards[i];
        Row& row = m_pool[i];
        // The divider sits above its row, so the first row has none.
        row.divider->setVisible(i > 0);
        // The object name carries the card id, so a particular row can be found by name.
        row.row->setObjectName(u"mineRow_"_s + card.card.id);
        row.row->setAccessibleName(card.card.term);
        row.row->setText(card.card.term);
        row.term->setText(card.card.term);
        const QString meaning = m_controller->meaning(card);
        row.meaning->setText(meaning);
        row.meaning->setVisible(!meaning.isEmpty());
        row.status->setText(m_controller->statusLine(card));
        setButtonTip(row.speaker, l10n.t(u"Listen"_s));
        setButtonTip(row.edit, l10n.t(u"Edit"_s));
        setButtonTip(row.remove, l10n.t(u"Delete"_s));
    }
    // The card count goes to the pool, which shows that many rows.
    m_pool.show(int(s.cards.size()));
}

void MyWordsPage::editCard(const MineCard& card) {
    // The form is filled with the card's texts before it is opened over the window.
    auto* form = new NewCardPage(m_services, m_host);
    form->startEditing(card.card);
    // The window is passed as a QPointer, so the coroutine notices if the window is gone when the
    // form closes.
    detach(editInForm(window(), m_controller, form), "edit my word");
}

void MyWordsPage::confirmDelete(const MineCard& card) {
    const L10n& l10n = m_controller->l10n();
    auto* content = new QWidget;
    content->setObjectName(u"mineDeleteSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);
    auto* question = new ToneLabel(l10n.t(u"Delete this card?"_s), 17, Tone::text, QFont::DemiBold, content);
    column->addWidget(question);
    // The learner's own term: plain text.
    auto* term = new ToneLabel(card.card.term, 15, Tone::text, QFont::Normal, content);
    // Characters such as < or & in the user's term are shown as typed instead of being read as
    // rich text.
    term->setTextFormat(Qt::PlainText);
    column->addWidget(term);
    column->addWidget(new ToneLabel(l10n.t(u"It leaves your list and your study. Its answers stay in your statistics."_s),
                                    13, Tone::muted, QFont::Normal, content));
    // The buttons layout has no parent until addLayout places it in the sheet's column.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n.t(u"Cancel"_s), content);
    cancel->setObjectName(u"mineDeleteCancel"_s);
    auto* remove = new QPushButton(l10n.t(u"Delete"_s), content);
    remove->setObjectName(u"mineDeleteConfirm"_s);
    remove->setProperty("primary", true);
    // Delete is the default button, so Enter confirms.
    remove->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);

    auto* sheet = new BottomSheet(window(), content);
    connect(cancel, &QPushButton::clicked, sheet, &BottomSheet::dismiss);
    // The id is copied because the card reference points into the controller's list, which can
    // change before the button is pressed.
    const QString id = card.card.id;
    // The page, and its controller with it, may be gone before the sheet's button is pressed.
    QPointer<MyWordsController> controller(m_controller);
    // The sheet is the connection context, so the handler is disconnected when the sheet is
    // destroyed.
    connect(remove, &QPushButton::clicked, sheet, [sheet, controller, id] {
        sheet->dismiss();
        if (controller) detach(controller->_delete(id), "delete my word");
    });
    sheet->open();
    // Focus goes to Delete, matching its role as the default button.
    remove->setFocus();
}

} // namespace lg
