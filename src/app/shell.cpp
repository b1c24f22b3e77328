#include "app/shell.h"

#include "data/inbox.h"
#include "services/links/links.h"
#include "services/links/single_instance.h"

#include "app/nav_bottom_bar.h"
#include "app/nav_sidebar.h"
#include "app/page_set.h"
#include "data/notifiers.h"
#include "data/l10n.h"
#include "services/app_services.h"
#include "services/audio/audio.h"
#include "ui/page_title.h"
#include "ui/snackbar.h"
#include "ui/palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lg {

namespace {

class VerticalRule : public QWidget {
  public:
    explicit VerticalRule(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sidebarRule"));
        setFixedWidth(1);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBorder()); }
};

} // namespace

Shell::Shell(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    setObjectName(QStringLiteral("shell"));
    setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new NavSidebar(services.l10n(), this);
    row->addWidget(m_sidebar);
    m_rule = new VerticalRule(this);
    row->addWidget(m_rule);

    auto* area = new QVBoxLayout;
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Centred between two spacers that only take room in the wide layout (see applyLayout).
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    m_leftSpace = new QSpacerItem(0, 0);
    m_rightSpace = new QSpacerItem(0, 0);
    centre->addSpacerItem(m_leftSpace);
    centre->addWidget(m_pages, 1);
    centre->addSpacerItem(m_rightSpace);
    area->addLayout(centre, 1);
    m_bottomBar = new NavBottomBar(services.l10n(), this);
    area->addWidget(m_bottomBar);
    row->addLayout(area, 1);

    for (int i = 0; i < kPageCount; ++i)
        m_pages->addWidget(makePlaceholderPage(i));

    connect(m_sidebar, &NavSidebar::pageChosen, this, &Shell::selectPage);
    connect(m_sidebar, &NavSidebar::moreRequested, this, &Shell::drawerRequested);
    connect(m_bottomBar, &NavBottomBar::pageChosen, this, &Shell::selectPage);
    installShortcuts();

    connect(&services.notifiers(), &Notifiers::settingsChanged, this, &Shell::_onSettings);
    connect(&services.inbox(), &Inbox::tabRequestChanged, this, &Shell::_onTabRequest);
    // A sound that does not play says so once, whichever page asked for it: on a listening card
    // silence would leave only guessing.
    connect(&services.audio(), &Audio::playbackFailed, this, [this] {
        Snackbar::show(window(), m_services.l10n().t(QStringLiteral(
            "The sound could not be played. Check this computer's sound output, or the connection for a word "
            "not heard before.")));
    });

    selectPage(kTranslatePage);
    applyLayout();
}

QWidget* Shell::makePlaceholderPage(int index) {
    // Each slot shows its title until its page is built.
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("page_") + QString::number(index));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    auto* title = new PageTitle(QString::fromLatin1(pageSet()[index].label), m_services, {}, page);
    connect(title, &PageTitle::menuRequested, this, &Shell::drawerRequested);
    column->addWidget(title);
    column->addStretch(1);
    return page;
}

void Shell::installShortcuts() {
    // Meta for Mac habits, and Ctrl as Windows and Linux users expect.
    for (const auto modifier : {Qt::META, Qt::CTRL}) {
        for (int i = 0; i < kPageCount; ++i) {
            auto* shortcut = new QShortcut(QKeySequence(modifier | Qt::Key(Qt::Key_1 + i)), this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, i] { selectPage(i); });
        }
        auto* search = new QShortcut(QKeySequence(modifier | Qt::Key_F), this);
        search->setContext(Qt::WidgetWithChildrenShortcut);
        connect(search, &QShortcut::activated, this, [this] { m_services.notifiers().bumpFocusSearchTick(); });
    }
}

void Shell::selectPage(int index) {
    if (index < 0 || index >= kPageCount || index == m_index) return;
    m_index = index;
    m_pages->setCurrentIndex(index);
    m_sidebar->setSelected(index);
    m_bottomBar->setSelected(index);
}

QWidget* Shell::page(int index) const {
    return m_pages->widget(index);
}

void Shell::setPage(int index, QWidget* page) {
    if (index < 0 || index >= kPageCount) return;
    QWidget* old = m_pages->widget(index);
    page->setParent(m_pages);
    m_pages->insertWidget(index, page);
    if (old) {
        m_pages->removeWidget(old);
        old->deleteLater();
    }
    m_pages->setCurrentIndex(m_index);
}

void Shell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void Shell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The shortcuts answer while focus is inside the shell.
    if (!isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
}

void Shell::applyLayout() {
    m_wide = width() > kWideThreshold;
    m_sidebar->setVisible(m_wide);
    m_rule->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);
    m_pages->setMaximumWidth(m_wide ? kMaxPageWidth : QWIDGETSIZE_MAX);
    const auto spacePolicy = m_wide ? QSizePolicy::Expanding : QSizePolicy::Fixed;
    m_leftSpace->changeSize(0, 0, spacePolicy, QSizePolicy::Minimum);
    m_rightSpace->changeSize(0, 0, spacePolicy, QSizePolicy::Minimum);
    // Lay out now, so the new arrangement is what the next paint and any reader of geometry see.
    layout()->invalidate();
    layout()->activate();
}

void Shell::_onSettings() {
    m_sidebar->retranslate();
    m_bottomBar->retranslate();
}

void Shell::_onTabRequest(std::optional<int> index) {
    if (!index) return;
    m_services.inbox().takeTabRequest();
    selectPage(*index);
}

void Shell::_hookLinks(const QString& launchLink, SingleInstance* instance) {
    if (!launchLink.isEmpty()) handleLink(launchLink, m_services.inbox());
    if (!instance) return;
    // Later starts of the program hand their link (or an empty "show yourself") to this one.
    m_linkSubscription = connect(instance, &SingleInstance::messageReceived, this, [this](const QString& message) {
        if (QWidget* top = window()) {
            top->showNormal();
            top->raise();
            top->activateWindow();
        }
        if (!message.isEmpty()) handleLink(message, m_services.inbox());
    });
}

} // namespace lg
