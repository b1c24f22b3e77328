#include "app/lingrove_app.h"

#include "app/drawer.h"
#include "app/features_page.h"
#include "app/shell.h"
#include "data/offline/offline_dict.h"
#include "data/notifiers.h"
#include "ui/fonts.h"
#include "ui/text_scale.h"
#include "ui/theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace lg {

LingroveApp::LingroveApp(SettingsStore& settings, Notifiers& notifiers, QString serviceUrl, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_notifiers(notifiers), m_textScale(uiTextScale()),
      m_serviceUrl(std::move(serviceUrl)) {
    setObjectName(QStringLiteral("lingroveApp"));
    setWindowTitle(QStringLiteral("Lingrove"));
    setWindowIcon(QIcon(QStringLiteral(":/lingrove/icon.png")));
    setMinimumSize(360, 480);
    installFonts();
    applyTheme(*qApp);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_shell = new Shell(settings, notifiers, this);
    column->addWidget(m_shell);

    connect(m_shell, &Shell::drawerRequested, this, &LingroveApp::openDrawer);
    connect(&notifiers, &Notifiers::themeChanged, this, &LingroveApp::onTheme);
    connect(&notifiers, &Notifiers::settingsChanged, this, [this] {
        // Only the text size feeds the theme; other settings leave it alone.
        const double scale = uiTextScale();
        if (scale == m_textScale) return;
        m_textScale = scale;
        applyTheme(*qApp);
    });
}

Drawer* LingroveApp::openDrawer() {
    if (m_drawer && !m_drawer->isClosing()) return m_drawer;
    m_drawer = new Drawer(this, m_settings, m_notifiers, m_serviceUrl, OfflineDict::instance().packCatalogue());
    connect(m_drawer, &Drawer::featuresRequested, this, &LingroveApp::openFeatures);
    m_drawer->open();
    return m_drawer;
}

FeaturesPage* LingroveApp::openFeatures() {
    auto* page = new FeaturesPage(this, m_serviceUrl);
    page->open();
    return page;
}

void LingroveApp::onTheme() {
    if (isVisible()) crossFade();
    applyTheme(*qApp);
    // Custom-painted widgets read the palette while painting; one update repaints them all.
    for (QWidget* widget : findChildren<QWidget*>())
        widget->update();
}

void LingroveApp::crossFade() {
    // The old picture fades out over the new scheme, so a switch is a 200 ms blend, not a flash.
    auto* still = new QLabel(this);
    still->setPixmap(grab());
    still->setGeometry(rect());
    still->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(still);
    still->setGraphicsEffect(opacity);
    still->show();
    still->raise();
    auto* fade = new QPropertyAnimation(opacity, "opacity", still);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, still, &QObject::deleteLater);
    fade->start();
}

} // namespace lg
