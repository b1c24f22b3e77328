#include "pages/sentences/sentences_page.h"

#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/route_frame.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

inline constexpr IconGlyph kCheckCircle{0xe86c};
inline constexpr IconGlyph kCancel{0xe5c9};
inline constexpr IconGlyph kSpeaker{0xe050};

// The sentence as rich text. The gap's full-width low lines are drawn as spaced low lines, one
// per letter: the usual desktop fonts have no glyph for the full-width form.
QString sentenceHtml(const QString& sentence) {
    static const QRegularExpression gap(u"\\x{FF3F}+"_s);
    QString html;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : gap.globalMatch(sentence)) {
        html += sentence.mid(from, match.capturedStart() - from).toHtmlEscaped();
        html += u"<span style=\"letter-spacing:3px\">"_s + QString(match.capturedLength(), u'_') + u"</span>"_s;
        from = match.capturedEnd();
    }
    html += sentence.mid(from).toHtmlEscaped();
    return u"<p style=\"line-height:150%\">"_s + html + u"</p>"_s;
}

QLabel* label(const QString& text, double size, const QColor& colour, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(text);
    l->setFont(uiFont(size, weight));
    l->setWordWrap(true);
    l->setStyleSheet(u"color: %1; background: transparent;"_s.arg(cssColour(colour)));
    return l;
}

} // namespace

SentencesPage::SentencesPage(AppServices& services, PageHost& host, QWidget* parent, std::optional<quint32> seed)
    : QWidget(parent), m_l10n(services.l10n()), m_controller(new SentencesController(services, seed, this)) {
    Q_UNUSED(host);
    setObjectName(u"sentencesPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 16, 16);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(makeBackButton(m_l10n, this), 0, Qt::AlignVCenter);
    m_title = new ElidedLabel(this);
    m_title->setTextFont(uiFont(20, QFont::Bold));
    bar->addWidget(m_title, 1, Qt::AlignVCenter);
    m_score = new QLabel(this);
    m_score->setObjectName(u"sentencesScore"_s);
    m_score->setFont(uiFont(14));
    bar->addWidget(m_score, 0, Qt::AlignVCenter);
    column->addLayout(bar);

    // Everything under the title bar lines up 16 from the left, past the back button's margin.
    auto* page = new QVBoxLayout;
    page->setContentsMargins(8, 6, 0, 0);
    page->setSpacing(0);
    m_intro = label(QString(), 13, kMuted());
    page->addWidget(m_intro);
    page->addSpacing(14);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_body, 1);
    page->addSpacing(8);
    m_attribution = new QLabel(this);
    m_attribution->setObjectName(u"sentencesAttribution"_s);
    m_attribution->setFont(uiFont(11));
    m_attribution->setAlignment(Qt::AlignHCenter);
    page->addWidget(m_attribution);
    column->addLayout(page, 1);

    connect(m_controller, &SentencesController::changed, this, &SentencesPage::rebuild);
    connect(&services.notifiers(), &Notifiers::themeChanged, this, &SentencesPage::rebuild);
    connect(&services.notifiers(), &Notifiers::settingsChanged, this, &SentencesPage::rebuild);
    rebuild();
    detach(m_controller->initState(), "sentences start");
}

QString SentencesPage::t(const QString& english) const {
    return m_l10n.t(english);
}

void SentencesPage::retranslate() {
    const SentencesController::State& s = m_controller->state();
    m_title->setText(t(u"Sentences"_s));
    m_score->setText(QString::number(s.right) + u" / "_s + QString::number(s.total));
    m_score->setStyleSheet(u"color: %1;"_s.arg(cssColour(kMuted())));
    m_intro->setText(t(u"Real sentences, one gap each. Type the missing word — accents optional."_s));
    m_intro->setStyleSheet(u"color: %1;"_s.arg(cssColour(kMuted())));
    m_attribution->setText(t(u"Tatoeba · CC-BY"_s));
    m_attribution->setStyleSheet(u"color: %1;"_s.arg(cssColour(kMuted())));
}

void SentencesPage::rebuild() {
    retranslate();
    const SentencesController::State& s = m_controller->state();
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = !focus || focus == this || isAncestorOf(focus);

    if (m_content) {
        // The old content may hold the button whose click led here.
        m_content->hide();
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    setFocusProxy(nullptr);

    QWidget* content = nullptr;
    if (s.error) {
        auto* inner = new QWidget;
        auto* box = new QVBoxLayout(inner);
        box->setContentsMargins(0, 0, 0, 0);
        QLabel* error = label(t(*s.error), 14, kWarn());
        error->setObjectName(u"sentencesError"_s);
        box->addWidget(error);
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new Panel(inner, 16));
        column->addStretch(1);
        content = holder;
    } else if (!s.current) {
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->addStretch(1);
        auto* spinner = new Spinner(32, holder);
        spinner->setObjectName(u"sentencesSpinner"_s);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch(1);
        content = holder;
    } else {
        content = _exercise();
    }
    m_content = content;
    m_body->addWidget(content, 1);
    content->show();

    // The field takes the focus for typing; once judged, the button does, so Space moves on
    // while Enter, meant for checking, does nothing.
    QWidget* target = content->findChild<QLineEdit*>(u"sentencesAnswer"_s);
    if (!target) target = content->findChild<QPushButton*>(u"sentencesAction"_s);
    if (target) {
        setFocusProxy(target);
        if (hadFocus && isVisible()) target->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* SentencesPage::_exercise() {
    const SentencesController::State& s = m_controller->state();
    const bool judged = s.verdict.has_value();

    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(u"sentencesExercise"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* sentenceBox = new QWidget;
    auto* sentenceColumn = new QVBoxLayout(sentenceBox);
    sentenceColumn->setContentsMargins(0, 0, 0, 0);
    sentenceColumn->setSpacing(10);
    const QString shown = judged ? s.current->src : s.masked;
    QLabel* sentence = label(QString(), 18, kText());
    sentence->setObjectName(u"sentencesText"_s);
    sentence->setTextFormat(Qt::RichText);
    sentence->setText(sentenceHtml(shown));
    sentence->setAccessibleName(shown);
    sentenceColumn->addWidget(sentence);
    QLabel* translation = label(s.current->dst, 14, kMuted());
    translation->setObjectName(u"sentencesTranslation"_s);
    sentenceColumn->addWidget(translation);
    column->addWidget(new Panel(sentenceBox, 18));

    if (!judged) {
        auto* field = new QLineEdit(inner);
        field->setObjectName(u"sentencesAnswer"_s);
        field->setPlaceholderText(t(u"The missing word…"_s));
        field->setText(s.typed);
        field->setStyleSheet(
            u"QLineEdit { background: %1; color: %2; border: none; border-radius: 12px;"
            " padding: 12px 14px; font-size: %3px; }"_s.arg(cssColour(kPanel()), cssColour(kText()))
                .arg(qRound(16 * uiTextScale())));
        QPalette palette = field->palette();
        palette.setColor(QPalette::PlaceholderText, withAlpha(kMuted(), 0.7));
        field->setPalette(palette);
        connect(field, &QLineEdit::textChanged, m_controller, &SentencesController::setTyped);
        connect(field, &QLineEdit::returnPressed, m_controller, &SentencesController::_check);
        column->addWidget(field);
    } else {
        const bool right = *s.verdict;
        auto* verdictBox = new QWidget;
        auto* row = new QHBoxLayout(verdictBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(right ? kCheckCircle : kCancel, 24, right ? kAccent() : kRed(), true,
                                   devicePixelRatioF()));
        icon->setFixedSize(26, 26);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        QLabel* text = label(right ? t(u"Right!"_s) : t(u"It was"_s) + u": "_s + s.answer, 15, kText(),
                             QFont::DemiBold);
        text->setObjectName(u"sentencesVerdict"_s);
        row->addWidget(text, 1, Qt::AlignVCenter);
        auto* speaker = new QToolButton;
        speaker->setObjectName(u"sentencesSpeak"_s);
        speaker->setAutoRaise(true);
        speaker->setCursor(Qt::PointingHandCursor);
        speaker->setIconSize(QSize(22, 22));
        speaker->setIcon(QIcon(iconPixmap(kSpeaker, 22, kAccent(), true, devicePixelRatioF())));
        speaker->setToolTip(t(u"Listen"_s));
        speaker->setAccessibleName(t(u"Listen"_s));
        connect(speaker, &QToolButton::clicked, m_controller, &SentencesController::speak);
        row->addWidget(speaker, 0, Qt::AlignVCenter);
        auto* panel = new Panel(verdictBox, 12);
        panel->setObjectName(u"sentencesVerdictPanel"_s);
        column->addWidget(panel);
    }

    auto* action = new QPushButton(judged ? t(u"Next sentence"_s) : t(u"Check"_s), inner);
    action->setObjectName(u"sentencesAction"_s);
    action->setProperty("primary", true);
    action->setCursor(Qt::PointingHandCursor);
    action->setMinimumHeight(44);
    if (judged) {
        connect(action, &QPushButton::clicked, this, [this] { detach(m_controller->_next(), "next sentence"); });
    } else {
        connect(action, &QPushButton::clicked, m_controller, &SentencesController::_check);
    }
    column->addWidget(action);
    column->addStretch(1);
    scroller->setWidget(inner);
    return scroller;
}

} // namespace lg
