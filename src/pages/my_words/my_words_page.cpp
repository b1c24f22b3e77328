#include "pages/my_words/my_words_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "pages/page_host.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/route_frame.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

inline constexpr IconGlyph kSpeakerGlyph{0xe050};
inline constexpr IconGlyph kRefreshGlyph{0xe5d5};

} // namespace

MyWordsPage::MyWordsPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_controller(new MyWordsController(services, this)),
      m_pool([this](int index) { return makeRow(index); }) {
    setObjectName(u"myWordsPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    m_spinner = new Spinner(32, this);
    m_spinner->setObjectName(u"myWordsSpinner"_s);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_error = new ToneLabel({}, 14, Tone::red, QFont::Normal, this);
    m_error->setObjectName(u"myWordsError"_s);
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

    const RowList list = rowList(this, u"myWordsList"_s, QMargins(16, 8, 16, 24));
    m_list = list.area;
    m_rows = list.rows;
    column->addWidget(m_list, 1);

    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { detach(m_controller->_load(), "my words refresh"); });

    connect(m_controller, &MyWordsController::changed, this, &MyWordsPage::render);
    render();
    detach(m_controller->initState(), "my words load");
}

QWidget* MyWordsPage::buildTitleBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(u"myWordsTitleBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 4);
    row->setSpacing(6);
    row->addWidget(makeBackButton(m_controller->l10n(), bar), 0, Qt::AlignVCenter);

    m_title = new ElidedLabel(bar);
    m_title->setObjectName(u"myWordsTitle"_s);
    followLook(m_title, [this] { m_title->setTextFont(uiFont(20, QFont::Bold)); });
    row->addWidget(m_title, 1, Qt::AlignVCenter);

    m_count = new ToneLabel({}, 13, Tone::muted, QFont::Normal, bar);
    m_count->setObjectName(u"myWordsCount"_s);
    m_count->setWordWrap(false);
    row->addWidget(m_count, 0, Qt::AlignVCenter);

    m_refresh = iconButton(kRefreshGlyph, 20, Tone::muted, QString(), bar);
    m_refresh->setObjectName(u"myWordsRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_controller->_load(), "my words refresh"); });
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    return bar;
}

MyWordsPage::Row MyWordsPage::makeRow(int at) {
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
    lines->addWidget(row.row);
    row.row->setRowMargins(4, 10, 0, 10);
    row.term = row.row->addLine({}, 15.5, Tone::text, QFont::DemiBold);
    row.term->setObjectName(u"mineTerm"_s);
    row.meaning = row.row->addLine({}, 13.5, Tone::muted);
    row.meaning->setObjectName(u"mineMeaning"_s);
    row.status = row.row->addLine({}, 11.5, Tone::muted);
    row.status->setObjectName(u"mineStatus"_s);
    row.speaker = iconButton(kSpeakerGlyph, 22, Tone::accent, QString());
    row.speaker->setObjectName(u"mineSpeak"_s);
    row.row->setTrailing(row.speaker);
    // The row at this place of the list, whichever card it shows at the time.
    connect(row.row, &ListRow::clicked, this, [this, at] {
        const QList<MineCard>& cards = m_controller->state().cards;
        if (at < cards.size()) m_host.showEntrySheet(cards[at].card);
    });
    connect(row.speaker, &QToolButton::clicked, this, [this, at] {
        const QList<MineCard>& cards = m_controller->state().cards;
        if (at < cards.size()) m_controller->speak(cards[at]);
    });
    // Before the stretch at the end.
    m_rows->insertWidget(m_rows->count() - 1, row.widget);
    return row;
}

void MyWordsPage::render() {
    const MyWordsController::State& s = m_controller->state();
    const L10n& l10n = m_controller->l10n();
    m_title->setText(l10n.t(u"My words"_s));
    const bool listed = !s.error && !s.cards.isEmpty();
    m_count->setText(!s.loading && !s.error ? QString::number(s.cards.size()) : QString());
    setButtonTip(m_refresh, l10n.t(u"Refresh"_s) + u" (F5)"_s);
    m_refresh->setEnabled(!s.loading);

    // A refresh keeps the list on screen until the new one is in; the spinner is for a first load.
    m_spinner->setVisible(s.loading && !listed && !s.error);
    m_error->setVisible(s.error.has_value() && !s.loading);
    m_error->setText(s.error.value_or(QString()));
    m_emptyBox->setVisible(!s.loading && !s.error && s.cards.isEmpty());
    m_empty->setText(l10n.t(u"Nothing here yet. Add a word from its dictionary article, paste a text into the "
                            u"reader, or use + on the cards screen."_s));
    m_list->setVisible(listed);

    for (int i = 0; i < s.cards.size(); ++i) {
        const MineCard& card = s.cards[i];
        Row& row = m_pool[i];
        row.divider->setVisible(i > 0);
        row.row->setObjectName(u"mineRow_"_s + card.card.id);
        row.row->setAccessibleName(card.card.term);
        row.row->setText(card.card.term);
        row.term->setText(card.card.term);
        const QString meaning = m_controller->meaning(card);
        row.meaning->setText(meaning);
        row.meaning->setVisible(!meaning.isEmpty());
        row.status->setText(m_controller->statusLine(card));
        setButtonTip(row.speaker, l10n.t(u"Listen"_s));
    }
    m_pool.show(int(s.cards.size()));
}

} // namespace lg
