/*
 * Draws the Verbs page: a search field, a spinner shown while a verb is fetched, and either the
 * verb list or a centred message when nothing is listed. VerbsController holds the state, and each
 * changed() runs render(), which has VerbListModel rebuild its rows from the controller's form
 * groups and shown verbs; header rows are added only when a typed form found verbs.
 * VerbRowDelegate measures and paints each row through layoutWordRow(), which keeps heights and
 * drawing in step, and it caches verb row heights by width. VerbListView turns clicks and keys
 * into open, speak and focus signals that the page passes on to the controller. The keyboard moves
 * from field to list on Down and back on Up above the first row, and it returns where it was after
 * a verb's page closes.
 */
#include "pages/verbs/verbs_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "services/app_services.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/look.h"
#include "ui/page_title.h"
#include "ui/palette.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"
#include "ui/word_row.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

namespace glyph {
inline constexpr IconGlyph kSearch{0xe8b6};
inline constexpr IconGlyph kSpeaker{0xe050};
} // namespace glyph

// Horizontal margin of the page's column, on both sides.
constexpr int kPageMargin = 16;
constexpr int kRowGap = 8;
// A word row's insides, as WordRow lays them out.
constexpr int kPadLeft = 12;
constexpr int kPadRight = 8;
constexpr int kPadTop = 10;
constexpr int kPadBottom = 10;
constexpr int kSpeakerSide = 38;
constexpr int kTrailingGap = 8;
constexpr int kTaglineGap = 8;
constexpr int kLineGap = 2;
// Header rows wrap to at most this many lines.
constexpr int kHeaderLines = 2;

// Built anew wherever it is needed, so measuring and painting use the same fonts.
struct RowFonts {
    QFont headword = uiFont(16, QFont::DemiBold);
    QFont tagline = uiFont(12);
    QFont meaning = uiFont(14);
    QFont header = uiFont(13);
};

// Lays out (and with a painter, draws) the texts of a word row in `rect`; the height it takes.
int layoutWordRow(const VerbListModel::Texts& texts, const QRect& rect, QPainter* painter) {
    // Called with a null painter to measure only: every y step below runs either way, so the
    // height returned equals the height painted.
    const RowFonts fonts;
    const int textLeft = rect.left() + kPadLeft;
    // Room left of the speaker: for a 360 px row, 360 − 12 − 8 − 38 − 8 = 294 px; never below 1,
    // even for a very narrow row.
    const int textWidth = std::max(1, rect.width() - kPadLeft - kPadRight - kSpeakerSide - kTrailingGap);
    int y = rect.top() + kPadTop;
    {
        const QFontMetrics head(fonts.headword);
        const QFontMetrics tag(fonts.tagline);
        // The headword stays on one line, elided on the right, and the tagline goes after it on
        // the same baseline.
        const QString headword = head.elidedText(texts.headword, Qt::ElideRight, textWidth);
        const int headWidth = head.horizontalAdvance(headword);
        if (painter) {
            const int baseline = y + head.ascent();
            painter->setFont(fonts.headword);
            painter->setPen(kText());
            painter->drawText(QPoint(textLeft, baseline), headword);
            const int room = textWidth - headWidth - kTaglineGap;
            // The tagline is drawn only if more than three average characters fit after the
            // headword and gap; otherwise it is left out, not squeezed.
            if (!texts.tagline.isEmpty() && room > tag.averageCharWidth() * 3) {
                painter->setFont(fonts.tagline);
                painter->setPen(kMuted());
                painter->drawText(QPoint(textLeft + headWidth + kTaglineGap, baseline),
                                  tag.elidedText(texts.tagline, Qt::ElideRight, room));
            }
        }
        y += head.lineSpacing();
    }
    if (!texts.meaning.isEmpty()) {
        y += kLineGap;
        const int step = QFontMetrics(fonts.meaning).lineSpacing();
        // The meaning wraps to at most texts.lines lines: 2 for a verb row, 3 for a form row.
        for (const QString& line : clampedLines(texts.meaning, fonts.meaning, textWidth, texts.lines)) {
            if (painter) {
                painter->setFont(fonts.meaning);
                painter->setPen(kMuted());
                painter->drawText(QRect(textLeft, y, textWidth, step),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            }
            y += step;
        }
    }
    y += kPadBottom;
    // At least 10 + 38 + 10 = 58 px, so the speaker fits even beside a one-line row.
    return std::max(y - rect.top(), kPadTop + kSpeakerSide + kPadBottom);
}

QStringList headerLines(const QString& text, int width) {
    return clampedLines(text, RowFonts().header, std::max(1, width), kHeaderLines);
}

} // namespace

// ---- the model

VerbListModel::VerbListModel(const VerbsController& controller, QObject* parent)
    : QAbstractListModel(parent), m_controller(controller) {}

int VerbListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

std::optional<VerbListRow> VerbListModel::row(int at) const {
    // Out-of-range rows give nullopt, and the callers below turn that into empty results.
    if (at < 0 || at >= m_rows.size()) return std::nullopt;
    return m_rows.at(at);
}

QString VerbListModel::verbOf(int at) const {
    const std::optional<VerbListRow> r = row(at);
    if (!r) return {};
    // For a form row `at` indexes m_groups; for a verb row it indexes the controller's
    // index().verbs.
    if (r->kind == VerbListRow::Kind::form) return m_groups.value(r->at).verb;
    if (r->kind == VerbListRow::Kind::verb) {
        const QList<VerbRef>& verbs = m_controller.index().verbs;
        return r->at < verbs.size() ? verbs.at(r->at).inf : QString();
    }
    return {};
}

QString VerbListModel::headerText(VerbListRow::Kind kind) const {
    const L10n& l = m_controller.l10n();
    if (kind == VerbListRow::Kind::formsHeader) return l.t(u"A form, not an infinitive — it belongs to:"_s);
    if (kind == VerbListRow::Kind::prefixHeader)
        return l10n::fill(l.t(u"Infinitives starting with «{query}»:"_s), {{u"query", m_query}});
    if (kind == VerbListRow::Kind::meaningsHeader) return l.t(u"Found in meanings:"_s);
    return {};
}

VerbListModel::Texts VerbListModel::textsOf(int at) const {
    const std::optional<VerbListRow> r = row(at);
    if (!r) return {};
    if (r->kind == VerbListRow::Kind::form) {
        const VerbsController::FormGroup group = m_groups.value(r->at);
        const QString gloss = group.hits.isEmpty() ? QString() : group.hits.first().gloss;
        // A form row: the verb as headword, the first hit's gloss beside it, and where the form
        // sits as its meaning.
        return {group.verb, gloss, VerbsController::groupMeaning(group), 3};
    }
    if (r->kind == VerbListRow::Kind::verb) {
        const QList<VerbRef>& verbs = m_controller.index().verbs;
        if (r->at >= verbs.size()) return {};
        return {verbs.at(r->at).inf, {}, verbs.at(r->at).gloss, 2};
    }
    // A header carries its text as the headword, with no meaning and no lines.
    return {headerText(r->kind), {}, {}, 0};
}

QVariant VerbListModel::data(const QModelIndex& index, int role) const {
    const std::optional<VerbListRow> r = row(index.row());
    if (!r) return {};
    // Header rows also answer with their text, so they can be read aloud.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return textsOf(index.row()).headword;
    if (role == kKindRole) return int(r->kind);
    return {};
}

Qt::ItemFlags VerbListModel::flags(const QModelIndex& index) const {
    const std::optional<VerbListRow> r = row(index.row());
    if (!r) return Qt::NoItemFlags;
    // Headers are words, not places to stop on.
    if (r->kind != VerbListRow::Kind::form && r->kind != VerbListRow::Kind::verb) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void VerbListModel::refresh() {
    const QList<VerbsController::FormGroup> groups = m_controller.formGroups();
    const QList<int>& shown = m_controller.shown();
    const QString query = m_controller.state().query.trimmed();
    const qsizetype count = m_controller.index().verbs.size();
    // The rows are the same when groups, shown verbs and list size match; the query matters only
    // when groups are shown, because only then does the prefix header quote it.
    if (groups == m_groups && shown == m_shown && count == m_verbCount && (groups.isEmpty() || query == m_query)) {
        // Same rows; the headers may speak another language now.
        if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // A full reset: for a list this long, working out finer inserts and removals would cost more
    // than laying it out again.
    beginResetModel();
    m_groups = groups;
    m_shown = shown;
    m_query = query;
    m_verbCount = count;
    m_rows.clear();
    // Room for the verbs, the groups and up to three headers.
    m_rows.reserve(shown.size() + groups.size() + 3);
    const int byPrefix = m_controller.shownByPrefix();
    if (!groups.isEmpty()) {
        m_rows.append({VerbListRow::Kind::formsHeader});
        for (int i = 0; i < groups.size(); ++i) m_rows.append({VerbListRow::Kind::form, i});
    }
    for (int i = 0; i < shown.size(); ++i) {
        // After a form's verbs, the rest say why they are listed.
        if (!groups.isEmpty() && i == 0 && byPrefix > 0) m_rows.append({VerbListRow::Kind::prefixHeader});
        if (!groups.isEmpty() && i == byPrefix) m_rows.append({VerbListRow::Kind::meaningsHeader});
        m_rows.append({VerbListRow::Kind::verb, shown.at(i)});
    }
    endResetModel();
}

// ---- the row painter

VerbRowDelegate::VerbRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect VerbRowDelegate::speakerRect(const QRect& rowRect) {
    // QRect::right() is left + width − 1, hence the +1: the square's right edge lies kPadRight
    // inside the row's, and the square is centred on the row vertically.
    return {rowRect.right() - kPadRight - kSpeakerSide + 1, rowRect.center().y() - kSpeakerSide / 2, kSpeakerSide,
            kSpeakerSide};
}

QSize VerbRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view asks with an empty rectangle while laying out: then the row is as wide as the view,
    // and the heights measured at that width stay good.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // 360 px is used only when there is neither a rectangle nor a view to take a width from.
    const int width = option.rect.width() > 0 ? option.rect.width() : view ? view->viewport()->width() : 360;
    const auto* model = static_cast<const VerbListModel*>(index.model());
    const std::optional<VerbListRow> r = model->row(index.row());
    if (!r) return {width, 0};
    using Kind = VerbListRow::Kind;
    if (r->kind != Kind::form && r->kind != Kind::verb) {
        const int lines = int(headerLines(model->headerText(r->kind), width).size());
        // 4 px above the text lines and 6 px below them.
        return {width, 4 + lines * QFontMetrics(RowFonts().header).lineSpacing() + 6};
    }
    // Kept for each width: the view is narrower by a scroll bar when the list is long.
    const qint64 key = (qint64(width) << 32) | quint32(r->at);
    // Only verb rows are cached: a form row's `at` is a group index and would share keys with
    // verbs.
    if (r->kind == Kind::verb) {
        if (const auto known = m_heights.constFind(key); known != m_heights.constEnd()) return {width, *known};
    }
    // The gap to the next row is added to the height, and paint() cuts it off again.
    const int height = layoutWordRow(model->textsOf(index.row()), QRect(0, 0, width, 0), nullptr) + kRowGap;
    if (r->kind == Kind::verb) m_heights.insert(key, height);
    return {width, height};
}

void VerbRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const VerbListModel*>(index.model());
    const std::optional<VerbListRow> r = model->row(index.row());
    if (!r) return;
    painter->save();
    using Kind = VerbListRow::Kind;
    if (r->kind != Kind::form && r->kind != Kind::verb) {
        const QFont font = RowFonts().header;
        const int step = QFontMetrics(font).lineSpacing();
        painter->setFont(font);
        painter->setPen(kMuted());
        int y = option.rect.top() + 4;
        for (const QString& line : headerLines(model->headerText(r->kind), option.rect.width())) {
            painter->drawText(QRect(option.rect.left(), y, option.rect.width(), step),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += step;
        }
        painter->restore();
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    // Hovered or focused rows get a light accent fill, since the view selects nothing.
    const bool lit = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
    // The gap to the next row is the bottom of this one.
    const QRect rowRect = option.rect.adjusted(0, 0, 0, -kRowGap);
    painter->setPen(QPen(kBorder(), 1));
    painter->setBrush(lit ? withAlpha(kAccent(), 0.12) : kPanel2());
    // Inset by half a pixel so the 1 px border falls on whole pixels.
    painter->drawRoundedRect(QRectF(rowRect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    layoutWordRow(model->textsOf(index.row()), rowRect, painter);
    const QRect speaker = speakerRect(rowRect);
    // The glyph sits in the 22 px square left after an 8 px inset on each side of the 38 px
    // speaker square.
    paintIcon(*painter, QRectF(speaker).adjusted(8, 8, -8, -8), glyph::kSpeaker, 22, kAccent());
    painter->restore();
}

// ---- the list view

void VerbListView::mousePressEvent(QMouseEvent* event) {
    // −1 when the press lands below the last row.
    m_pressedRow = indexAt(event->position().toPoint()).row();
    QListView::mousePressEvent(event);
}

void VerbListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click: pressed and released on the same row.
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_pressedRow) {
        // The same rectangle paint() uses, so the click target matches the drawn speaker. A header
        // row also emits openRequested, but verbOf() gives it no verb, so the page ignores it.
        const QRect rowRect = visualRect(index).adjusted(0, 0, 0, -kRowGap);
        if (VerbRowDelegate::speakerRect(rowRect).contains(event->position().toPoint()))
            emit speakRequested(index.row());
        else
            emit openRequested(index.row());
    }
    QListView::mouseReleaseEvent(event);
}

void VerbListView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid()) {
        emit openRequested(currentIndex().row());
        return;
    }
    if (event->key() == Qt::Key_Up) {
        // Nothing enabled above the current row: the field is next.
        bool above = false;
        // Headers are not enabled; on the first form row under the forms header, nothing enabled
        // lies above, so focus goes to the field.
        for (int r = currentIndex().row() - 1; r >= 0 && !above; --r)
            above = model()->flags(model()->index(r, 0)) & Qt::ItemIsEnabled;
        if (!above) {
            emit leftAtTop();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void VerbListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Row heights follow the width.
    if (auto* delegate = qobject_cast<VerbRowDelegate*>(itemDelegate())) delegate->forgetSizes();
    scheduleDelayedItemsLayout();
}

// ---- the page

VerbsPage::VerbsPage(AppServices& services, VerbsController::OpenVerb openVerb, QWidget* parent)
    : QWidget(parent), m_controller(new VerbsController(services, std::move(openVerb), this)) {
    setObjectName(u"verbsPage"_s);
    // Lets the page itself take focus, which mousePressEvent() and the leaving handler use to take
    // the keyboard from the field or list.
    setFocusPolicy(Qt::ClickFocus);
    m_model = new VerbListModel(*m_controller, this);
    m_delegate = new VerbRowDelegate(this);

    auto* column = columnOf(this, 0);
    column->setContentsMargins(kPageMargin, 8, kPageMargin, 0);
    auto* title = new PageTitle(u"Verbs"_s, services);
    connect(title, &PageTitle::menuRequested, this, &VerbsPage::menuRequested);
    column->addWidget(withGapBelow(title, 10));

    m_search = new QLineEdit;
    m_search->setObjectName(u"verbSearch"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(42);
    // Verbs to type, the same for every reader.
    m_search->setPlaceholderText(u"falar, pôr, abrandar…"_s);
    // The action starts without an icon; the look callback below draws one in the current colours.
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
    // Each edit, trimmed or not, goes to the controller, which redraws and may start a form
    // look-up.
    connect(m_search, &QLineEdit::textChanged, m_controller, &VerbsController::onTyped);
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { detach(m_controller->openVerb(m_search->text().trimmed()), "open verb"); });
    // Watched for Down, which moves into the list (see eventFilter()).
    m_search->installEventFilter(this);
    column->addWidget(withGapBelow(m_search, 10));

    m_spinner = new Spinner(28);
    m_spinner->setObjectName(u"verbsBusy"_s);
    m_spinnerHolder = new QWidget;
    auto* spinnerRow = rowOf(m_spinnerHolder, 0);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(withGapBelow(m_spinnerHolder, 10));

    m_stack = new QStackedWidget;
    m_list = new VerbListView;
    m_list->setObjectName(u"verbList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are laid out again when the view's size changes.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_Hover);
    // Nothing is selected; the current index still drives Enter and the focus highlight.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // 10,000 verbs and more: laid out a part at a time, so a keystroke does not wait for all rows.
    m_list->setLayoutMode(QListView::Batched);
    // Rows are laid out 60 at a time.
    m_list->setBatchSize(60);
    // Rows differ in height, so each is measured.
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_s);
    connect(m_list, &VerbListView::openRequested, this, [this](int row) {
        const QString verb = m_model->verbOf(row);
        // Header rows give no verb and do nothing.
        if (!verb.isEmpty()) detach(m_controller->openVerb(verb), "open verb");
    });
    connect(m_list, &VerbListView::speakRequested, this, [this](int row) {
        const QString verb = m_model->verbOf(row);
        if (!verb.isEmpty()) m_controller->speak(verb);
    });
    connect(m_list, &VerbListView::leftAtTop, this, [this] { m_search->setFocus(Qt::OtherFocusReason); });
    m_stack->addWidget(m_list);

    auto* empty = new QWidget;
    auto* emptyColumn = columnOf(empty, 0);
    m_nothing = new ToneLabel({}, 14, Tone::muted);
    m_nothing->setObjectName(u"noVerbMatches"_s);
    m_nothing->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_nothing);
    emptyColumn->addStretch(2);
    m_stack->addWidget(empty);
    column->addWidget(m_stack, 1);

    // Cached heights were measured with the fonts of the previous look, so they are dropped and
    // the rows laid out again.
    followLook(this, [this] {
        m_delegate->forgetSizes();
        m_list->doItemsLayout();
    });
    connect(m_controller, &VerbsController::changed, this, &VerbsPage::render);
    connect(m_controller, &VerbsController::notice, this, &VerbsPage::showNotice);
    connect(m_controller, &VerbsController::leaving, this, [this] {
        // Only a focus widget inside this page is kept; the page then takes focus itself so the
        // field or list lets go of the keyboard.
        m_focusBefore = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
        if (m_focusBefore) setFocus(Qt::OtherFocusReason);
    });
    // Back from a verb: the keyboard goes where it was (the row or the field), so typing goes on.
    connect(m_controller, &VerbsController::returned, this, [this] {
        // With no widget kept, the keyboard goes to the search field.
        QWidget* target = m_focusBefore ? m_focusBefore.data() : m_search;
        if (isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
    connect(m_controller, &VerbsController::focusSearch, this, [this] {
        // The shortcut belongs to the page on screen.
        if (!isVisible()) return;
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    render();
}

VerbsPage::~VerbsPage() = default;

void VerbsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show; the controller asks for the list only when it has none and none is on
    // its way.
    m_controller->opened();
}

bool VerbsPage::eventFilter(QObject* watched, QEvent* event) {
    // Down in the field moves to the list; the event is consumed so the field does not handle it
    // too.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        focusList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VerbsPage::mousePressEvent(QMouseEvent* event) {
    // A tap outside the field takes the focus away from it.
    if (m_search->hasFocus()) setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void VerbsPage::focusList() {
    // The first enabled row skips the headers; if no row is enabled, focus stays in the field.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex index = m_model->index(r);
        if (!(m_model->flags(index) & Qt::ItemIsEnabled)) continue;
        m_list->setFocus(Qt::OtherFocusReason);
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
        return;
    }
}

void VerbsPage::showNotice(const QString& text, int ms) {
    Snackbar::show(window(), text, ms);
}

void VerbsPage::render() {
    const VerbsController::State& s = m_controller->state();
    // Without the list, an empty page is the server's silence, not a lack of verbs.
    const bool noList = m_controller->listFailed() && s.query.trimmed().isEmpty();
    m_nothing->setText(m_controller->l10n().t(noList ? u"The verb list needs the server, which did not answer."_s
                                                     : u"No verb matches."_s));
    // The spinner shows only while a conjugation is being fetched.
    m_spinnerHolder->parentWidget()->setVisible(s.busy);
    // Rebuilds the rows, or just refreshes the header texts when the rows are unchanged.
    m_model->refresh();
    // Another query is another list: it starts at its top.
    if (s.query != m_shownQuery) {
        m_shownQuery = s.query;
        // Compared untrimmed, so typing a trailing space also jumps back to the top.
        m_list->scrollToTop();
    }
    const bool listed = m_model->rowCount() > 0;
    // Stack page 0 is the list and page 1 is the empty message.
    m_stack->setCurrentIndex(listed ? 0 : 1);
    // Nothing to say while the list is still on its way.
    m_nothing->setVisible(!listed && (m_controller->listSettled() || !s.query.trimmed().isEmpty()));
}

} // namespace lg
