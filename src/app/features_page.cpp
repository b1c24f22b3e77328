#include "app/features_page.h"

#include "app/drawer.h"
#include "ui/links_config.h"
#include "data/api/service_url.h"
#include "data/l10n.h"
#include "services/app_services.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/tone_label.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/route_frame.h"
#include "ui/text_scale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <string_view>
#include <vector>

namespace lg {

namespace {

// The page's captions: upper case, and not looked up again (their texts already are).
ToneLabel* featureCaption(const QString& text) {
    auto* caption = new ToneLabel(text.toUpper(), 11, Tone::muted, QFont::Bold);
    caption->setLetterSpacing(1.1);
    caption->setObjectName(QStringLiteral("featuresCaption"));
    caption->setContentsMargins(0, 2, 0, 8);
    return caption;
}

class Rule : public QWidget {
  public:
    explicit Rule(int height) { setFixedHeight(height); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), kBorder());
    }
};

TextBlock* secondary(const QString& text) { return new TextBlock(text, 12.5, Tone::muted, 145); }

QWidget* placePanel(const L10n& l10n, const char* emoji, const char* title, const char* text) {
    const auto tr_ = [&l10n](const char* english) { return l10n.t(QString::fromUtf8(english)); };
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(QString::fromUtf8(emoji));
    icon->setFont(uiFont(18));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ToneLabel(tr_(title), 14, Tone::text, QFont::DemiBold));
    texts->addWidget(secondary(tr_(text)));
    row->addLayout(texts, 1);
    return new Panel(inner, 16);
}

struct Point {
    const char* heading;
    const char* text;
};

struct Section {
    const char* caption;
    const char* intro;
    std::vector<Point> points;
};

QWidget* pointsPanel(const L10n& l10n, const std::vector<Point>& points) {
    const auto tr_ = [&l10n](const char* english) { return l10n.t(QString::fromUtf8(english)); };
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bool first = true;
    for (const Point& point : points) {
        if (!first) column->addWidget(new Rule(18));
        first = false;
        column->addWidget(new ToneLabel(tr_(point.heading), 13.5, Tone::text, QFont::DemiBold));
        column->addSpacing(2);
        column->addWidget(secondary(tr_(point.text)));
    }
    return new Panel(inner, 16);
}

void addLines(const L10n& l10n, QVBoxLayout* column, std::initializer_list<const char*> lines, int below) {
    for (const char* line : lines) {
        column->addWidget(secondary(QStringLiteral("· ") + l10n.t(QString::fromUtf8(line))));
        column->addSpacing(below);
    }
}

} // namespace

FeaturesPage::FeaturesPage(QWidget* host, AppServices& services)
    : QWidget(host), m_services(services), m_l10n(services.l10n()) {
    const L10n& l10n = m_l10n;
    setObjectName(QStringLiteral("featuresPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    QToolButton* back = iconButton({0xe5c4}, 24, Tone::text, l10n.t(QStringLiteral("Back")), nullptr, true);
    back->setObjectName(QStringLiteral("featuresBack"));
    connect(back, &QToolButton::clicked, this, &FeaturesPage::goBack);
    bar->addWidget(back);
    auto* title = new ToneLabel(l10n.t(QStringLiteral("What Lingrove does")), 18, Tone::text, QFont::DemiBold);
    title->setWordWrap(false);
    title->setObjectName(QStringLiteral("featuresTitle"));
    bar->addWidget(title, 1);
    column->addLayout(bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("featuresScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildContent());
    column->addWidget(scroll, 1);

    host->installEventFilter(this);
    addBackShortcuts(this, [this] { goBack(); });
    setGeometry(host->rect());
    hide();
}

QWidget* FeaturesPage::buildContent() {
    const L10n& l10n = m_l10n;
    const auto tr_ = [&l10n](const char* english) { return l10n.t(QString::fromUtf8(english)); };
    auto* content = new QWidget;
    // Long lines are hard to read on a wide window; the column keeps a reading width, centred.
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 8, 16, 32);
    auto* holder = new QWidget;
    holder->setMaximumWidth(720);
    outer->addWidget(holder, 1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new TextBlock(tr_("A free European Portuguese tutor, for people who live where it is spoken. "
                                        "Everything below is included — there is no paid tier to unlock."),
                                    13.5, Tone::text, 150));

    column->addSpacing(18);
    column->addWidget(featureCaption(tr_("Where it works")));
    // Only the places this program reaches: the window itself and the bot beside it.
    const std::array<std::array<const char*, 3>, 2> places{{
        {"💻", "On this device",
         "Cards, coach, reader, translator, dictionary and verbs — and it keeps working with the network down."},
        {"✈️", "Telegram bot",
         // The interface tables hold this sentence in every language.
         "A card now and then during the day, and any phrase translated — even in other people's chats: type "
         "@LingroveBot and the phrase."},
    }};
    bool firstPlace = true;
    for (const auto& [emoji, title, text] : places) {
        // No bot answers for a service on this computer.
        if (isLocalService(m_services.serviceUrl()) && std::string_view(title) == "Telegram bot") continue;
        if (!firstPlace) column->addSpacing(8);
        firstPlace = false;
        column->addWidget(placePanel(l10n, emoji, title, text));
    }

    const std::vector<Section> sections{
        {"Translator",
         "Google and DeepL answer in Brazilian Portuguese by default. Living in Portugal, that is the wrong language "
         "in small, constant ways.",
         {{"European Portuguese, always",
           "Every word a Brazilian would say differently is flagged: autocarro, not ônibus."},
          {"A dictionary, not just a translation",
           "For a word you also get its meanings, the synonyms you could use instead, and the opposites marked ≠."},
          {"Your mistakes, named", "Typos and grammar slips are fixed openly, with the reason — never silently."},
          {"Register", "It says when a phrase is formal or blunt, which is how “please” turns into an order without "
                       "you noticing."},
          {"Photo translation", "Choose a photo of a menu, a sign or a letter."}}},
        {"Cards",
         "A word met once is a word forgotten. The scheduler decides when you see it again.",
         {{"Spaced repetition", "Each answer moves the card forward or back. Nothing to configure."},
          {"Start where you are",
           "Settings → Starting level: pick A2, B1 or B2 and the easy end is booked as known."},
          // What the Cards page and the Sentences drill do; keep in step with ExerciseKind.
          {"Three kinds of card", "Recognise the word, recall it from its meaning, or catch it by ear — and a "
                                  "drill of real sentences with one word missing."},
          {"Choose what to study", "Pick a set — numbers, grammar, your own words — or let the scheduler decide."}}},
        {"AI coach",
         "Reading a language is not speaking it. This is the part that makes you talk before it matters.",
         {{"Fifteen real scenes", "The café, the bank, the doctor, AIMA, the landlord — each with a role that behaves "
                                  "the way that person actually behaves."},
          {"You speak, it answers", "Say your line; it replies in a real voice."},
          {"Scenes end", "When the business is done it is done, and then you get every mistake you made."}}},
        {"Reader",
         "The words worth learning are the ones in front of you, not the ones on a list.",
         {{"Paste anything", "An article, an email from the landlord, a menu."},
          {"It becomes a deck", "The words you do not know yet are collected into cards, each with the sentence you "
                                "met it in."},
          {"Click any word", "The dictionary article, examples and pronunciation, without leaving the text."}}},
        {"Dictionary and verbs",
         "Portuguese verbs are where beginners drown.",
         {{"Every tense, laid out", "Including the simplified future people actually use."},
          {"Real sentences", "Examples from a human corpus, not invented ones."},
          {"Madeiran words", "semilha for batata, horário for the bus — what you hear here, with the mainland "
                             "equivalent beside it."}}},
    };
    for (const Section& section : sections) {
        column->addSpacing(18);
        column->addWidget(featureCaption(tr_(section.caption)));
        column->addWidget(secondary(tr_(section.intro)));
        column->addSpacing(8);
        column->addWidget(pointsPanel(l10n, section.points));
    }

    column->addSpacing(18);
    column->addWidget(featureCaption(tr_("With no signal")));
    {
        auto* inner = new QWidget;
        auto* lines = new QVBoxLayout(inner);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addWidget(new ToneLabel(tr_("Works offline"), 12.5, Tone::accent, QFont::Bold));
        lines->addSpacing(6);
        addLines(l10n, lines,
                 {"The whole deck — a full session with the radio off.",
                  "Pronunciation audio, once each word has been heard the first time.",
                  "The dictionary, if you install a pack: lookups and examples with no network at all.",
                  "Your answers — queued and synced by themselves when signal returns.",
                  "Reminders, scheduled by this computer itself."},
                 4);
        lines->addWidget(new Rule(20));
        lines->addWidget(new ToneLabel(tr_("Needs a connection"), 12.5, Tone::muted, QFont::Bold));
        lines->addSpacing(6);
        addLines(l10n, lines,
                 {"The translator, and lookups beyond your installed packs.",
                  "The coach — it listens and answers in a voice.", "Turning a text into a deck."},
                 4);
        column->addWidget(new Panel(inner, 16));
    }

    column->addSpacing(18);
    column->addWidget(featureCaption(tr_("What it will never do")));
    {
        auto* inner = new QWidget;
        auto* lines = new QVBoxLayout(inner);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        addLines(l10n, lines,
                 {"Charge for anything. No subscription, no premium tier, nothing locked.",
                  "Ask for an account. No email, no password — your progress belongs to your device.",
                  "Shame you for missing days. There are no streaks to break.",
                  "Keep your data from you. The privacy page says what is stored where, and Settings deletes all of it."},
                 6);
        column->addWidget(new Panel(inner, 16));
    }

    column->addSpacing(20);
    const bool local = isLocalService(m_services.serviceUrl());
    auto* bot = new QPushButton(tr_("Open the Telegram bot"));
    bot->setVisible(!local);
    bot->setObjectName(QStringLiteral("featuresBot"));
    bot->setProperty("primary", true);
    bot->setMinimumHeight(44);
    connect(bot, &QPushButton::clicked, this, [this] { openBot(m_services, this); });
    column->addWidget(bot);
    column->addSpacing(8);
    QPushButton* website = textButton(tr_("The same page on the website"), Tone::muted);
    website->setObjectName(QStringLiteral("featuresWebsite"));
    connect(website, &QPushButton::clicked, this, [this] {
        openLink(m_services, this, QUrl(m_services.serviceUrl() + QString::fromLatin1(links::kFeaturesPath)));
    });
    column->addWidget(website);
    column->addStretch();
    return content;
}

void FeaturesPage::open() {
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
}

void FeaturesPage::goBack() {
    emit closed();
    hide();
    returnFocus(m_previousFocus, parentWidget());
    close();
}

void FeaturesPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBg());
}

void FeaturesPage::keyPressEvent(QKeyEvent* event) {
    if (isBackKey(event)) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FeaturesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace lg
