#include "app/drawer.h"

#include "pages/page_host.h"

#include "core/l10n/l10n.h"
#include "data/api/service_url.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "ui/dialog_backdrop.h"
#include "ui/flag_rule.h"
#include "ui/lingrove_mark.h"
#include "ui/links_config.h"
#include "ui/palette.h"
#include "ui/route_frame.h"
#include "ui/snackbar.h"
#include "ui/text_scale.h"
#include "ui/theme.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

constexpr int kMaxPanelWidth = 360;
constexpr int kSideGap = 56; // of the window left uncovered, so the scrim stays clickable
constexpr int kPad = 20;
constexpr int kRowHeight = 60;

// A thin horizontal line centred in a strip of the given height.
class Divider : public QWidget {
  public:
    explicit Divider(int height, QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(height); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), kBorder());
    }
};

} // namespace

// ---- DrawerRow

DrawerRow::DrawerRow(const L10n& l10n, IconGlyph icon, QString title, QString subtitle, bool translateSubtitle,
                     QWidget* parent)
    : QWidget(parent), m_l10n(l10n), m_icon(icon), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_translateSubtitle(translateSubtitle) {
    setObjectName(QStringLiteral("drawerRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A subtitle longer than the panel (Portuguese runs longer) wraps to a second line instead of
    // being cut: the row is as tall as its text needs at its width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(kRowHeight);
    setAccessibleName(this->title());
}

namespace {

constexpr int kRowTextLeft = 24 + 16;
constexpr int kRowGap = 2;

QRect subtitleBounds(const QString& subtitle, int rowWidth) {
    return QFontMetrics(uiFont(12)).boundingRect(QRect(0, 0, std::max(1, rowWidth - kRowTextLeft - 4), 10000),
                                                 Qt::TextWordWrap, subtitle);
}

} // namespace

bool DrawerRow::hasHeightForWidth() const { return true; }

int DrawerRow::heightForWidth(int width) const {
    const int text = QFontMetrics(uiFont(15)).height() + kRowGap + subtitleBounds(subtitle(), width).height();
    return std::max(kRowHeight, text + 16);
}

QString DrawerRow::title() const { return m_l10n.t(m_title); }

QString DrawerRow::subtitle() const { return m_translateSubtitle ? m_l10n.t(m_subtitle) : m_subtitle; }

QSize DrawerRow::sizeHint() const { return {240, heightForWidth(240)}; }

void DrawerRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hover || hasFocus()) painter.fillRect(rect(), withAlpha(kText(), 0.05));
    paintIcon(painter, QRectF(0, 0, 24, height()), m_icon, 20, kAccent());
    const int textLeft = kRowTextLeft;
    const QRect textBox(textLeft, 0, width() - textLeft - 4, height());
    const QFont titleFont = uiFont(15);
    const QFont subtitleFont = uiFont(12);
    const QFontMetrics titleMetrics(titleFont);
    const int gap = kRowGap;
    const int subtitleHeight = subtitleBounds(subtitle(), width()).height();
    const int top = (height() - titleMetrics.height() - gap - subtitleHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(kText());
    painter.drawText(QRect(textBox.left(), top, textBox.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title(), Qt::ElideRight, textBox.width()));
    painter.setFont(subtitleFont);
    painter.setPen(kMuted());
    painter.drawText(QRect(textBox.left(), top + titleMetrics.height() + gap, textBox.width(), subtitleHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle());
}

void DrawerRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit activated();
}

void DrawerRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit activated();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DrawerRow::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void DrawerRow::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

// ---- Drawer

Drawer::Drawer(QWidget* host, AppServices& services)
    : ScrimOverlay(host), m_services(services), m_serviceUrl(services.serviceUrl()) {
    m_panel = new QWidget(this);
    setObjectName(QStringLiteral("drawer"));
    m_panel->setObjectName(QStringLiteral("drawerPanel"));

    auto* scroll = new QScrollArea(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildContent(services.dictionary().packCatalogue()));
    auto* frame = new QVBoxLayout(m_panel);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);

    // The panel paints itself from the palette, so a theme switch while open repaints it too.
    connect(&services.notifiers(), &Notifiers::themeChanged, this, [this] { update(); });
    setGeometry(host->rect());
    place();
    hide();
}

int Drawer::panelWidth() const { return std::max(200, std::min(kMaxPanelWidth, width() - kSideGap)); }

void Drawer::place() {
    const int w = panelWidth();
    m_panel->setGeometry(qRound(-w + m_shown * w), 0, w, height());
}

QList<DrawerRow*> Drawer::rows() const { return m_panel->findChildren<DrawerRow*>(); }

QWidget* Drawer::buildContent(const PackCatalogue& catalogue) {
    const L10n& l10n = m_services.l10n();
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPad, kPad + 8, kPad, kPad);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new LingroveMark(42));
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(5);
    auto* name = new ToneLabel(t(QStringLiteral("Lingrove")), 20, Tone::text, QFont::Bold);
    name->setWordWrap(false);
    nameColumn->addWidget(name);
    nameColumn->addWidget(new FlagRule(44, 3), 0, Qt::AlignLeft);
    header->addLayout(nameColumn);
    header->setAlignment(nameColumn, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    column->addSpacing(12);
    column->addWidget(new TextBlock(
        t(QStringLiteral("European Portuguese, and English on the side. No subscriptions, no ads, no streaks to break.")),
        13, Tone::muted, 145));
    column->addSpacing(12);
    column->addWidget(new Divider(24));

    const auto page = [this](const char* path) {
        return QUrl(m_serviceUrl + QString::fromLatin1(path));
    };
    const QUrl productPage = page(links::kProductPath);

    addRow(column, {0xe65f}, QStringLiteral("What Lingrove does"), QStringLiteral("Every feature, and where it works"),
           [this] { closeThen([this] { emit featuresRequested(); }); });
    // A service on this computer has no bot beside it, and no page anyone else could open.
    const bool local = isLocalService(m_serviceUrl);
    if (!local)
        addRow(column, {0xe0cb}, QStringLiteral("Telegram bot"), QStringLiteral("Voice practice and cards in chat"),
               [this] { openBot(m_services, this); });
    addRow(
        column, {0xe894}, QStringLiteral("Website"), productPage.toString(),
        [this, productPage] { openLink(m_services, this, productPage); }, false);
    addRow(column, {0xf0dc}, QStringLiteral("Privacy"), QStringLiteral("What is stored, and where"),
           [this, page] { openLink(m_services, this, page(links::kPrivacyPath)); });
    column->addWidget(new Divider(24));
    // Pages over the shell go through the window, which knows which of them exist.
    const auto route = [this](const char* name) {
        return [this, name] { closeThen([this, name] { emit routeRequested(QString::fromLatin1(name)); }); };
    };
    addRow(column, {0xeb81}, QStringLiteral("Island news"), QStringLiteral("Today in Madeira, at your level"),
           route(routes::kNews));
    addRow(column, {0xf1a9}, QStringLiteral("Starting level"),
           QStringLiteral("Already speak some? Start at A2, B1 or B2"),
           [this] { closeThen([this] { emit startLevelRequested(); }); });
    addRow(column, {0xe867}, QStringLiteral("My words"), QStringLiteral("Everything you added, and when it comes back"),
           route(routes::kMyWords));
    addRow(column, {0xe148}, QStringLiteral("New card"), QStringLiteral("Your own word, your own translation"),
           route(routes::kNewCard));
    addRow(column, {0xef42}, QStringLiteral("Reader"), QStringLiteral("Paste a real text, see what you already know"),
           route(routes::kReader));
    addRow(column, {0xe0f0}, QStringLiteral("How it works"), QStringLiteral("Spacing, pairing, offline"),
           [this, local] { closeThen([this, local] { lg::showHowItWorks(parentWidget(), m_services.l10n(), local); }); });
    addRow(column, {0xe1ae}, QStringLiteral("Theme"), QStringLiteral("Switch between dark and light"),
           [this] { toggleTheme(m_services.storage(), m_services.notifiers()); });
    column->addWidget(new Divider(24));
    // Only an address others can open is worth sending to a friend.
    if (!m_services.siteUrl().isEmpty())
        addRow(column, {0xe80d}, QStringLiteral("Share Lingrove"), QStringLiteral("Send the site to a friend"), [this] {
            // No share sheet on the desktop: the clipboard is the nearest thing.
            QApplication::clipboard()->setText(shareText(m_services.siteUrl()));
            Snackbar::show(parentWidget(), m_services.l10n().t(QStringLiteral("Copied")));
        });
    const QUrl contact(QString::fromLatin1(links::kContactUrl));
    QUrl mail = contact;
    mail.setQuery(QStringLiteral("subject=Lingrove"));
    addRow(
        column, {0xe0e6}, QStringLiteral("Contact"), contact.path(),
        [this, mail] { openLink(m_services, this, mail); }, false);
    if (!local)
        addRow(column, {0xe3e0}, QStringLiteral("Tavrin"), QStringLiteral("The studio behind Lingrove"),
               [this, page] { openLink(m_services, this, page(links::kStudioPath)); });

    column->addSpacing(16);
    column->addWidget(new ToneLabel(t(QStringLiteral("Made in Madeira 🌿 · v1.0.0")), 12, Tone::muted));
    column->addSpacing(4);
    auto* figures = new TextBlock(figureLine(catalogue), 10.5, Tone::muted, 140);
    figures->setObjectName(QStringLiteral("drawerFigures"));
    column->addWidget(figures);
    column->addSpacing(6);
    // The sources the packs are built from, as the README's table lists them.
    auto* credits = new TextBlock(t(u"Dictionary data: FreeDict, apertium and Debian's word lists (Natura project, "
                                    u"hunspell), under GPL-2+, CC BY-SA 3.0 and their own licences. Course decks, "
                                    u"example sentences and word frequencies: our own."_s),
                                  10.5, Tone::muted, 140);
    credits->setObjectName(u"drawerCredits"_s);
    column->addWidget(credits);
    column->addStretch();
    return content;
}

DrawerRow* Drawer::addRow(QVBoxLayout* column, IconGlyph icon, const QString& title, const QString& subtitle,
                          std::function<void()> action, bool translateSubtitle) {
    auto* row = new DrawerRow(m_services.l10n(), icon, title, subtitle, translateSubtitle);
    connect(row, &DrawerRow::activated, this, [this, action = std::move(action)] {
        if (!m_closing) action();
    });
    column->addWidget(row);
    return row;
}

QString Drawer::figureLine(const PackCatalogue& catalogue) {
    qint64 entries = 0;
    qint64 examples = 0;
    for (const PackInfo& pack : catalogue)
        (pack.id == QLatin1String("examples") ? examples : entries) += pack.entries;
    return l10n::_thousands(entries) + QStringLiteral(" dictionary entries · ") + l10n::_thousands(examples) +
           QStringLiteral(" example sentences");
}

QString Drawer::shareText(const QString& siteUrl) {
    return QStringLiteral("Lingrove — free European Portuguese coach, dictionary and flashcards: ") + siteUrl;
}

void Drawer::open() {
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
    m_slide->stop();
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(1.0);
    m_slide->start();
}

void Drawer::dismiss() { closeThen({}); }

void Drawer::closeThen(std::function<void()> then) {
    if (m_closing) return;
    m_closing = true;
    m_slide->stop();
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(0.0);
    QWidget* host = parentWidget();
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        emit dismissed();
        deleteLater();
    });
    m_slide->start();
    // The next page or message comes at once; the drawer slides away above it, then goes.
    if (then) then();
    // A page the action opened keeps the focus; otherwise it goes back to where it was.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus)) return;
    const bool previousIsOurs = m_previousFocus && (m_previousFocus == this || isAncestorOf(m_previousFocus));
    returnFocus(previousIsOurs ? nullptr : m_previousFocus.data(), host);
}


void Drawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), withAlpha(Qt::black, 0.5 * m_shown));
    painter.fillRect(m_panel->geometry(), kPanel());
    painter.fillRect(QRect(m_panel->geometry().right() + 1, 0, 1, height()), kBorder());
}




// ---- How it works

void showHowItWorks(QWidget* window, const L10n& l10n, bool localService) {
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("howItWorks"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(t(QStringLiteral("How it works")));
    dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(kPanel().name()));
    dialog->resize(420, 500);

    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(24, 22, 24, 16);
    outer->setSpacing(14);
    auto* title = new ToneLabel(t(QStringLiteral("How it works")), 20, Tone::text, QFont::Bold);
    title->setWordWrap(false);
    outer->addWidget(title);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    const std::pair<const char*, const char*> items[] = {
        {"Spacing", "Cards come back exactly when you are about to forget them. Missing a day is not a failure — "
                    "the schedule absorbs it."},
        localService ? std::pair<const char*, const char*>{"One deck, on this computer",
                                                            "The Lingrove service on this computer keeps your schedule "
                                                            "and answers; the window keeps a copy to study from when the "
                                                            "service is not running."}
                     : std::pair<const char*, const char*>{"Two clients, one deck",
                                                            "The app and the Telegram bot sit on the same database. "
                                                            "Start a card here, finish it in chat."},
        {"Offline", "The deck and its audio live on this computer. Answers given without a connection queue up and sync "
                    "later."},
        {"Reminders", "Scheduled on this device, not pushed from a server — they work in airplane mode."},
    };
    for (const auto& [heading, text] : items) {
        column->addWidget(new ToneLabel(t(QString::fromUtf8(heading)), 14, Tone::accent, QFont::DemiBold));
        column->addSpacing(3);
        column->addWidget(new TextBlock(t(QString::fromUtf8(text)), 13, Tone::muted, 140));
        column->addSpacing(14);
    }
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* gotIt = new QPushButton(t(QStringLiteral("Got it")));
    gotIt->setObjectName(QStringLiteral("howItWorksDone"));
    gotIt->setProperty("primary", true);
    gotIt->setDefault(true);
    QObject::connect(gotIt, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(gotIt);
    outer->addLayout(buttons);
    dimBehind(dialog);
    dialog->open();
}

} // namespace lg
