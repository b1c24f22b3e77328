#include "ui/entry_sheet.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "services/vision/vision.h"
#include "ui/bottom_sheet.h"
#include "ui/conj_table.h"
#include "ui/entry_controller.h"
#include "ui/icons.h"
#include "ui/links_config.h"
#include "ui/open_link.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/section_label.h"
#include "ui/sheet_support.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kSpeaker{0xe050};      // volume_up
constexpr IconGlyph kStar{0xe838, 0xe83a}; // star / star_border
constexpr IconGlyph kCopy{0xe14d};         // content_copy
constexpr IconGlyph kShare{0xe80d};        // share
constexpr int kPictureHeight = 180;

// Lays its items out left to right and wraps them onto further lines.
class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent, int spacing = 6) : QLayout(parent), m_spacing(spacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    [[nodiscard]] int count() const override { return int(m_items.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override {
        return arrange(QRect(0, 0, width, 0), false);
    }
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }
    [[nodiscard]] QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

  private:
    int arrange(const QRect& rect, bool apply) const {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + m_spacing;
                lineHeight = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + m_spacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

// A label chip of the card or the article: part of speech, unit, tags, synonyms.
PillChip* tagChip(const QString& text, bool highlighted) {
    PillChip* chip = PillChip::tag(text, highlighted);
    chip->setObjectName(u"labelChip"_s);
    return chip;
}

QToolButton* iconButton(const QString& name, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    return button;
}

void setGlyph(QToolButton* button, IconGlyph glyph, const QColor& colour, bool filled = true) {
    button->setIcon(QIcon(iconPixmap(glyph, 22, colour, filled, button->devicePixelRatioF())));
}

ToneLabel* label(const QString& text, double size, bool muted = false, QFont::Weight weight = QFont::Normal) {
    auto* l = new ToneLabel(text, size, muted ? Tone::muted : Tone::text, weight);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

ToneLabel* italic(const QString& text, double size, bool muted = false) {
    auto* l = label(text, size, muted);
    l->setItalic(true);
    return l;
}

// The sheet's content: a persistent header and a body rebuilt from the controller's state.
class EntryView : public QWidget {
  public:
    EntryView(QWidget* host, AppServices& services, const DeckCard& card)
        : m_host(host), m_services(services), m_controller(new EntryController(services, card, this)) {
        setObjectName(u"entrySheet"_s);
        m_controller->setObjectName(u"entryController"_s);
        QPointer<QWidget> window(host->window());
        m_controller->setPhotoPicker([window](bool camera) { return pickPhoto(camera, window); });

        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(u"entryScroll"_s);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outer->addWidget(m_scroll);

        auto* page = new QWidget;
        m_column = new QVBoxLayout(page);
        m_column->setContentsMargins(2, 0, 8, 12);
        m_column->setSpacing(0);
        m_column->addLayout(buildHeader());
        m_column->addStretch(1);
        m_scroll->setWidget(page);

        connect(m_controller, &EntryController::changed, this, [this] { rebuild(); });
        connect(&services.notifiers(), &Notifiers::themeChanged, this, [this] { rebuild(); });
        connect(&services.notifiers(), &Notifiers::settingsChanged, this, [this] { rebuild(); });
        rebuild();
    }

    EntryController* controller() const { return m_controller; }
    void setNoticeHost(QWidget* host) {
        m_noticeHost = host;
        connect(m_controller, &EntryController::notice, this, [this](const QString& text) { notify(text); });
    }

    [[nodiscard]] QSize sizeHint() const override {
        const int hostHeight = m_host ? m_host->height() : 600;
        // The sheet adds its handle and margins (about 44) around this.
        return {560, std::max(240, hostHeight * 75 / 100 - 44)};
    }

  private:
    [[nodiscard]] QString t(const QString& english) const { return m_services.l10n().t(english); }

    void notify(const QString& text, int ms = 3000) {
        Snackbar::show(m_noticeHost ? m_noticeHost.data() : m_host.data(), text, ms);
    }

    QHBoxLayout* buildHeader() {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        const DeckCard& card = m_controller->card();
        auto* term = new ToneLabel(card.term, 26, Tone::text, QFont::DemiBold);
        term->setObjectName(u"entryTerm"_s);
        term->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(term, 1);

        // Only a card with a recording has something to play here.
        if (card.audioUrl(m_services.serviceUrl())) {
            m_speaker = new SpeakerButton(36);
            m_speaker->setObjectName(u"speakerButton"_s);
            m_speaker->setToolTip(t(u"Listen (hold for slow)"_s));
            connect(m_speaker, &SpeakerButton::tapped, m_controller, [c = m_controller] { c->play(false); });
            connect(m_speaker, &SpeakerButton::held, m_controller, [c = m_controller] { c->play(true); });
            row->addWidget(m_speaker, 0, Qt::AlignTop);
        }

        m_star = iconButton(u"starButton"_s, t(u"Save for later"_s));
        connect(m_star, &QToolButton::clicked, m_controller, [c = m_controller] { c->toggleFavourite(); });
        row->addWidget(m_star, 0, Qt::AlignTop);

        // These two tooltips stay in English in every interface language.
        m_copy = iconButton(u"copyButton"_s, u"Copy"_s);
        connect(m_copy, &QToolButton::clicked, this, [this] {
            QApplication::clipboard()->setText(m_controller->copyText());
            notify(t(u"Copied"_s), 1000);
        });
        row->addWidget(m_copy, 0, Qt::AlignTop);

        m_share = iconButton(u"shareButton"_s, u"Share"_s);
        connect(m_share, &QToolButton::clicked, this, [this] {
            // No share sheet on the desktop: the clipboard is the nearest thing.
            const QString product = m_services.serviceUrl() + QString::fromLatin1(links::kProductPath);
            QApplication::clipboard()->setText(m_controller->shareText(product));
            notify(t(u"Copied"_s));
        });
        row->addWidget(m_share, 0, Qt::AlignTop);
        return row;
    }

    void refreshHeader() {
        setGlyph(m_star, kStar, m_controller->favourite() ? kWarn() : kMuted(), m_controller->favourite());
        m_star->setProperty("favourite", m_controller->favourite());
        setGlyph(m_copy, kCopy, kMuted());
        setGlyph(m_share, kShare, kMuted());
        if (m_speaker) m_speaker->update();
    }

    void rebuild() {
        refreshHeader();
        const int scrolled = m_scroll->verticalScrollBar()->value();
        auto* body = new QWidget;
        body->setObjectName(u"entryBody"_s);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(10);
        buildCardPart(column);
        buildArticle(column);
        buildWiki(column);

        if (m_body) {
            m_column->removeWidget(m_body);
            m_body->hide();
            // Deleted later: the click that led here may come from a button inside it.
            m_body->deleteLater();
        }
        m_body = body;
        m_column->insertWidget(1, body);
        QPointer<QScrollArea> scroll(m_scroll);
        QTimer::singleShot(0, this, [scroll, scrolled] {
            if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
        });
    }

    void buildCardPart(QVBoxLayout* column) {
        const DeckCard& card = m_controller->card();

        auto* chips = new QWidget;
        chips->setObjectName(u"labelChips"_s);
        auto* flow = new FlowLayout(chips);
        for (const auto& text : {card.pos, card.gender})
            if (text) flow->addWidget(tagChip(*text, false));
        if (card.unit) flow->addWidget(tagChip(*card.unit, true));
        for (const QString& tag : card.tags)
            if (!tag.isEmpty()) flow->addWidget(tagChip(tag, false));
        if (flow->count() > 0)
            column->addWidget(chips);
        else
            delete chips;

        auto* meaning = label(m_controller->translation(), 18);
        meaning->setObjectName(u"entryTranslation"_s);
        column->addWidget(meaning);
        if (const auto second = m_controller->secondLine()) {
            auto* line = label(*second, 14, true);
            line->setObjectName(u"entrySecondLine"_s);
            column->addWidget(line);
        }
        if (card.note) {
            auto* note = label(*card.note, 13, true);
            note->setObjectName(u"entryNote"_s);
            column->addWidget(note);
        }
        if (card.exT) {
            auto* inner = new QWidget;
            auto* lines = new QVBoxLayout(inner);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(4);
            lines->addWidget(italic(*card.exT, 15));
            if (card.exTrans) lines->addWidget(label(*card.exTrans, 13, true));
            auto* panel = new Panel(inner, 12);
            panel->setObjectName(u"examplePanel"_s);
            column->addWidget(panel);
        }

        if (const auto& picture = m_controller->picture()) column->addWidget(buildPicture(*picture));

        auto* learn = new QPushButton(t(u"Learn this word"_s));
        learn->setObjectName(u"learnButton"_s);
        learn->setProperty("primary", true);
        connect(learn, &QPushButton::clicked, m_controller,
                [c = m_controller] { detach(c->learn(), "learn card"); });
        column->addWidget(learn, 0, Qt::AlignLeft);
    }

    QWidget* buildPicture(const QString& path) {
        auto* box = new QWidget;
        box->setObjectName(u"cardPicture"_s);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(6);
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true); // kept as .jpg whatever the picked format was
        const QImage image = reader.read();
        auto* view = new QLabel;
        view->setObjectName(u"pictureView"_s);
        view->setFixedHeight(kPictureHeight);
        view->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!image.isNull())
            view->setPixmap(QPixmap::fromImage(
                image.scaled(520, kPictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        lines->addWidget(view);
        auto* buttons = new QHBoxLayout;
        auto* replace = new QPushButton(t(u"Replace"_s));
        replace->setObjectName(u"replacePicture"_s);
        connect(replace, &QPushButton::clicked, m_controller,
                [c = m_controller] { detach(c->attachPicture(true), "replace picture"); });
        auto* remove = new QPushButton(t(u"Remove"_s));
        remove->setObjectName(u"removePicture"_s);
        remove->setProperty("destructive", true);
        connect(remove, &QPushButton::clicked, m_controller, [c = m_controller] { c->removePicture(); });
        buttons->addWidget(replace);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        lines->addLayout(buttons);
        return box;
    }

    void buildArticle(QVBoxLayout* column) {
        const DeckCard& card = m_controller->card();
        if (!card.entry) {
            auto* box = new QWidget;
            box->setObjectName(u"articleState"_s);
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(0, 10, 0, 0);
            row->setSpacing(10);
            if (m_controller->loading()) {
                row->addWidget(new Spinner(18));
                auto* text = label(t(u"Writing the article…"_s), 14, true);
                text->setObjectName(u"articleMessage"_s);
                row->addWidget(text, 1);
            } else {
                auto* text =
                    label(m_controller->error().value_or(t(u"No article for this card yet."_s)), 14, true);
                text->setObjectName(u"articleMessage"_s);
                row->addWidget(text, 1);
                auto* retry = new QPushButton(t(u"Retry"_s));
                retry->setObjectName(u"retryButton"_s);
                connect(retry, &QPushButton::clicked, m_controller,
                        [c = m_controller] { detach(c->loadArticle(), "entry article"); });
                row->addWidget(retry, 0, Qt::AlignVCenter);
            }
            column->addWidget(box);
            return;
        }
        const Entry& entry = *card.entry;

        if (!entry.meanings.isEmpty()) {
            column->addWidget(section(u"Meanings"_s));
            for (qsizetype i = 0; i < entry.meanings.size(); ++i) {
                const Meaning& m = entry.meanings[i];
                auto* row = new QHBoxLayout;
                row->setSpacing(8);
                auto* number = new ToneLabel(QString::number(i + 1) + u'.', 14, Tone::muted, QFont::DemiBold);
                number->setWordWrap(false);
                row->addWidget(number, 0, Qt::AlignTop);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(label(m.trans, 15));
                if (m.note) texts->addWidget(label(*m.note, 12, true));
                row->addLayout(texts, 1);
                column->addLayout(row);
            }
        }
        if (!entry.synonyms.isEmpty()) {
            column->addWidget(section(u"Synonyms"_s));
            auto* chips = new QWidget;
            chips->setObjectName(u"synonymChips"_s);
            auto* flow = new FlowLayout(chips);
            for (const QString& synonym : entry.synonyms)
                flow->addWidget(tagChip(synonym, false));
            column->addWidget(chips);
        }
        if (!entry.collocations.isEmpty()) {
            column->addWidget(section(u"Collocations"_s));
            for (const Collocation& c : entry.collocations) {
                auto* line = new QLabel;
                line->setWordWrap(true);
                line->setTextFormat(Qt::RichText);
                line->setTextInteractionFlags(Qt::TextSelectableByMouse);
                line->setFont(uiFont(14));
                line->setText(
                    u"<span style=\"color:%1\">%2</span>&nbsp;&nbsp;<span style=\"color:%3\">%4</span>"_s.arg(
                        kText().name(), c.t.toHtmlEscaped(), kMuted().name(), c.trans.toHtmlEscaped()));
                column->addWidget(line);
            }
        }
        if (entry.grammar && !entry.grammar->isEmpty()) {
            column->addWidget(section(u"Grammar"_s));
            column->addWidget(label(*entry.grammar, 14));
        }
        buildConjugation(column);
        if (!entry.corpus.isEmpty()) {
            column->addWidget(section(u"From real texts"_s));
            for (const CorpusLine& line : entry.corpus) {
                auto* texts = new QVBoxLayout;
                texts->setSpacing(1);
                texts->addWidget(label(line.t, 14));
                if (line.tag) {
                    auto* tag = label(corpusTagLine(m_services.l10n(), *line.tag), 11, true);
                    tag->setObjectName(u"corpusTag"_s);
                    texts->addWidget(tag);
                }
                column->addLayout(texts);
            }
        }
        if (!entry.quotes.isEmpty()) {
            column->addWidget(section(u"In literature"_s));
            for (const Quote& quote : entry.quotes) {
                auto* texts = new QVBoxLayout;
                texts->setSpacing(1);
                texts->addWidget(italic(quote.text, 14));
                if (!quote.src.isEmpty()) texts->addWidget(label(quote.src, 11, true));
                column->addLayout(texts);
            }
        }
    }

    void buildConjugation(QVBoxLayout* column) {
        const auto tables = m_controller->conjugationTables();
        const auto& full = m_controller->conjugation();
        if (!full && tables.isEmpty()) return;
        column->addWidget(section(u"Conjugation"_s));
        if (full) {
            auto* forms =
                label(u"particípio "_s + full->participio + u" · gerúndio "_s + full->gerundio, 13, true);
            forms->setObjectName(u"verbalForms"_s);
            column->addWidget(forms);
            auto* chips = new QHBoxLayout;
            chips->setSpacing(6);
            for (const TenseGroup& group : tenseGroups()) {
                auto* chip = new PillChip(t(group.name));
                chip->setObjectName(u"tenseGroupChip"_s);
                chip->setProperty("group", group.name);
                chip->setChecked(group.name == m_controller->tenseGroup());
                connect(chip, &PillChip::clicked, m_controller,
                        [c = m_controller, name = group.name] { c->selectTenseGroup(name); });
                chips->addWidget(chip);
            }
            chips->addStretch(1);
            column->addLayout(chips);
        }
        for (const auto& [key, forms] : tables)
            column->addWidget(new ConjTable(m_services.l10n(), key, forms));
    }

    void buildWiki(QVBoxLayout* column) {
        if (!m_controller->hasWiki()) return;
        column->addWidget(section(u"Wikipedia"_s));
        if (const auto& pt = m_controller->wikiPt()) column->addWidget(wikiCard(*pt, u"pt"_s));
        if (const auto& en = m_controller->wikiEn()) column->addWidget(wikiCard(*en, u"en"_s));
        column->addWidget(label(t(u"Summaries from Wikipedia, CC BY-SA."_s), 11, true));
        if (!m_controller->picture()) {
            auto* add = new QPushButton(t(u"Add a picture to remember it"_s));
            add->setObjectName(u"addPicture"_s);
            connect(add, &QPushButton::clicked, m_controller,
                    [c = m_controller] { detach(c->attachPicture(false), "add picture"); });
            column->addWidget(add, 0, Qt::AlignLeft);
        }
    }

    QWidget* wikiCard(const WikiEntry& wiki, const QString& slot) {
        auto* inner = new QWidget;
        auto* lines = new QVBoxLayout(inner);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        // The slot says which language it is when the summary does not.
        top->addWidget(tagChip((wiki.lang.isEmpty() ? slot : wiki.lang).toUpper(), true), 0,
                       Qt::AlignVCenter);
        top->addWidget(label(wiki.title, 15, false, QFont::DemiBold), 1);
        lines->addLayout(top);
        lines->addWidget(label(wiki.extract, 13));
        if (!wiki.url.isEmpty()) {
            auto* read = new QPushButton(t(u"Read the article"_s));
            read->setObjectName(u"readWiki"_s);
            connect(read, &QPushButton::clicked, this, [url = wiki.url] { openExternal(QUrl(url)); });
            lines->addWidget(read, 0, Qt::AlignLeft);
        }
        auto* panel = new Panel(inner, 12);
        panel->setObjectName(u"wikiCard"_s);
        panel->setProperty("lang", slot);
        return panel;
    }

    QWidget* section(const QString& text) {
        auto* l = new SectionLabel(m_services.l10n(), text);
        l->setContentsMargins(0, 12, 0, 2);
        return l;
    }

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_noticeHost;
    AppServices& m_services;
    EntryController* m_controller;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    SpeakerButton* m_speaker = nullptr;
    QToolButton* m_star = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_share = nullptr;
};

} // namespace

// ---- SpeakerButton

SpeakerButton::SpeakerButton(int size, QWidget* parent) : QAbstractButton(parent), m_size(size) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_heldFired = true;
        emit held();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_heldFired = false;
        m_hold.start();
    });
    connect(this, &QAbstractButton::released, this, [this] { m_hold.stop(); });
    // A release after the hold already played slowly is not also a tap.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_heldFired) emit tapped();
    });
}

QSize SpeakerButton::sizeHint() const {
    return {m_size, m_size};
}

void SpeakerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kAccent(), isDown() ? 0.22 : 0.12));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintIcon(painter, QRectF(rect()), kSpeaker, m_size * 0.6, kAccent());
}

void showEntrySheet(QWidget* host, AppServices& services, const DeckCard& card) {
    auto* view = new EntryView(host, services, card);
    auto* sheet = new BottomSheet(host, view);
    sheet->setObjectName(u"entryBottomSheet"_s);
    view->setNoticeHost(sheet);
    sheet->open();
    view->controller()->start();
}

} // namespace lg
