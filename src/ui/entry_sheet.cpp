/*
 * Shows one deck card in a bottom sheet. The sheet holds a header (term, speaker, star, copy,
 * share), the card's own fields, the article sections, Wikipedia summaries and picture controls.
 * EntryView builds every widget once in its constructor. After that, each EntryController::changed
 * signal runs render(), which rewrites texts and visibility in place. List sections draw their
 * rows from RowPool factories, and synonym chips are kept and reused, so repeated renders do not
 * rebuild the page. showEntrySheet sets up the view and the sheet, opens the sheet and only then
 * starts the controller. SpeakerButton tells a tap from a hold with a single-shot timer.
 */
#include "ui/entry_sheet.h"

#include "data/detach.h"
#include "core/study/study_sets.h"
#include "data/l10n.h"
#include "services/vision/vision.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/conj_table.h"
#include "ui/entry_controller.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/layout_helpers.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/pill_chip.h"
#include "ui/row_pool.h"
#include "ui/section_label.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kSpeaker{0xe050};      // volume_up
constexpr IconGlyph kStar{0xe838, 0xe83a}; // star / star_border
constexpr IconGlyph kCopy{0xe14d};         // content_copy
constexpr IconGlyph kShare{0xe80d};        // share
// Fixed height of the picture view, and the height bound used when scaling: a 1040×720 image is
// scaled to fit 520×180 with its aspect ratio kept, which gives 260×180.
constexpr int kPictureHeight = 180;

// A label chip of the card or the article: part of speech, unit, tags, synonyms.
PillChip* tagChip(const QString& text, bool highlighted) {
    // Every label chip gets this object name; the synonym chips in renderArticle replace it with
    // their own.
    PillChip* chip = PillChip::tag(text, highlighted);
    chip->setObjectName(u"labelChip"_s);
    return chip;
}

// A text of the card or the article: plain, as the service or the learner wrote it, and selectable.
ToneLabel* label(const QString& text, double size, Tone tone = Tone::text, QFont::Weight weight = QFont::Normal) {
    // setTextInteractionFlags replaces whatever flags ToneLabel had set, so mouse selection is the
    // only interaction left on these labels.
    auto* l = new ToneLabel(text, size, tone, weight);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// One line of a list section of the article: a main text and a smaller one under it (or beside it).
struct TextRow {
    // widget is the row's container; main and sub are rewritten by the render methods each time
    // the row is reused.
    QWidget* widget;
    ToneLabel* main;
    ToneLabel* sub;
};

// A section of the article: its caption and what follows, shown or hidden together.
struct Section {
    // widget shows or hides the caption and its contents together; body is the column that
    // receives rows after the caption.
    QWidget* widget;
    QVBoxLayout* body;
};

// The sheet's content: built once for the card; every change of the controller's state updates it
// in place, so the reading position and the focus stay where they were.
class EntryView : public QWidget {
  public:
    // m_controller is created with this view as its parent, so it lives exactly as long as the
    // view does.
    EntryView(QWidget* host, AppServices& services, const DeckCard& card)
        : m_host(host), m_controller(new EntryController(services, card, this)) {
        setObjectName(u"entrySheet"_s);
        m_controller->setObjectName(u"entryController"_s);
        // The picker holds the window through a QPointer, which becomes null if that window is
        // destroyed before a photo is picked.
        QPointer<QWidget> window(host->window());
        m_controller->setPhotoPicker([window](bool camera) { return pickPhoto(camera, window); });

        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(u"entryScroll"_s);
        // With a resizable widget, the page follows the viewport's width; combined with the
        // horizontal bar turned off, long text has to wrap rather than scroll sideways.
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outer->addWidget(m_scroll);

        auto* page = new QWidget;
        auto* column = columnOf(page, 0);
        column->setContentsMargins(2, 0, 8, 12);
        column->addLayout(buildHeader());
        auto* body = new QWidget;
        body->setObjectName(u"entryBody"_s);
        auto* parts = columnOf(body, 10);
        parts->setContentsMargins(0, 8, 0, 0);
        buildCardPart(parts);
        buildArticle(parts);
        buildWiki(parts);
        column->addWidget(body);
        column->addStretch(1);
        m_scroll->setWidget(page);

        // Every controller change redraws through render(); nothing is rebuilt, so the scroll
        // position and the focused widget survive.
        connect(m_controller, &EntryController::changed, this, [this] { render(); });
        // A synonym's article opens over this one, on the same window.
        connect(m_controller, &EntryController::openCard, this, [this, &services](const DeckCard& other) {
            // services is captured by reference, so it has to outlive this view; m_host is a
            // QPointer, so nothing opens once the host is gone.
            if (m_host) showEntrySheet(m_host, services, other);
        });
        // Fills in the widgets from the controller's state at construction, before start() is
        // called.
        render();
    }

    EntryController* controller() const { return m_controller; }
    void setNoticeHost(QWidget* host) {
        // Until this is called, the controller's notice signal has no receiver here;
        // showEntrySheet points it at the sheet.
        m_noticeHost = host;
        connect(m_controller, &EntryController::notice, this, [this](const QString& text) { notify(text); });
    }

    [[nodiscard]] QSize sizeHint() const override {
        // Example: a host 800 tall gives 800*75/100 − 44 = 556; a 300-tall host gives 181, which
        // is raised to the 240 floor; with no host the fallback 600 gives 406.
        const int hostHeight = m_host ? m_host->height() : 600;
        // The sheet adds its handle and margins (about 44) around this.
        return {560, std::max(240, hostHeight * 75 / 100 - 44)};
    }

  private:
    // Translates through the controller's L10n, so each render picks up the current interface
    // language.
    [[nodiscard]] QString t(const QString& english) const { return m_controller->l10n().t(english); }

    void notify(const QString& text, int ms = 3000) {
        // Falls back to the host when no notice host has been set or it has already been
        // destroyed.
        Snackbar::show(m_noticeHost ? m_noticeHost.data() : m_host.data(), text, ms);
    }

    QToolButton* headerButton(const QString& name, IconGlyph glyph, const QString& tip) {
        QToolButton* button = iconButton(glyph, 22, Tone::muted, tip);
        button->setObjectName(name);
        // 36×36, the same size as the star and the speaker, so the header row lines up.
        button->setFixedSize(36, 36);
        return button;
    }

    Section addSection(QVBoxLayout* parts, const QString& caption, int spacing = 6) {
        auto* widget = new QWidget;
        auto* layout = columnOf(widget, spacing);
        auto* title = new SectionLabel(m_controller->l10n(), caption);
        title->setContentsMargins(0, 12, 0, 2);
        layout->addWidget(title);
        // The section is added to parts right away, so sections appear in the order they are
        // created.
        parts->addWidget(widget);
        return {widget, layout};
    }

    // A list of two-line rows inside a section, made as the article needs them.
    RowPool<TextRow> textRows(QVBoxLayout* into, double mainSize, Tone subTone, double subSize, bool italic,
                              const QString& subName = {}) {
        // Captures by value, because the pool calls this factory later, after this function has
        // returned, whenever it needs one more row.
        return RowPool<TextRow>([=](int) {
            auto* widget = new QWidget;
            auto* lines = columnOf(widget, 1);
            TextRow row{widget, label({}, mainSize), label({}, subSize, subTone)};
            row.main->setItalic(italic);
            if (!subName.isEmpty()) row.sub->setObjectName(subName);
            lines->addWidget(row.main);
            lines->addWidget(row.sub);
            into->addWidget(widget);
            return row;
        });
    }

    // ---- built once

    QHBoxLayout* buildHeader() {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        const DeckCard& card = m_controller->card();
        // Stretch 1 gives the term all spare width and pushes the buttons to the right.
        auto* term = label(card.term, 26, Tone::text, QFont::DemiBold);
        term->setObjectName(u"entryTerm"_s);
        row->addWidget(term, 1);

        // Only a card with a recording has something to play here.
        if (m_controller->hasRecording()) {
            // m_speaker stays null for cards without a recording; render() checks for that before
            // setting the tooltip.
            m_speaker = new SpeakerButton(36);
            m_speaker->setObjectName(u"speakerButton"_s);
            // A tap plays with false and a hold plays with true, matching the "hold for slow"
            // tooltip set in render().
            connect(m_speaker, &SpeakerButton::tapped, m_controller, [c = m_controller] { c->play(false); });
            connect(m_speaker, &SpeakerButton::held, m_controller, [c = m_controller] { c->play(true); });
            row->addWidget(m_speaker, 0, Qt::AlignTop);
        }

        // Its icon follows the favourite state, so it is drawn here rather than by iconButton.
        m_star = new QToolButton;
        m_star->setObjectName(u"starButton"_s);
        m_star->setAutoRaise(true);
        m_star->setCursor(Qt::PointingHandCursor);
        m_star->setFixedSize(36, 36);
        m_star->setIconSize(QSize(22, 22));
        connect(m_star, &QToolButton::clicked, m_controller, [c = m_controller] { c->toggleFavourite(); });
        followLook(m_star, [this] {
            // Rebuilt from the current muted colour whenever the look changes, and the star icon
            // is redrawn to match.
            m_star->setStyleSheet(u"QToolButton { border: none; background: transparent; border-radius: 18px; }"
                                  "QToolButton:hover, QToolButton:focus { background: %1; }"_s.arg(
                                      cssColour(withAlpha(kMuted(), 0.14))));
            showStar();
        });
        row->addWidget(m_star, 0, Qt::AlignTop);

        // These two tooltips stay in English in every interface language.
        auto* copy = headerButton(u"copyButton"_s, kCopy, u"Copy"_s);
        connect(copy, &QToolButton::clicked, this, [this] {
            QApplication::clipboard()->setText(m_controller->copyText());
            // A one-second notice for copying; the share button uses the 3000 ms default.
            notify(t(u"Copied"_s), 1000);
        });
        row->addWidget(copy, 0, Qt::AlignTop);

        auto* share = headerButton(u"shareButton"_s, kShare, u"Share"_s);
        connect(share, &QToolButton::clicked, this, [this] {
            // No share sheet on the desktop: the clipboard is the nearest thing.
            QApplication::clipboard()->setText(m_controller->shareText());
            notify(t(u"Copied"_s));
        });
        row->addWidget(share, 0, Qt::AlignTop);
        return row;
    }

    void buildCardPart(QVBoxLayout* parts) {
        const DeckCard& card = m_controller->card();
        // The labels of a card never change while its sheet is open.
        auto* chips = new QWidget;
        chips->setObjectName(u"labelChips"_s);
        auto* flow = new FlowLayout(chips);
        // pos and gender are optionals; only the ones present become chips, and their text is
        // translated.
        for (const auto& text : {card.pos, card.gender})
            if (text) flow->addWidget(tagChip(t(*text), false));
        // The unit chip is the only highlighted one, and it shows the translated title of the
        // study set.
        if (card.unit) flow->addWidget(tagChip(t(studySetTitle(*card.unit)), true));
        // Tags are shown as written, untranslated, and empty tags are skipped.
        for (const QString& tag : card.tags)
            if (!tag.isEmpty()) flow->addWidget(tagChip(tag, false));
        // Hidden when no chip was added, so an empty row leaves no gap.
        chips->setVisible(flow->count() > 0);
        parts->addWidget(chips);

        // Left empty here, because the translation can change and renderCardPart sets it.
        m_meaning = label({}, 18);
        m_meaning->setObjectName(u"entryTranslation"_s);
        parts->addWidget(m_meaning);
        m_secondLine = label({}, 14, Tone::muted);
        m_secondLine->setObjectName(u"entrySecondLine"_s);
        parts->addWidget(m_secondLine);
        // The note, the example and the chips are set only here, from the card as it was when the
        // sheet opened.
        auto* note = label(card.note.value_or(QString()), 13, Tone::muted);
        note->setObjectName(u"entryNote"_s);
        note->setVisible(card.note.has_value());
        parts->addWidget(note);
        // The example panel is made only when the card has an example text; its translation line
        // is optional inside it.
        if (card.exT) {
            auto* inner = new QWidget;
            auto* lines = columnOf(inner, 4);
            auto* example = label(*card.exT, 15);
            example->setItalic(true);
            lines->addWidget(example);
            if (card.exTrans) lines->addWidget(label(*card.exTrans, 13, Tone::muted));
            auto* panel = new Panel(inner, 12);
            panel->setObjectName(u"examplePanel"_s);
            parts->addWidget(panel);
        }

        // Built even when there is no picture; renderCardPart shows it once the controller reports
        // one.
        m_picture = new QWidget;
        m_picture->setObjectName(u"cardPicture"_s);
        auto* pictureLines = columnOf(m_picture, 6);
        pictureLines->setContentsMargins(0, 4, 0, 4);
        m_pictureView = new QLabel;
        m_pictureView->setObjectName(u"pictureView"_s);
        m_pictureView->setFixedHeight(kPictureHeight);
        m_pictureView->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pictureLines->addWidget(m_pictureView);
        auto* buttons = new QHBoxLayout;
        m_replace = new QPushButton;
        m_replace->setObjectName(u"replacePicture"_s);
        connect(m_replace, &QPushButton::clicked, m_controller,
                [c = m_controller] { detach(c->attachPicture(true), "replace picture"); });
        m_remove = new QPushButton;
        m_remove->setObjectName(u"removePicture"_s);
        // A dynamic property that style sheets can select on to mark this button apart.
        m_remove->setProperty("destructive", true);
        connect(m_remove, &QPushButton::clicked, m_controller, [c = m_controller] { c->removePicture(); });
        buttons->addWidget(m_replace);
        buttons->addWidget(m_remove);
        buttons->addStretch(1);
        pictureLines->addLayout(buttons);
        parts->addWidget(m_picture);

        // Its text and enabled state depend on whether the card is in the deck, so renderCardPart
        // sets them.
        m_learn = primaryButton({});
        m_learn->setObjectName(u"learnButton"_s);
        connect(m_learn, &QPushButton::clicked, m_controller, [c = m_controller] { detach(c->learn(), "learn card"); });
        parts->addWidget(m_learn, 0, Qt::AlignLeft);
    }

    void buildArticle(QVBoxLayout* parts) {
        // While the card carries no article: writing it, or why it is not there, with Retry.
        m_articleState = new QWidget;
        m_articleState->setObjectName(u"articleState"_s);
        auto* state = new QHBoxLayout(m_articleState);
        state->setContentsMargins(0, 10, 0, 0);
        state->setSpacing(10);
        m_articleSpinner = new Spinner(18);
        state->addWidget(m_articleSpinner);
        m_articleMessage = label({}, 14, Tone::muted);
        m_articleMessage->setObjectName(u"articleMessage"_s);
        state->addWidget(m_articleMessage, 1);
        m_retry = new QPushButton;
        m_retry->setObjectName(u"retryButton"_s);
        connect(m_retry, &QPushButton::clicked, m_controller,
                [c = m_controller] { detach(c->loadArticle(), "entry article"); });
        state->addWidget(m_retry, 0, Qt::AlignVCenter);
        parts->addWidget(m_articleState);

        m_meanings = addSection(parts, u"Meanings"_s);
        QVBoxLayout* meanings = m_meanings.body;
        // The number is fixed when the row is made from its pool index, so the row at index 0
        // always reads "1.", whatever meaning it shows later.
        m_meaningRows.emplace([meanings](int index) {
            auto* widget = new QWidget;
            auto* row = new QHBoxLayout(widget);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            auto* number = new ToneLabel(QString::number(index + 1) + u'.', 14, Tone::muted, QFont::DemiBold);
            number->setWordWrap(false);
            row->addWidget(number, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            TextRow made{widget, label({}, 15), label({}, 12, Tone::muted)};
            texts->addWidget(made.main);
            texts->addWidget(made.sub);
            row->addLayout(texts, 1);
            meanings->addWidget(widget);
            return made;
        });

        m_synonyms = addSection(parts, u"Synonyms"_s);
        auto* synonymBox = new QWidget;
        synonymBox->setObjectName(u"synonymChips"_s);
        m_synonymFlow = new FlowLayout(synonymBox);
        m_synonyms.body->addWidget(synonymBox);

        m_collocations = addSection(parts, u"Collocations"_s);
        QVBoxLayout* collocations = m_collocations.body;
        // The collocation and its translation sit side by side, and the translation takes the
        // spare width.
        m_collocationRows.emplace([collocations](int) {
            auto* widget = new QWidget;
            auto* row = new QHBoxLayout(widget);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(10);
            TextRow made{widget, label({}, 14), label({}, 14, Tone::muted)};
            row->addWidget(made.main);
            row->addWidget(made.sub, 1);
            collocations->addWidget(widget);
            return made;
        });

        m_grammar = addSection(parts, u"Grammar"_s);
        m_grammarText = label({}, 14);
        m_grammar.body->addWidget(m_grammarText);

        m_conjugation = addSection(parts, u"Conjugation"_s);
        m_verbalForms = label({}, 13, Tone::muted);
        m_verbalForms->setObjectName(u"verbalForms"_s);
        m_conjugation.body->addWidget(m_verbalForms);
        m_groupChips = new QWidget;
        auto* chips = new QHBoxLayout(m_groupChips);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(6);
        // One chip per tense group, with the group name stored in the "group" property;
        // renderConjugation reads it back to translate the text and mark the selected chip.
        for (const TenseGroup& group : tenseGroups()) {
            auto* chip = new PillChip({});
            chip->setObjectName(u"tenseGroupChip"_s);
            chip->setProperty("group", group.name);
            connect(chip, &PillChip::clicked, m_controller,
                    [c = m_controller, name = group.name] { c->selectTenseGroup(name); });
            chips->addWidget(chip);
            m_groups.append(chip);
        }
        chips->addStretch(1);
        m_conjugation.body->addWidget(m_groupChips);
        QVBoxLayout* tables = m_conjugation.body;
        const L10n& l10n = m_controller->l10n();
        // l10n is captured by reference, so the factory relies on the controller's L10n staying
        // alive for as long as the pool can make tables.
        m_tables.emplace([tables, &l10n](int) {
            auto* table = new ConjTable(l10n, QString(), {});
            tables->addWidget(table);
            // The table itself serves as the row's widget, so both fields hold the same pointer.
            return TableRow{table, table};
        });

        m_corpus = addSection(parts, u"From real texts"_s);
        // Corpus rows mark their sub line with the "corpusTag" object name; quote rows set their
        // main text in italics.
        m_corpusRows.emplace(textRows(m_corpus.body, 14, Tone::muted, 11, false, u"corpusTag"_s));
        m_quotes = addSection(parts, u"In literature"_s);
        m_quoteRows.emplace(textRows(m_quotes.body, 14, Tone::muted, 11, true));
    }

    void buildWiki(QVBoxLayout* parts) {
        m_wiki = addSection(parts, u"Wikipedia"_s, 10);
        // Two fixed slots, pt then en; renderWiki walks m_wikiCards with its entry and name arrays
        // in this same order.
        for (const QString& slot : {u"pt"_s, u"en"_s}) {
            auto* inner = new QWidget;
            auto* lines = columnOf(inner, 6);
            auto* top = new QHBoxLayout;
            top->setSpacing(8);
            WikiCard card;
            card.lang = tagChip({}, true);
            top->addWidget(card.lang, 0, Qt::AlignVCenter);
            card.title = label({}, 15, Tone::text, QFont::DemiBold);
            top->addWidget(card.title, 1);
            lines->addLayout(top);
            card.extract = label({}, 13);
            lines->addWidget(card.extract);
            card.read = new QPushButton;
            card.read->setObjectName(u"readWiki"_s);
            connect(card.read, &QPushButton::clicked, this, [this, slot] {
                // The summary is looked up when the button is pressed, so the button follows
                // whatever the controller holds at that moment.
                const auto& wiki = slot == u"pt" ? m_controller->wikiPt() : m_controller->wikiEn();
                if (wiki) m_controller->openWiki(*wiki);
            });
            lines->addWidget(card.read, 0, Qt::AlignLeft);
            card.panel = new Panel(inner, 12);
            card.panel->setObjectName(u"wikiCard"_s);
            card.panel->setProperty("lang", slot);
            m_wiki.body->addWidget(card.panel);
            m_wikiCards.append(card);
        }
        m_wikiCredit = label({}, 11, Tone::muted);
        m_wiki.body->addWidget(m_wikiCredit);
        m_addPicture = new QPushButton;
        m_addPicture->setObjectName(u"addPicture"_s);
        connect(m_addPicture, &QPushButton::clicked, m_controller,
                [c = m_controller] { detach(c->attachPicture(false), "add picture"); });
        // Added to parts rather than the Wikipedia section, so it stays in place whether or not
        // the section is visible.
        parts->addWidget(m_addPicture, 0, Qt::AlignLeft);
    }

    // ---- drawn in place

    void render() {
        // Every render rewrites all texts, including captions and tooltips, so a change of
        // interface language is applied everywhere.
        showStar();
        if (m_speaker) m_speaker->setToolTip(t(u"Listen (hold for slow)"_s));
        renderCardPart();
        renderArticle();
        renderWiki();
    }

    void showStar() {
        const bool favourite = m_controller->favourite();
        // A favourite gets the filled glyph (the true flag) in the warning colour; otherwise the
        // outline is drawn in muted. The device pixel ratio keeps the icon sharp on high-density
        // screens.
        m_star->setIcon(QIcon(iconPixmap(kStar, 22, favourite ? kWarn() : kMuted(), favourite, devicePixelRatioF())));
        // A dynamic property that style sheets can select on.
        m_star->setProperty("favourite", favourite);
        setButtonTip(m_star, t(u"Save for later"_s));
    }

    void renderCardPart() {
        m_meaning->setText(m_controller->translation());
        const auto second = m_controller->secondLine();
        m_secondLine->setText(second.value_or(QString()));
        m_secondLine->setVisible(second.has_value());

        const auto& picture = m_controller->picture();
        m_picture->setVisible(picture.has_value());
        // m_shownPicture starts at −1, so the first picture is always read. After that, the file
        // is read again only when the controller's revision differs from the one last shown.
        if (picture && m_shownPicture != m_controller->pictureRevision()) {
            // Read again only when the file changed: the path stays the same when it is replaced.
            m_shownPicture = m_controller->pictureRevision();
            QImageReader reader(*picture);
            reader.setDecideFormatFromContent(true); // kept as .jpg whatever the picked format was
            const QImage image = reader.read();
            m_pictureView->setPixmap(
                image.isNull() ? QPixmap()
                               : QPixmap::fromImage(image.scaled(520, kPictureHeight, Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
        }
        m_replace->setText(t(u"Replace"_s));
        m_remove->setText(t(u"Remove"_s));
        const bool inDeck = m_controller->inDeck();
        m_learn->setText(inDeck ? t(u"In your deck"_s) : t(u"Learn this word"_s));
        // Disabled once the card is in the deck, so the button cannot add it twice.
        m_learn->setEnabled(!inDeck);
    }

    void renderArticle() {
        const DeckCard& card = m_controller->card();
        const bool loading = m_controller->loading();
        // An own card's article is the card part above: nothing is missing.
        m_articleState->setVisible(!card.entry && !m_controller->isOwnCard());
        m_articleSpinner->setVisible(loading);
        // While loading, the message says the article is being written. Otherwise it shows the
        // controller's error, or the default text when there is none.
        m_articleMessage->setText(loading ? t(u"Writing the article…"_s)
                                          : m_controller->error().value_or(t(u"No article for this card yet."_s)));
        // Retry appears only when nothing is loading and the controller says a retry can help.
        m_retry->setVisible(!loading && m_controller->retryHelps());
        m_retry->setText(t(u"Retry"_s));

        const Entry empty;
        // With no article, this empty Entry makes every loop below run zero times; shown then
        // hides every section.
        const Entry& entry = card.entry ? *card.entry : empty;
        const bool shown = card.entry.has_value();

        m_meanings.widget->setVisible(shown && !entry.meanings.isEmpty());
        for (int i = 0; i < entry.meanings.size(); ++i) {
            // Each row is filled by index before the count is passed to show; the same pattern is
            // used for each list below.
            TextRow& row = (*m_meaningRows)[i];
            row.main->setText(entry.meanings[i].trans);
            row.sub->setText(entry.meanings[i].note.value_or(QString()));
            row.sub->setVisible(entry.meanings[i].note.has_value());
        }
        m_meaningRows->show(int(entry.meanings.size()));

        m_synonyms.widget->setVisible(shown && !entry.synonyms.isEmpty());
        // The synonym chips only ever grow in number. Chips beyond the current count are hidden,
        // not deleted, and are reused by later renders.
        while (m_synonymChips.size() < entry.synonyms.size()) {
            PillChip* chip = tagChip({}, false);
            chip->setObjectName(u"synonymChip"_s);
            // Unlike the card's labels, a synonym leads somewhere: pressable, by keyboard too.
            chip->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            chip->setFocusPolicy(Qt::StrongFocus);
            chip->setCursor(Qt::PointingHandCursor);
            // The chip's word at the time of the press: the chips are reused.
            connect(chip, &QAbstractButton::clicked, m_controller, [c = m_controller, chip] {
                // The word is read from the chip's accessible name, which the loop below updates
                // on every render.
                detach(c->openWord(chip->accessibleName()), "synonym article");
            });
            m_synonymFlow->addWidget(chip);
            m_synonymChips.append(chip);
        }
        for (int i = 0; i < m_synonymChips.size(); ++i) {
            const bool used = i < entry.synonyms.size();
            m_synonymChips[i]->setVisible(used);
            if (!used) continue;
            m_synonymChips[i]->setText(entry.synonyms[i]);
            m_synonymChips[i]->setAccessibleName(entry.synonyms[i]);
        }
        // Invalidated so the flow lays itself out again after chips change their text or
        // visibility.
        m_synonymFlow->invalidate();

        m_collocations.widget->setVisible(shown && !entry.collocations.isEmpty());
        for (int i = 0; i < entry.collocations.size(); ++i) {
            TextRow& row = (*m_collocationRows)[i];
            row.main->setText(entry.collocations[i].t);
            row.sub->setText(entry.collocations[i].trans);
        }
        m_collocationRows->show(int(entry.collocations.size()));

        // An empty grammar string counts as no grammar, so the section stays hidden.
        const bool grammar = entry.grammar && !entry.grammar->isEmpty();
        m_grammar.widget->setVisible(shown && grammar);
        m_grammarText->setText(grammar ? *entry.grammar : QString());

        renderConjugation(shown);

        m_corpus.widget->setVisible(shown && !entry.corpus.isEmpty());
        for (int i = 0; i < entry.corpus.size(); ++i) {
            TextRow& row = (*m_corpusRows)[i];
            row.main->setText(entry.corpus[i].t);
            const auto& tag = entry.corpus[i].tag;
            row.sub->setText(tag ? corpusTagLine(m_controller->l10n(), *tag) : QString());
            // The sub line shows only when the corpus item has a tag, formatted by corpusTagLine.
            row.sub->setVisible(tag.has_value());
        }
        m_corpusRows->show(int(entry.corpus.size()));

        m_quotes.widget->setVisible(shown && !entry.quotes.isEmpty());
        for (int i = 0; i < entry.quotes.size(); ++i) {
            TextRow& row = (*m_quoteRows)[i];
            row.main->setText(entry.quotes[i].text);
            row.sub->setText(entry.quotes[i].src);
            // A quote without a source hides its sub line.
            row.sub->setVisible(!entry.quotes[i].src.isEmpty());
        }
        m_quoteRows->show(int(entry.quotes.size()));
    }

    void renderConjugation(bool articleShown) {
        // Each table is a pair of values passed straight to ConjTable::setTense.
        const auto tables = m_controller->conjugationTables();
        const auto& full = m_controller->conjugation();
        // The section shows if there is either a full conjugation or at least one table. The
        // verbal forms and the group chips need the full conjugation.
        m_conjugation.widget->setVisible(articleShown && (full || !tables.isEmpty()));
        m_verbalForms->setVisible(full.has_value());
        m_groupChips->setVisible(full.has_value());
        // These two Portuguese labels are fixed and are not passed through t().
        if (full) m_verbalForms->setText(u"particípio "_s + full->participio + u" · gerúndio "_s + full->gerundio);
        for (PillChip* chip : m_groups) {
            const QString group = chip->property("group").toString();
            chip->setText(t(group));
            chip->setAccessibleName(t(group));
            // Only the chip whose group matches the controller's current tense group is checked.
            chip->setChecked(group == m_controller->tenseGroup());
            // The translated text can change the chip's width, so the layout is told to ask for
            // its size again.
            chip->updateGeometry();
        }
        for (int i = 0; i < tables.size(); ++i) (*m_tables)[i].table->setTense(tables[i].first, tables[i].second);
        m_tables->show(int(tables.size()));
    }

    void renderWiki() {
        const bool hasWiki = m_controller->hasWiki();
        m_wiki.widget->setVisible(hasWiki);
        // Indexed in the same pt, en order in which buildWiki appended m_wikiCards.
        const std::optional<WikiEntry>* entries[] = {&m_controller->wikiPt(), &m_controller->wikiEn()};
        const QString slotNames[] = {u"pt"_s, u"en"_s};
        for (int i = 0; i < m_wikiCards.size(); ++i) {
            WikiCard& card = m_wikiCards[i];
            const std::optional<WikiEntry>& wiki = *entries[i];
            card.panel->setVisible(wiki.has_value());
            if (!wiki) continue;
            // The slot says which language it is when the summary does not.
            const QString lang = (wiki->lang.isEmpty() ? slotNames[i] : wiki->lang).toUpper();
            // Example: an entry in the en slot with an empty lang shows "EN".
            card.lang->setText(lang);
            card.lang->setAccessibleName(lang);
            card.lang->updateGeometry();
            card.title->setText(wiki->title);
            card.extract->setText(wiki->extract);
            // Without a URL the summary has nothing to open, so the read button is hidden.
            card.read->setVisible(!wiki->url.isEmpty());
            card.read->setText(t(u"Read the article"_s));
        }
        m_wikiCredit->setText(t(u"Summaries from Wikipedia, CC BY-SA."_s));
        // The add-picture button shows only when there are summaries and the card has no picture
        // yet.
        m_addPicture->setVisible(hasWiki && !m_controller->picture());
        m_addPicture->setText(t(u"Add a picture to remember it"_s));
    }

    struct TableRow {
        QWidget* widget;
        ConjTable* table;
    };
    // One per Wikipedia slot; all pointers are set in buildWiki before the card is appended.
    struct WikiCard {
        Panel* panel = nullptr;
        PillChip* lang = nullptr;
        ToneLabel* title = nullptr;
        ToneLabel* extract = nullptr;
        QPushButton* read = nullptr;
    };

    // Both hosts are QPointers because either may be destroyed while the view still exists.
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_noticeHost;
    EntryController* m_controller;
    QScrollArea* m_scroll = nullptr;
    SpeakerButton* m_speaker = nullptr;
    QToolButton* m_star = nullptr;

    ToneLabel* m_meaning = nullptr;
    ToneLabel* m_secondLine = nullptr;
    QWidget* m_picture = nullptr;
    QLabel* m_pictureView = nullptr;
    // Revision of the picture last read into m_pictureView; −1 means none has been read yet.
    int m_shownPicture = -1;
    QPushButton* m_replace = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_learn = nullptr;

    QWidget* m_articleState = nullptr;
    Spinner* m_articleSpinner = nullptr;
    ToneLabel* m_articleMessage = nullptr;
    QPushButton* m_retry = nullptr;
    Section m_meanings{};
    // Held in optionals and emplaced in buildArticle, because their factories capture section
    // layouts that exist only from then on.
    std::optional<RowPool<TextRow>> m_meaningRows;
    Section m_synonyms{};
    FlowLayout* m_synonymFlow = nullptr;
    QList<PillChip*> m_synonymChips;
    Section m_collocations{};
    std::optional<RowPool<TextRow>> m_collocationRows;
    Section m_grammar{};
    ToneLabel* m_grammarText = nullptr;
    Section m_conjugation{};
    ToneLabel* m_verbalForms = nullptr;
    QWidget* m_groupChips = nullptr;
    QList<PillChip*> m_groups;
    std::optional<RowPool<TableRow>> m_tables;
    Section m_corpus{};
    std::optional<RowPool<TextRow>> m_corpusRows;
    Section m_quotes{};
    std::optional<RowPool<TextRow>> m_quoteRows;

    Section m_wiki{};
    QList<WikiCard> m_wikiCards;
    ToneLabel* m_wikiCredit = nullptr;
    QPushButton* m_addPicture = nullptr;
};

} // namespace

// ---- SpeakerButton

SpeakerButton::SpeakerButton(int size, QWidget* parent) : QAbstractButton(parent), m_size(size) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Single-shot: one hold fires held once per press. A release before kHoldMs stops the timer,
    // so a short press never fires it.
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_heldFired = true;
        emit held();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        // Cleared on each press, so the previous press's hold does not suppress this press's tap.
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
    // The highlight circle is drawn only while the button is pressed, hovered or focused: 0.22
    // alpha when pressed, 0.12 otherwise.
    if (isDown() || underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kAccent(), isDown() ? 0.22 : 0.12));
        // Inset by one pixel so the antialiased edge is not cut off at the widget's border.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // The icon is 60% of the button: 21.6 for a 36 button.
    paintIcon(painter, QRectF(rect()), kSpeaker, m_size * 0.6, kAccent());
}

void showEntrySheet(QWidget* host, AppServices& services, const DeckCard& card) {
    auto* view = new EntryView(host, services, card);
    auto* sheet = new BottomSheet(host, view);
    sheet->setObjectName(u"entryBottomSheet"_s);
    // The notice host is set before open and start, so any notice raised while the article loads
    // appears over the sheet.
    view->setNoticeHost(sheet);
    sheet->open();
    // Started last, after the sheet is open and every connection is in place, so no change signal
    // from start can be missed.
    view->controller()->start();
}

} // namespace lg
