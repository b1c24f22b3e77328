/*
 * Draws the Dictionary controller's state and sends the user's actions back to it. The top area
 * holds the meaning-language chip, the search field, the unit and tag chip strips and the recently
 * opened tiles. Under it a stack shows either the deck list or the empty area: no deck, nothing
 * matches, or suggestions. DeckModel turns the controller's listed() indexes into rows,
 * CardRowDelegate measures and paints each row through layoutRow, and DeckListView turns clicks
 * and Enter into open or speak requests. Each changed() from the controller runs render(), which
 * writes the whole state into the widgets; coroutine actions are handed to detach.
 */
#include "pages/dictionary/dictionary_page.h"

#include "core/study/study_sets.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "pages/page_host.h"
#include "services/app_services.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/list_row.h"
#include "ui/look.h"
#include "ui/page_title.h"
#include "ui/palette.h"
#include "ui/pill_chip.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"
#include "ui/word_row.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
inline constexpr IconGlyph kSearch{0xe8b6};
inline constexpr IconGlyph kBook{0xe865};
inline constexpr IconGlyph kSpeaker{0xe050};
inline constexpr IconGlyph kArrowDown{0xe5c5};
inline constexpr IconGlyph kTranslate{0xe8e2};
} // namespace glyph

constexpr int kPageMargin = 16;
constexpr int kRowGap = 8;
constexpr int kRowPadding = 12;
constexpr int kSpeakerSide = 36;
constexpr int kTileWidth = 170;

// A row of chips that scrolls sideways when it is wider than the page.
QScrollArea* sidewaysStrip(QWidget** inner, QHBoxLayout** row) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is fixed here and set exactly by fitStripHeight after each change of the chips,
    // so the strip never grows into a vertical scroll.
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    *inner = new QWidget;
    *row = rowOf(*inner, 8);
    (*row)->addStretch(1);
    // The row ends in a stretch, so makeUnitChip, makeTagChip and makeTile insert before its last
    // item (count() - 1) and the chips stay packed to the left.
    area->setWidget(*inner);
    return area;
}

// Room for the chips and, under them, the scroll bar a long row shows, so the bar never covers them.
void fitStripHeight(QScrollArea* area, QWidget* inner) {
    // Chips with a hint of 32 and a bar with a hint of 12 give an area 46 high, 2 pixels of it
    // slack.
    area->setFixedHeight(inner->sizeHint().height() + area->horizontalScrollBar()->sizeHint().height() + 2);
}

// The texts of a card row, in the order they are drawn.
struct CardTexts {
    QString term;
    QString gloss;
    QString labels;
    QString example;
    // Set only when the card has an entry, so layoutRow draws the accent line only for such cards.
    QString article;
    bool book = false;
    bool speaker = false;
};

// sizeHint and paint both build the texts here, so the height measured and the rows drawn come
// from the same strings.
CardTexts textsOf(const DictionaryController& controller, const DeckCard& card) {
    CardTexts texts;
    texts.term = card.term;
    texts.gloss = controller.cardGloss(card);
    texts.labels = controller.cardLabels(card);
    texts.example = card.exT.value_or(QString());
    texts.book = card.entry.has_value();
    if (texts.book) texts.article = controller.l10n().t(u"Meanings, examples and collocations →"_s);
    texts.speaker = controller.hasRecording(card);
    return texts;
}

struct RowFonts {
    // layoutRow makes one set per call, so the measuring pass and the painting pass use the same
    // fonts.
    QFont term = uiFont(16, QFont::DemiBold);
    QFont gloss = uiFont(14);
    QFont labels = uiFont(12);
    QFont example = [] {
        QFont f = uiFont(13);
        f.setItalic(true);
        return f;
    }();
    QFont article = uiFont(12, QFont::DemiBold);
};

// Lays out (and with a painter, draws) one card row; the height it takes.
int layoutRow(const CardTexts& texts, const QRect& rect, QPainter* painter) {
    const RowFonts fonts;
    // A 360-wide row with a speaker: 360 - 2 * 12 - (36 + 4) = 296 for the text; without one, 336.
    const int textWidth = rect.width() - 2 * kRowPadding - (texts.speaker ? kSpeakerSide + 4 : 0);
    // Ten pixels above the first line; the same ten are added below it in the return value.
    int y = rect.top() + 10;
    // y moves one line spacing per line whether or not a painter is given, so the measuring pass
    // with a null painter returns the height the painted row takes.
    const auto lines = [&](const QStringList& list, const QFont& font, const QColor& colour) {
        const int step = QFontMetrics(font).lineSpacing();
        for (const QString& line : list) {
            if (painter) {
                painter->setFont(font);
                painter->setPen(colour);
                painter->drawText(QRect(rect.left() + kRowPadding, y, textWidth, step),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            }
            y += step;
        }
    };
    // The term on one line; the book after it.
    {
        const QFontMetrics metrics(fonts.term);
        // 16 for the book icon and 6 for the gap drawn before it at the end of the term.
        const int bookRoom = texts.book ? 22 : 0;
        // std::max keeps the elide width from going negative when the row is narrower than its
        // padding and the book.
        const QString term = metrics.elidedText(texts.term, Qt::ElideRight, std::max(0, textWidth - bookRoom));
        const int step = metrics.lineSpacing();
        if (painter) {
            painter->setFont(fonts.term);
            painter->setPen(kText());
            const QRect box(rect.left() + kRowPadding, y, textWidth, step);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, term);
            if (texts.book) {
                // The icon sits just after the elided term, not at the right edge, and is centred
                // on the term's line.
                const int x = box.left() + metrics.horizontalAdvance(term) + 6;
                paintIcon(*painter, QRectF(x, y + (step - 16) / 2.0, 16, 16), glyph::kBook, 16, kMuted());
            }
        }
        y += step;
    }
    // The last argument caps the lines: three for the gloss, one for the labels, two for the
    // example and one for the article line.
    lines(clampedLines(texts.gloss, fonts.gloss, textWidth, 3), fonts.gloss, kMuted());
    if (!texts.labels.isEmpty()) lines(clampedLines(texts.labels, fonts.labels, textWidth, 1), fonts.labels, kMuted());
    if (!texts.example.isEmpty()) {
        // Two pixels more before the example and before the article line, only when they are
        // drawn.
        y += 2;
        lines(clampedLines(texts.example, fonts.example, textWidth, 2), fonts.example, kText());
    }
    if (!texts.article.isEmpty()) {
        y += 2;
        lines(clampedLines(texts.article, fonts.article, textWidth, 1), fonts.article, kAccent());
    }
    // The height from the row's top, bottom margin included; a term line of 22 and two gloss lines
    // of 19 give 10 + 22 + 38 + 10 = 80, and sizeHint adds kRowGap for 88.
    return y + 10 - rect.top();
}

} // namespace

// ---- the model

DeckModel::DeckModel(const DictionaryController& controller, QObject* parent)
    : QAbstractListModel(parent), m_controller(controller) {}

int DeckModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Maps a view row to the deck through m_rows; null when the row is out of range or its index is
// past the deck, as when the deck changed and refresh has not run yet.
const DeckCard* DeckModel::card(int row) const {
    if (row < 0 || row >= m_rows.size()) return nullptr;
    const QList<DeckCard>& deck = m_controller.deck();
    const int at = m_rows.at(row);
    return at < deck.size() ? &deck.at(at) : nullptr;
}

QVariant DeckModel::data(const QModelIndex& index, int role) const {
    const DeckCard* c = card(index.row());
    if (!c) return {};
    // The term is also the accessible text, so a screen reader reads the word of the row.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c->term;
    if (role == Qt::UserRole) return c->id;
    return {};
}

// Resets only when the listed indexes, the course or the deck size differ from what the view
// holds, so a render that changes nothing in the list leaves the view and its layout alone.
void DeckModel::refresh() {
    const QList<int>& rows = m_controller.listed();
    const QString& course = m_controller.state().course;
    const qsizetype size = m_controller.deck().size();
    if (rows == m_rows && course == m_course && size == m_deckSize) return;
    beginResetModel();
    m_rows = rows;
    m_course = course;
    m_deckSize = size;
    endResetModel();
}

// ---- the row painter

CardRowDelegate::CardRowDelegate(const DictionaryController& controller, QObject* parent)
    : QStyledItemDelegate(parent), m_controller(controller) {}

// The top-right square of a row, 6 in from the right and 8 down; paint and mouseReleaseEvent both
// use it, so the tap area is where the speaker is drawn.
QRect CardRowDelegate::speakerRect(const QRect& rect) {
    return {rect.right() - kSpeakerSide - 6, rect.top() + 8, kSpeakerSide, kSpeakerSide};
}

QSize CardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Before the view is laid out the option can carry no width; 360 stands in so the first
    // measure is not made against zero.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    // Heights are kept per card id for one width; a new width makes all of them stale.
    if (width != m_width) {
        m_heights.clear();
        m_width = width;
    }
    const auto* model = static_cast<const DeckModel*>(index.model());
    const DeckCard* card = model->card(index.row());
    // A row with no card takes no room.
    if (!card) return {width, 0};
    const auto known = m_heights.constFind(card->id);
    if (known != m_heights.constEnd()) return {width, *known};
    // Measured with a null painter; the result is cached until the width changes or forgetSizes
    // runs.
    const int height = layoutRow(textsOf(m_controller, *card), QRect(0, 0, width, 0), nullptr) + kRowGap;
    m_heights.insert(card->id, height);
    return {width, height};
}

void CardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const DeckModel*>(index.model());
    const DeckCard* card = model->card(index.row());
    if (!card) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Hover, focus and selection all light the row; selection is turned off on the list, so in
    // practice hover and focus do.
    const bool lit = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected);
    // The gap to the next row is the bottom of this one.
    const QRect rowRect = option.rect.adjusted(0, 0, 0, -kRowGap);
    // Half a pixel in on each side puts the 1-pixel border on whole pixels with antialiasing on.
    const QRectF box = QRectF(rowRect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(kBorder(), 1));
    painter->setBrush(lit ? withAlpha(kAccent(), 0.12) : kPanel2());
    painter->drawRoundedRect(box, 10, 10);
    const CardTexts texts = textsOf(m_controller, *card);
    // The height layoutRow returns is not needed here: the rect already has the height sizeHint
    // gave.
    layoutRow(texts, rowRect, painter);
    if (texts.speaker) {
        // rowRect only loses its bottom gap, so its top and right match the rect mouseReleaseEvent
        // passes to speakerRect.
        const QRect speaker = speakerRect(rowRect);
        // The 36 square less 6 on each side gives the 24 the icon is drawn at.
        paintIcon(*painter, QRectF(speaker).adjusted(6, 6, -6, -6), glyph::kSpeaker, 24, kAccent());
    }
    painter->restore();
}

// ---- the list view

void DeckListView::mousePressEvent(QMouseEvent* event) {
    // -1 when the press is outside any row, which then never matches a release on a row.
    m_pressedRow = indexAt(event->position().toPoint()).row();
    QListView::mousePressEvent(event);
}

void DeckListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click: pressed and released on the same row.
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_pressedRow) {
        const auto* model = static_cast<const DeckModel*>(index.model());
        const DeckCard* card = model->card(index.row());
        const QRect rect = visualRect(index);
        // Within the speaker square the row is spoken; anywhere else on it the card opens.
        if (card && CardRowDelegate::speakerRect(rect).contains(event->position().toPoint()))
            emit speakRequested(index.row());
        else
            emit openRequested(index.row());
    }
    // The base class still gets the release, so the view's own hover and focus handling goes on.
    QListView::mouseReleaseEvent(event);
}

void DeckListView::keyPressEvent(QKeyEvent* event) {
    // Enter opens the current row and is taken here; other keys go to the view for moving between
    // rows.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit openRequested(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void DeckListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Row heights follow the width.
    if (auto* delegate = qobject_cast<CardRowDelegate*>(itemDelegate())) delegate->forgetSizes();
    scheduleDelayedItemsLayout();
}

// ---- the page

DictionaryPage::DictionaryPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_controller(new DictionaryController(services, this)),
      m_unitChips([this](int at) { return makeUnitChip(at); }),
      m_tagChips([this](int at) { return makeTagChip(at); }), m_tiles([this](int at) { return makeTile(at); }),
      m_hitRows([this](int at) { return makeHitRow(at); }) {
    setObjectName(u"dictionaryPage"_s);
    // Both hold the controller by reference; it is a child of this page and lives as long as they
    // do.
    m_model = new DeckModel(*m_controller, this);
    m_delegate = new CardRowDelegate(*m_controller, this);

    auto* column = columnOf(this, 0);
    column->setContentsMargins(kPageMargin, 8, kPageMargin, 0);
    column->addWidget(buildTop(services));

    m_stack = new QStackedWidget;
    m_list = new DeckListView;
    m_list->setObjectName(u"deckList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_Hover);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Long decks are laid out a part at a time, so a keystroke does not wait for all rows.
    m_list->setLayoutMode(QListView::Batched);
    // Sixty rows per batch before the view returns to the event loop.
    m_list->setBatchSize(60);
    m_list->viewport()->setAutoFillBackground(false);
    // The viewport does not fill its background, so the page's own background shows behind the
    // rounded rows.
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    // The row is mapped to a card at signal time; a row that no longer maps to a card does
    // nothing.
    connect(m_list, &DeckListView::openRequested, this, [this](int row) {
        if (const DeckCard* card = m_model->card(row)) m_controller->openCard(*card);
    });
    connect(m_list, &DeckListView::speakRequested, this, [this](int row) {
        if (const DeckCard* card = m_model->card(row)) m_controller->playCard(*card);
    });
    m_stack->addWidget(m_list);
    m_stack->addWidget(buildEmpty());
    column->addWidget(m_stack, 1);

    // A change of look can change the fonts the rows are measured with, so the heights are
    // measured again.
    followLook(this, [this] {
        m_delegate->forgetSizes();
        m_list->doItemsLayout();
    });
    connect(m_controller, &DictionaryController::changed, this, &DictionaryPage::render);
    connect(m_controller, &DictionaryController::notice, this, &DictionaryPage::showNotice);
    connect(m_controller, &DictionaryController::openEntry, this,
            [this](const DeckCard& card) { m_host.showEntrySheet(card); });
    connect(m_controller, &DictionaryController::focusSearch, this, [this] {
        // The shortcut belongs to the page on screen.
        if (!isVisible()) return;
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    // A card whose texts changed in the deck keeps its id: its height is measured again.
    connect(&services.notifiers(), &Notifiers::deckChanged, this, [this] {
        m_delegate->forgetSizes();
        m_list->doItemsLayout();
    });
    // Draws the default state once before start() runs, so the page is never shown with blank
    // texts.
    render();
}

DictionaryPage::~DictionaryPage() = default;

void DictionaryPage::start() {
    m_controller->start();
}

QString DictionaryPage::t(const QString& english) const {
    return m_controller->l10n().t(english);
}

QWidget* DictionaryPage::buildTop(AppServices& services) {
    auto* top = new QWidget;
    auto* column = columnOf(top, 0);
    auto* title = new PageTitle(u"Dictionary"_s, services);
    connect(title, &PageTitle::menuRequested, this, &DictionaryPage::menuRequested);
    column->addWidget(withGapBelow(title, 10));

    auto* bar = new QWidget;
    auto* barRow = rowOf(bar, 8);
    // The label's text, like the chip's, is set in render(), so it follows the interface language
    // on each redraw.
    m_meaningLabel = new ToneLabel({}, 13, Tone::muted);
    m_meaningLabel->setWordWrap(false);
    barRow->addWidget(m_meaningLabel);
    m_meaningChip = PillChip::strip(glyph::kTranslate, QString(), glyph::kArrowDown);
    m_meaningChip->setObjectName(u"meaningLanguage"_s);
    connect(m_meaningChip, &PillChip::clicked, this, &DictionaryPage::pickMeaningLang);
    barRow->addWidget(m_meaningChip);
    barRow->addStretch(1);
    column->addWidget(withGapBelow(bar, 10));

    m_search = new QLineEdit;
    m_search->setObjectName(u"dictionarySearch"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(42);
    // The action starts with an empty icon; the look callback below paints it in the current
    // colour and pixel ratio.
    auto* searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    followLook(m_search, [this, searchIcon] {
        searchIcon->setIcon(QIcon(iconPixmap(glyph::kSearch, 20, kMuted(), true, m_search->devicePixelRatioF())));
        m_search->setStyleSheet(u"QLineEdit { background: %1; border: 1px solid %2; border-radius: 12px;"
                                " padding: 4px 8px; color: %3; font-size: %4px; }"
                                "QLineEdit:focus { border-color: %5; }"_s.arg(cssColour(kPanel2()), cssColour(kBorder()),
                                                                              cssColour(kText()))
                                    .arg(qRound(15 * uiTextScale()))
                                    .arg(cssColour(kAccent())));
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // m_applying is set while render() writes the query back into the field, so that write is
        // not taken as typing.
        if (!m_applying) m_controller->onTyped(text);
    });
    column->addWidget(withGapBelow(m_search, 10));

    {
        QHBoxLayout* row = nullptr;
        auto* area = sidewaysStrip(&m_unitStrip, &row);
        area->setObjectName(u"unitRow"_s);
        // The "All" chip goes first, before the unit chips made later, and clears the unit filter.
        m_allUnits = new PillChip(u"All"_s);
        m_allUnits->setObjectName(u"unitAll"_s);
        connect(m_allUnits, &PillChip::clicked, this, [this] { m_controller->pickUnit(std::nullopt); });
        row->insertWidget(0, m_allUnits);
        // withGapBelow wraps the area in a holder; render hides the holder, so the gap under the
        // strip hides with it.
        m_unitHolder = withGapBelow(area, 8);
        column->addWidget(m_unitHolder);
    }
    {
        QHBoxLayout* row = nullptr;
        auto* area = sidewaysStrip(&m_tagStrip, &row);
        area->setObjectName(u"tagRow"_s);
        // Its text, the star and the count of favourites, is set in renderChips.
        m_favChip = new PillChip(QString());
        m_favChip->setObjectName(u"favouritesChip"_s);
        connect(m_favChip, &PillChip::clicked, this, [this] { m_controller->toggleFavOnly(); });
        row->insertWidget(0, m_favChip);
        m_tagHolder = withGapBelow(area, 8);
        column->addWidget(m_tagHolder);
    }
    {
        auto* recent = new QWidget;
        auto* recentColumn = columnOf(recent, 6);
        auto* header = new QWidget;
        auto* headerRow = rowOf(header, 8);
        m_recentTitle = new ToneLabel({}, 11, Tone::muted, QFont::DemiBold);
        m_recentTitle->setLetterSpacing(1);
        headerRow->addWidget(m_recentTitle);
        headerRow->addStretch(1);
        m_recentClear = textButton({}, Tone::accent);
        m_recentClear->setObjectName(u"clearRecent"_s);
        connect(m_recentClear, &QPushButton::clicked, m_controller, &DictionaryController::clearRecent);
        headerRow->addWidget(m_recentClear);
        recentColumn->addWidget(header);
        QHBoxLayout* row = nullptr;
        auto* area = sidewaysStrip(&m_recentStrip, &row);
        area->setObjectName(u"recentStrip"_s);
        recentColumn->addWidget(area);
        m_recentHolder = withGapBelow(recent, 10);
        column->addWidget(m_recentHolder);
    }
    return top;
}

// Every part of the empty area is built once into one column; renderEmpty shows only the parts the
// current case needs.
QWidget* DictionaryPage::buildEmpty() {
    m_emptyArea = new QScrollArea;
    m_emptyArea->setObjectName(u"suggestionArea"_s);
    m_emptyArea->setFrameShape(QFrame::NoFrame);
    m_emptyArea->setWidgetResizable(true);
    m_emptyArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* column = columnOf(inner, 0);
    column->setContentsMargins(0, 4, 0, 20);

    // The deck is not here yet.
    m_noDeck = new QWidget;
    auto* noDeckColumn = columnOf(m_noDeck, 12);
    m_noDeckText = new TextBlock({}, 14, Tone::muted);
    m_noDeckText->setAlignment(Qt::AlignHCenter);
    noDeckColumn->addWidget(m_noDeckText);
    m_download = primaryButton({});
    m_download->setObjectName(u"downloadDeck"_s);
    // The download runs as a coroutine handed to detach; the button is disabled while the state
    // says busy.
    connect(m_download, &QPushButton::clicked, this, [this] { detach(m_controller->downloadDeck(), "deck download"); });
    noDeckColumn->addWidget(m_download, 0, Qt::AlignHCenter);
    // Above the texts that stand alone, so they sit near the middle; the suggestions start at the top.
    m_centreFill = new QWidget;
    m_centreFill->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // This fill has stretch 1 and the end of the column stretch 2, so with 300 free pixels 100 go
    // above the texts and 200 below.
    column->addWidget(m_centreFill, 1);
    column->addWidget(m_noDeck);

    m_nothing = new ToneLabel({}, 14, Tone::muted);
    m_nothing->setObjectName(u"nothingMatches"_s);
    m_nothing->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_nothing);

    m_spinner = new Spinner(28);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    // The machine translation of the query.
    m_mtTile = new ListRow(ListRow::Frame::panel);
    m_mtTile->setObjectName(u"translationTile"_s);
    auto* mtIcon = new QLabel;
    followLook(mtIcon, [mtIcon] {
        mtIcon->setPixmap(iconPixmap(glyph::kTranslate, 22, kAccent(), true, mtIcon->devicePixelRatioF()));
    });
    m_mtTile->setLeading(mtIcon);
    m_mtTitle = m_mtTile->addLine({}, 16, Tone::text, QFont::DemiBold);
    m_mtLine = m_mtTile->addLine({}, 12, Tone::muted);
    // A tap on the tile looks up the first piece of the translation through the controller.
    connect(m_mtTile, &ListRow::clicked, this, [this] { detach(m_controller->lookUpTranslation(), "look-up"); });
    column->addWidget(withGapBelow(m_mtTile, 10));

    m_hitsHeader = new QWidget;
    auto* headerRow = rowOf(m_hitsHeader, 8);
    m_headerText = new ToneLabel({}, 13, Tone::muted);
    m_headerText->setObjectName(u"hitsHeader"_s);
    headerRow->addWidget(m_headerText, 1);
    m_offlineBadge = new ToneLabel({}, 12, Tone::accent, QFont::DemiBold);
    m_offlineBadge->setObjectName(u"offlineBadge"_s);
    m_offlineBadge->setWordWrap(false);
    // Top-aligned, so the badge stays on the first line when the header text wraps.
    headerRow->addWidget(m_offlineBadge, 0, Qt::AlignTop);
    column->addWidget(withGapBelow(m_hitsHeader, 6));

    // Hit rows are added to this column by makeHitRow as more are needed.
    m_hitsList = new QWidget;
    columnOf(m_hitsList, kRowGap);
    column->addWidget(m_hitsList);

    m_notFound = new ToneLabel({}, 14, Tone::muted);
    m_notFound->setObjectName(u"notFound"_s);
    column->addWidget(withGapBelow(m_notFound, 12));
    m_offer = new QPushButton;
    m_offer->setObjectName(u"packOfferButton"_s);
    styleOutlined(m_offer, Tone::accent, 40);
    connect(m_offer, &QPushButton::clicked, this, [this] {
        // The offer is asked for again at the click; if there is none by then, the click does
        // nothing.
        if (const auto offer = m_controller->packOffer()) detach(m_controller->offerPack(this, *offer), "pack offer");
    });
    column->addWidget(m_offer, 0, Qt::AlignLeft);
    column->addSpacing(16);
    m_lookUp = new QPushButton;
    m_lookUp->setObjectName(u"lookUpButton"_s);
    styleOutlined(m_lookUp, Tone::muted, 40);
    followLook(m_lookUp, [this] {
        m_lookUp->setIcon(QIcon(iconPixmap(glyph::kSearch, 18, kText(), true, m_lookUp->devicePixelRatioF())));
    });
    connect(m_lookUp, &QPushButton::clicked, this,
            [this] { detach(m_controller->lookUp(m_controller->state().query.trimmed()), "look-up"); });
    column->addWidget(m_lookUp, 0, Qt::AlignLeft);
    // Stretch 2 against the fill's 1, so texts standing alone sit above the middle.
    column->addStretch(2);
    m_emptyArea->setWidget(inner);
    return m_emptyArea;
}

// The chip keeps its position, not its unit: a click reads m_units at that position, so a chip
// reused after the units change picks the unit now shown on it.
DictionaryPage::ChipRow DictionaryPage::makeUnitChip(int at) {
    auto* chip = new PillChip({});
    auto* layout = static_cast<QHBoxLayout*>(m_unitStrip->layout());
    layout->insertWidget(layout->count() - 1, chip);
    connect(chip, &PillChip::clicked, this, [this, at] {
        // The bound check covers a chip whose position is past the current list.
        if (at < m_units.size()) m_controller->pickUnit(m_units.at(at));
    });
    return {chip, chip};
}

DictionaryPage::ChipRow DictionaryPage::makeTagChip(int at) {
    auto* chip = new PillChip({});
    auto* layout = static_cast<QHBoxLayout*>(m_tagStrip->layout());
    layout->insertWidget(layout->count() - 1, chip);
    // Same as the unit chips: the tag is read from m_tags at click time.
    connect(chip, &PillChip::clicked, this, [this, at] {
        if (at < m_tags.size()) m_controller->pickTag(m_tags.at(at));
    });
    return {chip, chip};
}

DictionaryPage::Tile DictionaryPage::makeTile(int at) {
    auto* row = new ListRow(ListRow::Frame::panel);
    // All tiles share one width, and the term and line under it are cut to it rather than widening
    // the tile.
    row->setFixedWidth(kTileWidth);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Tile tile;
    tile.widget = row;
    tile.row = row;
    tile.term = row->addLine({}, 15, Tone::text, QFont::DemiBold);
    tile.term->setWordWrap(false);
    // The line under the term is elided to the tile's width.
    tile.line = new ElidedLabel;
    tile.line->setTone(Tone::muted);
    followLook(tile.line, [line = tile.line] { line->setTextFont(uiFont(12)); });
    row->addLineWidget(tile.line);
    auto* layout = static_cast<QHBoxLayout*>(m_recentStrip->layout());
    layout->insertWidget(layout->count() - 1, row);
    connect(row, &ListRow::clicked, this, [this, at] {
        // The recent card is read from m_recent at click time, as the tile at this position may
        // have been reused for another card.
        if (at < m_recent.size()) m_controller->openCard(m_recent.at(at));
    });
    return tile;
}

DictionaryPage::HitRow DictionaryPage::makeHitRow(int at) {
    auto* row = new WordRow;
    row->setObjectName(u"hitRow"_s);
    m_hitsList->layout()->addWidget(row);
    connect(row, &WordRow::openRequested, this, [this, at] {
        const auto& hits = m_controller->state().hits;
        // A tap on a suggestion looks up its term; a position past the current hits does nothing.
        if (at < hits.size()) detach(m_controller->lookUp(hits.at(at).term), "look-up");
    });
    // The index goes to the controller, which reads the hit from its own state.
    connect(row, &WordRow::speakRequested, this, [this, at] { m_controller->speakHit(at); });
    return {row, row};
}

// Offers the controller's meaning languages in upper case, the current one in bold, and applies
// the one chosen.
void DictionaryPage::pickMeaningLang() {
    QMenu menu(this);
    const QString current = m_controller->state().meaningLang;
    for (const QString& lang : m_controller->meaningLangs()) {
        QAction* action = menu.addAction(lang.toUpper());
        if (lang == current) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        connect(action, &QAction::triggered, this, [this, lang] { m_controller->pickMeaningLang(lang); });
    }
    // exec blocks until the menu closes; it opens 2 pixels under the chip.
    menu.exec(m_meaningChip->mapToGlobal(QPoint(0, m_meaningChip->height() + 2)));
}

void DictionaryPage::showNotice(const QString& text, int ms) {
    Snackbar::show(window(), text, ms);
}

void DictionaryPage::mousePressEvent(QMouseEvent* event) {
    // A tap outside the field takes the focus away from it.
    if (m_search->hasFocus()) setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// ---- drawing

void DictionaryPage::render() {
    const DictionaryController::State& s = m_controller->state();
    // Lets a click on the page itself take focus away from the search field in mousePressEvent.
    setFocusPolicy(Qt::ClickFocus);
    m_meaningLabel->setText(t(u"Meanings in"_s));
    m_meaningChip->setText(s.meaningLang.toUpper());
    m_search->setPlaceholderText(t(u"Search word, meaning or tag"_s));
    // The field is written only when it differs, so the text being typed is not set again under
    // the cursor.
    if (m_search->text() != s.query) {
        m_applying = true;
        m_search->setText(s.query);
        m_applying = false;
    }
    // Chips and tiles are made in renderChips and renderRecent, so orderTabs must run after them
    // to include the new ones.
    renderChips();
    renderRecent();
    orderTabs();
    m_model->refresh();
    // Another filter is another list: it starts at its top, not where the last one was scrolled.
    const QString filters = s.course + u'\n' + s.unitFilter.value_or(QString()) + u'\n' +
                            s.tagFilter.value_or(QString()) + u'\n' + (s.favOnly ? u"*"_s : QString());
    if (filters != m_shownFilters) {
        m_shownFilters = filters;
        m_list->scrollToTop();
    }
    const bool listed = m_controller->empty() == DictionaryController::Empty::none;
    // Index 0 is the list, index 1 the empty area; the empty area is filled only when it is the
    // one shown.
    m_stack->setCurrentIndex(listed ? 0 : 1);
    if (!listed) renderEmpty();
}

void DictionaryPage::renderChips() {
    const DictionaryController::State& s = m_controller->state();
    // With a query typed, the unit and tag strips and the recent tiles are hidden; a query of
    // spaces counts as none.
    const bool noQuery = s.query.trimmed().isEmpty();
    // A click toggles a chip's own checked state; the controller's state decides what is marked.
    const auto mark = [](PillChip* chip, bool on) {
        chip->setChecked(on);
        chip->setHighlighted(on);
    };
    m_unitHolder->setVisible(noQuery);
    // Kept on the page so a chip's click reads the unit shown at its position.
    m_units = m_controller->units();
    mark(m_allUnits, !s.unitFilter);
    m_unitChips.show(int(m_units.size()));
    for (int i = 0; i < m_units.size(); ++i) {
        PillChip* chip = m_unitChips[i].chip;
        // Each unit's title goes through the study set's title and then the translation.
        chip->setText(m_controller->l10n().t(studySetTitle(m_units.at(i))));
        mark(chip, s.unitFilter == m_units.at(i));
    }
    m_tags = m_controller->tags();
    // While the favourites filter is on, its chip stays in view so it can be turned off.
    m_tagHolder->setVisible(noQuery && (!m_tags.isEmpty() || s.favOnly));
    // Hidden when there are no favourites, unless the filter is on.
    m_favChip->setVisible(!s.favIds.isEmpty() || s.favOnly);
    m_favChip->setText(u"★ "_s + QString::number(s.favIds.size()));
    mark(m_favChip, s.favOnly);
    m_tagChips.show(int(m_tags.size()));
    for (int i = 0; i < m_tags.size(); ++i) {
        PillChip* chip = m_tagChips[i].chip;
        chip->setText(u"#"_s + m_tags.at(i));
        mark(chip, s.tagFilter == m_tags.at(i));
    }
    // After chips come or go the strips take their new size hints; the inner widget's parent is
    // the scroll area's viewport, whose parent is the area itself.
    for (QWidget* strip : {m_unitStrip, m_tagStrip}) {
        strip->adjustSize();
        fitStripHeight(static_cast<QScrollArea*>(strip->parentWidget()->parentWidget()), strip);
    }
}

// Chips and tiles are made as they are first needed, after the list: Tab must still reach them
// in the order they are drawn, before the list.
void DictionaryPage::orderTabs() {
    QList<QWidget*> chain{m_search, m_allUnits};
    for (int i = 0; i < m_unitChips.size(); ++i) chain.append(m_unitChips[i].widget);
    chain.append(m_favChip);
    for (int i = 0; i < m_tagChips.size(); ++i) chain.append(m_tagChips[i].widget);
    chain.append(m_recentClear);
    for (int i = 0; i < m_tiles.size(); ++i) chain.append(m_tiles[i].widget);
    chain.append(m_list);
    // Each widget is chained to the one before it, from the field down to the list.
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void DictionaryPage::renderRecent() {
    const bool noQuery = m_controller->state().query.trimmed().isEmpty();
    m_recent = m_controller->recentCards();
    // Shown only with no query and at least one recently opened card.
    m_recentHolder->setVisible(noQuery && !m_recent.isEmpty());
    m_recentTitle->setText(t(u"RECENTLY OPENED"_s));
    m_recentClear->setText(t(u"Clear"_s));
    m_tiles.show(int(m_recent.size()));
    for (int i = 0; i < m_recent.size(); ++i) {
        Tile& tile = m_tiles[i];
        tile.term->setText(m_recent.at(i).term);
        tile.line->setText(m_controller->recentLine(m_recent.at(i)));
    }
    m_recentStrip->adjustSize();
    // The strip is resized the same way as the chip strips after its tile count changes.
    fitStripHeight(static_cast<QScrollArea*>(m_recentStrip->parentWidget()->parentWidget()), m_recentStrip);
}

void DictionaryPage::renderEmpty() {
    using Empty = DictionaryController::Empty;
    using Sugg = DictionaryController::Suggestions;
    const DictionaryController::State& s = m_controller->state();
    // Each part below is shown only for its own case of empty(), so the parts never stack on one
    // another.
    const Empty empty = m_controller->empty();
    m_noDeck->setVisible(empty == Empty::noDeck);
    m_noDeckText->setText(t(u"The deck is not on this device yet. Search still works — it asks the server."_s));
    m_download->setText(t(u"Download the deck"_s));
    // A download already running disables the button.
    m_download->setEnabled(!s.busy);
    m_nothing->setVisible(empty == Empty::nothingMatches);
    // Hidden for suggestions, so they start at the top; the other cases keep the fill that pushes
    // them down.
    m_centreFill->setVisible(empty != Empty::suggestions);
    m_nothing->setText(t(u"Nothing matches."_s));

    const bool suggesting = empty == Empty::suggestions;
    const Sugg sugg = m_controller->suggestions();
    const QString q = s.query.trimmed();
    // The spinner serves two cases: suggestions still on their way, or the deck downloading while
    // there is no deck.
    m_spinner->setVisible((suggesting && sugg == Sugg::progress) || (empty == Empty::noDeck && s.busy));
    const bool answered = suggesting && (sugg == Sugg::hits || sugg == Sugg::noHits);
    // The translation tile waits until the suggestions have answered, with hits or without, and
    // the controller says a translation is shown.
    const bool tile = answered && m_controller->showsTranslation();
    m_mtTile->parentWidget()->setVisible(tile);
    if (tile) {
        m_mtTitle->setText(*s.mtText);
        // The tile's second line repeats the query in guillemets, then the translator's label.
        m_mtLine->setText(u"«"_s + q + u"» · "_s + t(u"Translator"_s));
    }
    // The header, the offline badge and the hit rows show only when there are hits.
    const bool hits = suggesting && sugg == Sugg::hits;
    m_hitsHeader->parentWidget()->setVisible(hits);
    m_hitsList->setVisible(hits);
    if (hits) {
        m_headerText->setText(m_controller->hitsHeader());
        // The badge marks hits that came from the offline pack.
        m_offlineBadge->setVisible(s.hitsOffline);
        m_offlineBadge->setText(u"📴 "_s + t(u"offline"_s));
        m_hitRows.show(int(s.hits.size()));
        for (int i = 0; i < s.hits.size(); ++i) {
            const LexHit& hit = s.hits.at(i);
            m_hitRows[i].row->setWord(hit.term, m_controller->hitTagline(hit), m_controller->hitMeaning(hit), 2);
        }
    }
    const bool noHits = suggesting && sugg == Sugg::noHits;
    m_notFound->parentWidget()->setVisible(noHits);
    // serverUnanswered picks the text that does not claim the word is missing from the dictionary.
    m_notFound->setText(s.serverUnanswered
                            ? t(u"Not in the deck or the offline dictionary, and the server did not answer."_s)
                            : t(u"Not in the deck or the dictionary."_s));
    // A pack is offered only when nothing was found.
    const auto offer = noHits ? m_controller->packOffer() : std::nullopt;
    m_offer->setVisible(offer.has_value());
    if (offer) m_offer->setText(offer->button);
    // The look-up button is shown only with no hits, its label quoting the trimmed query.
    m_lookUp->setVisible(noHits);
    m_lookUp->setText(t(u"Look up"_s) + u" «"_s + q + u"»"_s);
}

} // namespace lg
