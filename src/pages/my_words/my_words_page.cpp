#include "pages/my_words/my_words_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "pages/page_host.h"
#include "services/app_services.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/palette.h"
#include "ui/route_frame.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

inline constexpr IconGlyph kSpeakerGlyph{0xe050};
inline constexpr IconGlyph kRefreshGlyph{0xe5d5};

QLabel* label(const QString& text, double size, const QColor& colour, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(text);
    l->setFont(uiFont(size, weight));
    l->setWordWrap(true);
    l->setStyleSheet(u"color: %1; background: transparent;"_s.arg(colour.name(QColor::HexArgb)));
    return l;
}

QToolButton* roundIcon(IconGlyph glyph, int size, const QColor& colour, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(size, size));
    button->setIcon(QIcon(iconPixmap(glyph, size, colour, true, parent ? parent->devicePixelRatioF() : 1.0)));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

// One card of the list: the whole row opens the article; the speaker button answers on its own.
class MineRow : public QAbstractButton {
  public:
    explicit MineRow(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }
    [[nodiscard]] QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    [[nodiscard]] QSize minimumSizeHint() const override {
        return layout() ? layout()->minimumSize() : QSize();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kMuted(), 0.08));
        painter.drawRoundedRect(QRectF(rect()).adjusted(-4, 1, 4, -1), 8, 8);
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }
};

} // namespace

MyWordsPage::MyWordsPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_services(services), m_host(host), m_controller(new MyWordsController(services, this)) {
    setObjectName(u"myWordsPage"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(_titleRow());

    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { detach(m_controller->_load(), "my words refresh"); });

    connect(m_controller, &MyWordsController::changed, this, &MyWordsPage::rebuild);
    connect(&services.notifiers(), &Notifiers::themeChanged, this, &MyWordsPage::rebuild);
    rebuild();
    detach(m_controller->initState(), "my words load");
}

QString MyWordsPage::t(const QString& english) const {
    return m_services.l10n().t(english);
}

QWidget* MyWordsPage::_titleRow() {
    auto* bar = new QWidget(this);
    bar->setObjectName(u"myWordsTitleBar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 4);
    row->setSpacing(6);
    row->addWidget(makeBackButton(m_services.l10n(), bar), 0, Qt::AlignVCenter);

    auto* title = new ElidedLabel(bar);
    title->setObjectName(u"myWordsTitle"_s);
    title->setTextFont(uiFont(20, QFont::Bold));
    row->addWidget(title, 1, Qt::AlignVCenter);

    auto* count = new QLabel(bar);
    count->setObjectName(u"myWordsCount"_s);
    count->setFont(uiFont(13));
    row->addWidget(count, 0, Qt::AlignVCenter);

    auto* refresh = new QToolButton(bar);
    refresh->setObjectName(u"myWordsRefresh"_s);
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setIconSize(QSize(20, 20));
    connect(refresh, &QToolButton::clicked, this, [this] { detach(m_controller->_load(), "my words refresh"); });
    row->addWidget(refresh, 0, Qt::AlignVCenter);

    // The bar outlives rebuilds; it follows the language, the theme and the count.
    const auto update = [this, title, count, refresh] {
        const MyWordsController::State& s = m_controller->state();
        title->setText(t(u"My words"_s));
        const bool shown = !s.loading && !s.error;
        count->setText(shown ? QString::number(s.cards.size()) : QString());
        count->setStyleSheet(u"color: %1;"_s.arg(kMuted().name()));
        refresh->setIcon(QIcon(iconPixmap(kRefreshGlyph, 20, kMuted(), true, devicePixelRatioF())));
        refresh->setToolTip(t(u"Refresh"_s) + u" (F5)"_s);
        refresh->setEnabled(!s.loading);
    };
    connect(m_controller, &MyWordsController::changed, bar, update);
    connect(&m_services.notifiers(), &Notifiers::themeChanged, bar, update);
    update();
    return bar;
}

void MyWordsPage::rebuild() {
    if (m_content) {
        // The old list may hold the button whose click led here.
        m_content->hide();
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    QWidget* body = _body();
    m_content = body;
    m_column->addWidget(body, 1);
    body->show();
}

QWidget* MyWordsPage::_body() {
    const MyWordsController::State& s = m_controller->state();
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);

    if (s.loading) {
        auto* spinner = new Spinner(32, holder);
        spinner->setObjectName(u"myWordsSpinner"_s);
        layout->addStretch(1);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        return holder;
    }
    if (s.error) {
        layout->setContentsMargins(24, 24, 24, 24);
        QLabel* error = label(*s.error, 14, kRed());
        error->setObjectName(u"myWordsError"_s);
        error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(error);
        layout->addStretch(1);
        return holder;
    }
    if (s.cards.isEmpty()) {
        layout->setContentsMargins(28, 28, 28, 28);
        QLabel* empty = label(t(u"Nothing here yet. Add a word from its dictionary article, paste a text into the "
                                u"reader, or use + on the cards screen."_s),
                              14, kMuted());
        empty->setObjectName(u"myWordsEmpty"_s);
        // Line height 1.5.
        empty->setText(u"<p style=\"line-height:150%\">"_s + empty->text().toHtmlEscaped() + u"</p>"_s);
        empty->setTextFormat(Qt::RichText);
        layout->addWidget(empty);
        layout->addStretch(1);
        return holder;
    }

    auto* list = new QScrollArea(holder);
    list->setObjectName(u"myWordsList"_s);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(16, 8, 16, 24);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < s.cards.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(inner);
            divider->setProperty("divider", true);
            divider->setFixedHeight(1);
            rows->addWidget(divider);
        }
        rows->addWidget(_row(s.cards[i]));
    }
    rows->addStretch(1);
    list->setWidget(inner);
    layout->addWidget(list, 1);
    return holder;
}

QWidget* MyWordsPage::_row(const MineCard& card) {
    auto* row = new MineRow;
    row->setObjectName(u"mineRow_"_s + card.card.id);
    row->setAccessibleName(card.card.term);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(8);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* term = label(card.card.term, 15.5, kText(), QFont::DemiBold);
    term->setObjectName(u"mineTerm"_s);
    texts->addWidget(term);
    const QString meaning = m_services.l10n().gloss(card.card.trans, card.card.transRu);
    if (!meaning.isEmpty()) texts->addWidget(label(meaning, 13.5, kMuted()));
    QLabel* status = label(m_controller->statusLine(card), 11.5, kMuted());
    status->setObjectName(u"mineStatus"_s);
    texts->addWidget(status);
    // Clicks on the texts belong to the row.
    for (int i = 0; i < texts->count(); ++i)
        if (QWidget* w = texts->itemAt(i)->widget()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addLayout(texts, 1);

    QToolButton* speaker = roundIcon(kSpeakerGlyph, 22, kAccent(), t(u"Listen"_s), row);
    speaker->setObjectName(u"mineSpeak"_s);
    line->addWidget(speaker, 0, Qt::AlignVCenter);

    const MineCard copy = card;
    connect(speaker, &QToolButton::clicked, this, [this, copy] { m_controller->speak(copy); });
    connect(row, &QAbstractButton::clicked, this, [this, copy] { m_host.showEntrySheet(copy.card); });
    return row;
}

} // namespace lg
