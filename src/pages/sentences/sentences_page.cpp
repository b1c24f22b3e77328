/*
 * Builds the Sentences page once and redraws it from the controller's state. The constructor lays
 * out the title bar, the intro, an error panel, a spinner and a scrollable exercise, then connects
 * changed() to render(). render() picks which of those three parts to show and refreshes every
 * text in the current language. Typing reaches the controller through setTyped, while the action
 * button, the field's event filter and keyPressEvent turn clicks and Enter into _check or _next.
 * m_phase records what render last drew, so the focus moves only when the phase changes.
 */
#include "pages/sentences/sentences_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/route_frame.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

inline constexpr IconGlyph kCheckCircle{0xe86c};
inline constexpr IconGlyph kCancel{0xe5c9};
inline constexpr IconGlyph kSpeaker{0xe050};

} // namespace

// Example: a gap of four kBlank characters becomes "_", thin space, "_", thin space, "_", thin
// space, "_", which is seven characters. Every other character is copied as is. The reserve of
// twice the size is an upper bound, since each input character yields at most two.
QString SentencesPage::shownSentence(const QString& sentence) {
    QString shown;
    shown.reserve(sentence.size() * 2);
    for (qsizetype i = 0; i < sentence.size(); ++i) {
        if (sentence[i] != QChar(SentencesController::kBlank)) {
            shown += sentence[i];
            continue;
        }
        // Thin spaces between the low lines of one gap.
        if (i > 0 && sentence[i - 1] == QChar(SentencesController::kBlank)) shown += u'\u2009';
        shown += u'_';
    }
    return shown;
}

SentencesPage::SentencesPage(AppServices& services, PageHost& host, QWidget* parent, std::optional<quint32> seed)
    : QWidget(parent), m_controller(new SentencesController(services, seed, this)) {
    Q_UNUSED(host);
    setObjectName(u"sentencesPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 16, 16);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    // The left margin of 8 here plus the page layout's 8 below brings the content to 16.
    bar->addWidget(makeBackButton(m_controller->l10n(), this), 0, Qt::AlignVCenter);
    m_title = new ElidedLabel(this);
    followLook(m_title, [this] { m_title->setTextFont(uiFont(20, QFont::Bold)); });
    bar->addWidget(m_title, 1, Qt::AlignVCenter);
    m_score = new ToneLabel({}, 14, Tone::muted, QFont::Normal, this);
    m_score->setObjectName(u"sentencesScore"_s);
    m_score->setWordWrap(false);
    bar->addWidget(m_score, 0, Qt::AlignVCenter);
    column->addLayout(bar);

    // Everything under the title bar lines up 16 from the left, past the back button's margin.
    auto* page = new QVBoxLayout;
    page->setContentsMargins(8, 6, 0, 0);
    page->setSpacing(0);
    m_intro = new ToneLabel({}, 13, Tone::muted, QFont::Normal, this);
    page->addWidget(m_intro);
    page->addSpacing(14);

    m_errorBox = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    m_error = new ToneLabel({}, 14, Tone::warn);
    m_error->setObjectName(u"sentencesError"_s);
    errorColumn->addWidget(new Panel(m_error, 16));
    errorColumn->addStretch(1);
    // The error box, the spinner and the exercise each take stretch 1. render() shows exactly one
    // of them at a time, so the visible one fills the space.
    page->addWidget(m_errorBox, 1);

    m_spinner = new Spinner(32, this);
    m_spinner->setObjectName(u"sentencesSpinner"_s);
    page->addWidget(m_spinner, 1, Qt::AlignCenter);

    m_exercise = new QScrollArea(this);
    m_exercise->setObjectName(u"sentencesExercise"_s);
    m_exercise->setFrameShape(QFrame::NoFrame);
    // The inner widget resizes with the area and horizontal scrolling is off, so long sentences
    // wrap to the width and only scroll vertically.
    m_exercise->setWidgetResizable(true);
    m_exercise->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_exercise->setWidget(buildExercise());
    page->addWidget(m_exercise, 1);

    page->addSpacing(8);
    m_attribution = new ToneLabel({}, 11, Tone::muted, QFont::Normal, this);
    m_attribution->setObjectName(u"sentencesAttribution"_s);
    m_attribution->setAlignment(Qt::AlignHCenter);
    page->addWidget(m_attribution);
    column->addLayout(page, 1);

    // Connected before initState starts, because _next emits changed() straight away to bring up
    // the spinner.
    connect(m_controller, &SentencesController::changed, this, &SentencesPage::render);
    // Draws the empty state once, so titles and texts are set before the first changed().
    render();
    detach(m_controller->initState(), "sentences start");
}

QWidget* SentencesPage::buildExercise() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* sentenceBox = new QWidget;
    auto* sentenceColumn = new QVBoxLayout(sentenceBox);
    sentenceColumn->setContentsMargins(0, 0, 0, 0);
    sentenceColumn->setSpacing(10);
    // The sentence and its translation come from the service: plain text, as they are.
    m_sentence = new TextBlock({}, 18, Tone::text, 150);
    m_sentence->setObjectName(u"sentencesText"_s);
    sentenceColumn->addWidget(m_sentence);
    m_translation = new ToneLabel({}, 14, Tone::muted);
    m_translation->setObjectName(u"sentencesTranslation"_s);
    sentenceColumn->addWidget(m_translation);
    column->addWidget(new Panel(sentenceBox, 18));

    m_field = new QLineEdit(inner);
    m_field->setObjectName(u"sentencesAnswer"_s);
    followLook(m_field, [this] {
        // The colours and the scaled size are written into the sheet as fixed values: at a text
        // scale of 1.25 the font is 16 × 1.25 = 20 px.
        m_field->setStyleSheet(u"QLineEdit { background: %1; color: %2; border: none; border-radius: 12px;"
                               " padding: 12px 14px; font-size: %3px; }"_s.arg(cssColour(kPanel()), cssColour(kText()))
                                   .arg(qRound(16 * uiTextScale())));
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::PlaceholderText, withAlpha(kMuted(), 0.7));
        m_field->setPalette(palette);
    });
    // Each edit is copied into state.typed. render() compares against it, so it does not write it
    // back.
    connect(m_field, &QLineEdit::textChanged, m_controller, &SentencesController::setTyped);
    // Enter in the field checks and goes no further: the field lets Return through to the page,
    // which would take it as the move to the next sentence.
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    auto* verdictBox = new QWidget;
    auto* row = new QHBoxLayout(verdictBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_verdictIcon = new QLabel;
    m_verdictIcon->setFixedSize(26, 26);
    row->addWidget(m_verdictIcon, 0, Qt::AlignVCenter);
    m_verdict = new ToneLabel({}, 15, Tone::text, QFont::DemiBold);
    m_verdict->setObjectName(u"sentencesVerdict"_s);
    row->addWidget(m_verdict, 1, Qt::AlignVCenter);
    m_speaker = iconButton(kSpeaker, 22, Tone::accent, QString());
    m_speaker->setObjectName(u"sentencesSpeak"_s);
    connect(m_speaker, &QToolButton::clicked, m_controller, &SentencesController::speak);
    row->addWidget(m_speaker, 0, Qt::AlignVCenter);
    m_verdictPanel = new Panel(verdictBox, 12);
    m_verdictPanel->setObjectName(u"sentencesVerdictPanel"_s);
    followLook(m_verdictIcon, [this] { showVerdictIcon(); });
    column->addWidget(m_verdictPanel);

    m_action = primaryButton({}, inner);
    m_action->setObjectName(u"sentencesAction"_s);
    m_action->setMinimumHeight(44);
    // One button serves both steps. Without a verdict it checks the answer; with one it starts the
    // next sentence.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_controller->state().verdict)
            detach(m_controller->_next(), "next sentence");
        else
            m_controller->_check();
    });
    column->addWidget(m_action);
    column->addStretch(1);
    return inner;
}

void SentencesPage::render() {
    const SentencesController::State& s = m_controller->state();
    const L10n& l10n = m_controller->l10n();
    m_title->setText(l10n.t(u"Sentences"_s));
    m_score->setText(QString::number(s.right) + u" / "_s + QString::number(s.total));
    m_intro->setText(l10n.t(u"Real sentences, one gap each. Type the missing word — accents optional."_s));
    m_attribution->setText(l10n.t(u"Lingrove's own sentences"_s));

    // An error shows only the error box. With no error and no sentence, only the spinner shows.
    // With a sentence, only the exercise shows.
    m_errorBox->setVisible(s.error.has_value());
    m_error->setText(s.error ? l10n.t(*s.error) : QString());
    m_spinner->setVisible(!s.error && !s.current);
    m_exercise->setVisible(!s.error && s.current);
    // m_phase drops back to waiting, so the next sentence is always a change of phase and takes
    // the focus.
    if (!s.current) {
        m_phase = Phase::waiting;
        return;
    }

    const bool judged = s.verdict.has_value();
    // Before the check the gapped sentence is shown; after it, the full one. The accessible name
    // gets the text without the thin spaces and low lines.
    const QString sentence = judged ? s.current->src : s.masked;
    m_sentence->setText(shownSentence(sentence));
    m_sentence->setAccessibleName(sentence);
    m_translation->setText(s.current->dst);

    m_field->setVisible(!judged);
    m_field->setPlaceholderText(l10n.t(u"The missing word…"_s));
    // Only a text the controller changed (cleared for a new sentence) is written back, so typing
    // keeps its cursor.
    if (m_field->text() != s.typed) m_field->setText(s.typed);

    m_verdictPanel->setVisible(judged);
    if (judged) {
        const bool right = *s.verdict;
        showVerdictIcon();
        // A wrong answer shows the blanked word, for example "It was: comprou".
        m_verdict->setText(right ? l10n.t(u"Right!"_s) : l10n.t(u"It was"_s) + u": "_s + s.answer);
        setButtonTip(m_speaker, l10n.t(u"Listen"_s));
    }
    m_action->setText(judged ? l10n.t(u"Next sentence"_s) : l10n.t(u"Check"_s));

    // The field takes the focus for typing; once judged, the button does, and Enter or Space moves
    // on. Only a change of phase moves the focus; while the next sentence loads the button is
    // hidden and the focus may have gone to the window, so that counts as this page's too.
    QWidget* target = judged ? static_cast<QWidget*>(m_action) : m_field;
    // Focusing the page, for example when it is shown, passes the focus on to the field or the
    // button, whichever fits the phase.
    setFocusProxy(target);
    const Phase phase = judged ? Phase::judged : Phase::typing;
    if (phase != m_phase) {
        m_phase = phase;
        QWidget* focus = QApplication::focusWidget();
        // The focus is this page's when nothing has it, when it is the page itself or something
        // inside it, or when it is a widget that contains the page, such as the window. Focus
        // elsewhere is left where it is.
        const bool ours = !focus || focus == this || isAncestorOf(focus) || focus->isAncestorOf(this);
        if (isVisible() && ours) target->setFocus(Qt::OtherFocusReason);
    }
}

bool SentencesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Auto-repeats are swallowed too, but only a fresh press checks, so holding Enter
            // cannot judge and then run on.
            if (!key->isAutoRepeat()) m_controller->_check();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SentencesPage::keyPressEvent(QKeyEvent* event) {
    // Enter after a verdict moves on; a held key repeating from the check does not skip the answer.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Besides a verdict, a current sentence is required, so Enter while the next one loads does
    // nothing.
    if (enter && !event->isAutoRepeat() && m_controller->state().verdict && m_controller->state().current) {
        detach(m_controller->_next(), "next sentence");
        return;
    }
    QWidget::keyPressEvent(event);
}

void SentencesPage::showVerdictIcon() {
    // Called from render() and on a change of look. Without a verdict the icon is left as it is,
    // since its panel is hidden then.
    const std::optional<bool>& verdict = m_controller->state().verdict;
    if (!verdict) return;
    // Drawn at the widget's device pixel ratio, so the icon stays sharp on high-density screens.
    m_verdictIcon->setPixmap(iconPixmap(*verdict ? kCheckCircle : kCancel, 24, *verdict ? kAccent() : kRed(), true,
                                        devicePixelRatioF()));
}

} // namespace lg
