/*
 * Shows the phrasebook: a title bar with the number of phrases found, a search field, and either
 * the list of matching phrases or a centred message. Typing goes to the controller's setQuery,
 * whose changed() brings render(), which re-reads the phrases each time and keeps them in m_shown.
 * Pooled rows are bound to an index, so a click or a speaker press acts on whatever phrase m_shown
 * holds at that place.
 */
#include "pages/phrasebook/phrasebook_page.h"

#include "data/l10n.h"
#include "pages/page_host.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/route_frame.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {
inline constexpr IconGlyph kSpeakerGlyph{0xe050};
inline constexpr IconGlyph kSearchGlyph{0xe8b6};
} // namespace

PhrasebookPage::PhrasebookPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_controller(new PhrasebookController(services, this)),
      m_pool([this](int at) { return makeRow(at); }) {
    setObjectName(u"phrasebookPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const auto [bar, row, title] = makeRouteTitleBar(m_controller->l10n(), u"phrasebookTitle"_s, this);
    m_title = title;
    m_count = new ToneLabel({}, 13, Tone::muted, QFont::Normal, bar);
    m_count->setObjectName(u"phrasebookCount"_s);
    m_count->setWordWrap(false);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    column->addWidget(bar);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"phrasebookSearch"_s);
    m_search->setClearButtonEnabled(true);
    // The action only carries the search icon at the field's leading edge; it is not connected to
    // anything.
    auto* searchIcon = new QAction(m_search);
    m_search->addAction(searchIcon, QLineEdit::LeadingPosition);
    followLook(m_search, [this, searchIcon] {
        searchIcon->setIcon(QIcon(iconPixmap(kSearchGlyph, 18, kMuted(), true, devicePixelRatioF())));
    });
    // Every keystroke reaches setQuery, which emits changed() only when the trimmed text differs.
    connect(m_search, &QLineEdit::textChanged, m_controller, &PhrasebookController::setQuery);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 6, 16, 8);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_emptyBox = new QWidget(this);
    auto* empty = new QVBoxLayout(m_emptyBox);
    empty->setContentsMargins(28, 28, 28, 28);
    empty->addStretch(1);
    m_empty = new TextBlock({}, 14, Tone::muted, 150, m_emptyBox);
    m_empty->setObjectName(u"phrasebookEmpty"_s);
    m_empty->setAlignment(Qt::AlignHCenter);
    empty->addWidget(m_empty);
    empty->addStretch(2);
    column->addWidget(m_emptyBox, 1);

    // rowList gives the scroll area and the layout the rows go into.
    const RowList list = rowList(this, u"phrasebookList"_s, QMargins(16, 4, 16, 24));
    m_list = list.area;
    m_rows = list.rows;
    column->addWidget(m_list, 1);

    connect(m_controller, &PhrasebookController::changed, this, &PhrasebookPage::render);
    render();
    // The field takes the focus as soon as the page is built, so typing searches at once.
    m_search->setFocus(Qt::OtherFocusReason);
}

// A row is a divider over a ListRow with term, gloss and a trailing speaker; both the row and the
// speaker act on m_shown[at], checked against the list in force.
PhrasebookPage::Row PhrasebookPage::makeRow(int at) {
    Row row;
    row.widget = new QWidget(m_list->widget());
    auto* lines = new QVBoxLayout(row.widget);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    row.divider = new QFrame(row.widget);
    row.divider->setProperty("divider", true);
    row.divider->setFixedHeight(1);
    lines->addWidget(row.divider);
    row.row = new ListRow(ListRow::Frame::hover, row.widget);
    row.row->setObjectName(u"phrasebookRow"_s);
    row.row->setRowMargins(4, 10, 0, 10);
    lines->addWidget(row.row);
    row.term = row.row->addLine({}, 15.5, Tone::text, QFont::DemiBold);
    row.term->setObjectName(u"phrasebookTerm"_s);
    row.gloss = row.row->addLine({}, 13.5, Tone::muted);
    row.gloss->setObjectName(u"phrasebookGloss"_s);
    row.speaker = iconButton(kSpeakerGlyph, 22, Tone::accent, QString());
    row.speaker->setObjectName(u"phrasebookSpeak"_s);
    row.row->setTrailing(row.speaker);
    // The row at this place of the list, whichever phrase it shows at the time.
    connect(row.row, &ListRow::clicked, this, [this, at] {
        if (at < m_shown.size()) m_host.showEntrySheet(m_shown[at]);
    });
    connect(row.speaker, &QToolButton::clicked, this, [this, at] {
        if (at < m_shown.size()) m_controller->speak(m_shown[at]);
    });
    // Inserted before the layout's last item, so that item stays at the end below every row.
    m_rows->insertWidget(m_rows->count() - 1, row.widget);
    return row;
}

// Recomputes the phrase list on each call and keeps it in m_shown, which the rows' click handlers
// read by index.
void PhrasebookPage::render() {
    const L10n& l10n = m_controller->l10n();
    m_shown = m_controller->_phrases();
    m_title->setText(l10n.t(u"Phrasebook"_s));
    m_count->setText(QString::number(m_shown.size()));
    m_search->setPlaceholderText(l10n.t(u"Search a phrase"_s));

    // Exactly one of the list and the empty box shows.
    m_list->setVisible(!m_shown.isEmpty());
    m_emptyBox->setVisible(m_shown.isEmpty());
    // Set even while the box is hidden, so it is ready whenever the list empties.
    m_empty->setText(m_controller->emptyMessage());
    for (int i = 0; i < m_shown.size(); ++i) {
        const DeckCard& card = m_shown[i];
        Row& row = m_pool[i];
        // The first row has no divider above it.
        row.divider->setVisible(i > 0);
        row.row->setText(card.term);
        row.row->setAccessibleName(card.term);
        row.term->setText(card.term);
        const QString gloss = m_controller->gloss(card);
        row.gloss->setText(gloss);
        row.gloss->setVisible(!gloss.isEmpty());
        setButtonTip(row.speaker, l10n.t(u"Listen"_s));
    }
    // The rows are filled first, then the pool is told how many are in use.
    m_pool.show(int(m_shown.size()));
}

} // namespace lg
