/*
 * Builds the New card form. FormField pairs a translated caption with a single-line or multi-line
 * input and reports typing and Enter through signals. NewCardPage stacks four such fields above an
 * add button and passes each field's text to the matching controller setter. A save starts from
 * the button or from Enter in a single-line field. refresh redraws the title, intro and button
 * from the controller on changed(). On saved() the page shows a snackbar and finishes its route
 * frame with true, and startEditing fills the controller first and then copies its texts into the
 * fields.
 */
#include "pages/new_card/new_card_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "ui/elided_label.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

} // namespace

FormField::FormField(const L10n& l10n, const QString& label, const QString& hint, bool required, int lines,
                     bool autofocus, QWidget* parent)
    : QWidget(parent), m_l10n(l10n), m_label(label), m_hint(hint), m_required(required), m_autofocus(autofocus) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    m_caption = new ToneLabel({}, 13, Tone::text, QFont::DemiBold, this);
    m_caption->setWordWrap(false);
    captionRow->addWidget(m_caption, 0, Qt::AlignBaseline);
    // Only optional fields get the small "optional" caption; retranslate checks for it before
    // setting its text.
    if (!required) {
        m_optional = new ToneLabel({}, 11.5, Tone::muted, QFont::Normal, this);
        m_optional->setWordWrap(false);
        captionRow->addWidget(m_optional, 0, Qt::AlignBaseline);
    }
    captionRow->addStretch(1);
    column->addLayout(captionRow);

    if (lines > 1) {
        auto* edit = new QPlainTextEdit(this);
        // Tab moves on to the next field instead of being typed into the text.
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // The multi-line input has no submitted signal, so Enter there adds a new line instead of
        // saving.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { emit textChanged(edit->toPlainText()); });
        m_input = edit;
    } else {
        auto* edit = new QLineEdit(this);
        connect(edit, &QLineEdit::textChanged, this, &FormField::textChanged);
        // Enter in a single-line field emits submitted, which the page connects to save.
        connect(edit, &QLineEdit::returnPressed, this, &FormField::submitted);
        m_input = edit;
    }
    m_input->setObjectName(u"fieldInput"_s);
    column->addWidget(m_input);
    // The callback restyles the input and sizes a multi-line one. For example, with 2 lines, a
    // line spacing of 20 and a document margin of 4, the height is 40 + 12 + 2 + 8 = 62.
    followLook(m_input, [this, lines] {
        restyle();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(m_input)) {
            const QFontMetrics metrics(uiFont(15));
            // The text lines, the field's padding and border, and the document's own margin.
            edit->setFixedHeight(metrics.lineSpacing() * lines + 2 * 6 + 2 +
                                 2 * int(edit->document()->documentMargin()));
        }
    });
    // Texts are set once now and again on every language change.
    retranslate();
    connect(&l10n, &L10n::languageChanged, this, &FormField::retranslate);
}

QString FormField::text() const {
    // The constructor creates only these two input types, so anything that is not a QPlainTextEdit
    // is a QLineEdit.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_input)) return edit->toPlainText();
    return static_cast<QLineEdit*>(m_input)->text();
}

void FormField::setText(const QString& text) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_input)) edit->setPlainText(text);
    else static_cast<QLineEdit*>(m_input)->setText(text);
}

void FormField::retranslate() {
    m_caption->setText(m_l10n.t(m_label));
    if (m_optional) m_optional->setText(m_l10n.t(u"optional"_s));
    if (auto* edit = qobject_cast<QPlainTextEdit*>(m_input)) edit->setPlaceholderText(m_l10n.t(m_hint));
    else static_cast<QLineEdit*>(m_input)->setPlaceholderText(m_l10n.t(m_hint));
    m_input->setAccessibleName(m_l10n.t(m_label));
}

void FormField::restyle() {
    // The application sheet gives the panel fill and the outline that turns accent on focus.
    m_input->setStyleSheet(u"font-size: %1px;"_s.arg(qRound(15 * uiTextScale())));
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::PlaceholderText, withAlpha(kMuted(), 0.7));
    m_input->setPalette(palette);
}

NewCardPage::NewCardPage(AppServices& services, PageHost& host, QWidget* parent)
    : QWidget(parent), m_controller(new NewCardController(services, this)) {
    const L10n& l10n = m_controller->l10n();
    Q_UNUSED(host);
    setObjectName(u"newCardPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const RouteTitleBar bar = makeRouteTitleBar(l10n, u"newCardTitle"_s, this);
    m_title = bar.title;
    column->addWidget(bar.bar);

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* form = new QVBoxLayout(inner);
    form->setContentsMargins(16, 8, 16, 24);
    form->setSpacing(16);

    m_intro = new TextBlock({}, 13, Tone::muted, 145, inner);
    m_intro->setObjectName(u"newCardIntro"_s);
    form->addWidget(m_intro);

    // Each entry holds a pointer to the controller setter that receives the field's text.
    struct FieldInfo {
        const char16_t* label;
        const char16_t* hint;
        bool required;
        int lines;
        bool autofocus;
        const char16_t* name;
        void (NewCardController::*set)(const QString&);
    };
    // The order matters: startEditing copies the texts into m_fields by index as term, meaning,
    // example, note.
    const FieldInfo fields[] = {
        {u"Portuguese", u"o empreiteiro", true, 1, true, u"fieldTerm", &NewCardController::setTerm},
        {u"What it means to you", u"the builder running the works", true, 1, false, u"fieldMeaning",
         &NewCardController::setMeaning},
        {u"A sentence you met it in", u"O empreiteiro vem na segunda.", false, 2, false, u"fieldExample",
         &NewCardController::setExample},
        {u"Note", u"who said it, when, why it matters", false, 1, false, u"fieldNote", &NewCardController::setNote},
    };
    for (const FieldInfo& info : fields) {
        auto* field = new FormField(l10n, QString::fromUtf16(info.label), QString::fromUtf16(info.hint), info.required,
                                 info.lines, info.autofocus, inner);
        field->setObjectName(QString::fromUtf16(info.name));
        const auto set = info.set;
        // The controller is the connection context, and the member pointer calls the setter chosen
        // in the table.
        connect(field, &FormField::textChanged, m_controller, [this, set](const QString& text) { (m_controller->*set)(text); });
        connect(field, &FormField::submitted, this, &NewCardPage::save);
        form->addWidget(field);
        m_fields.append(field);
        // The route gives the page the focus when it opens; it goes on to the first field.
        if (info.autofocus) setFocusProxy(field->input());
    }

    m_add = new QPushButton(inner);
    m_add->setObjectName(u"newCardAdd"_s);
    m_add->setProperty("primary", true);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, &NewCardPage::save);
    form->addWidget(m_add);
    form->addStretch(1);
    scroller->setWidget(inner);
    column->addWidget(scroller, 1);

    connect(m_controller, &NewCardController::changed, this, &NewCardPage::refresh);
    connect(m_controller, &NewCardController::saved, this, [this] {
        Snackbar::show(window(), m_controller->editing() ? m_controller->l10n().t(u"Changes saved"_s)
                                                         : m_controller->l10n().t(u"Added — it comes back for review"_s));
        // The route frame is finished only when the page sits in one; otherwise only the snackbar
        // appears.
        if (RouteFrame* frame = RouteFrame::of(this)) frame->finish(true);
    });
    connect(m_controller, &NewCardController::failed, this,
            [this](const QString& message) { Snackbar::show(window(), message); });
    refresh();
}

void NewCardPage::startEditing(const DeckCard& card) {
    m_controller->startEditing(card);
    const NewCardController::State& s = m_controller->state();
    const QString texts[] = {s.term, s.meaning, s.example, s.note};
    // The i < 4 bound keeps the index inside the texts array even if more fields were added.
    for (int i = 0; i < m_fields.size() && i < 4; ++i) m_fields[i]->setText(texts[i]);
}

void NewCardPage::refresh() {
    const bool saving = m_controller->state().saving;
    const bool editing = m_controller->editing();
    const L10n& l10n = m_controller->l10n();
    m_title->setText(editing ? l10n.t(u"Edit card"_s) : l10n.t(u"New card"_s));
    m_intro->setText(l10n.t(u"Your own words, kept apart from the taught deck and scheduled the same way."_s));
    m_add->setText(saving ? l10n.t(u"Saving…"_s) : editing ? l10n.t(u"Save changes"_s) : l10n.t(u"Add to my deck"_s));
    // After a successful save, saving stays true, so the button stays disabled while the page
    // closes.
    m_add->setEnabled(!saving);
}

void NewCardPage::save() {
    // Repeated presses are harmless: _save returns at once while a save is already running.
    detach(m_controller->_save(), "new card save");
}

} // namespace lg
