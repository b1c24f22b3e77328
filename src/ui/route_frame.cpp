#include "ui/route_frame.h"

#include "data/l10n.h"
#include "ui/buttons.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QApplication>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QHBoxLayout>

namespace lg {

void addBackShortcuts(QWidget* page, std::function<void()> back) {
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, page, back);
    }
}

void returnFocus(QWidget* previous, QWidget* host) {
    if (previous && previous->isVisible()) {
        previous->setFocus(Qt::OtherFocusReason);
    } else if (host) {
        // Already on the host, setFocus would send it no focus-in to pass the focus on.
        if (QApplication::focusWidget() == host) host->clearFocus();
        host->setFocus(Qt::OtherFocusReason);
    }
}

bool isBackKey(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) return true;
    return event->key() == Qt::Key_Left && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

RouteFrame::RouteFrame(QWidget* host, QWidget* content) : QWidget(host), m_content(content) {
    setObjectName(QStringLiteral("routeFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Centred and no wider than the shell's pages, so a wide window keeps lines readable.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    content->setMaximumWidth(kMaxRouteWidth);
    row->addWidget(content);
    host->installEventFilter(this);
    addBackShortcuts(this, [this] { finish(false); });
}

RouteFrame::~RouteFrame() {
    if (!m_finished) {
        m_finished = true;
        emit finished(false);
    }
}

void RouteFrame::open() {
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    m_content->setFocus();
}

void RouteFrame::finish(bool changed) {
    if (m_finished) return;
    m_finished = true;
    emit finished(changed);
    // Hidden first, so the focus goes back to what had it, or to the window when that is gone.
    hide();
    returnFocus(m_previousFocus, parentWidget());
    close();
}

RouteFrame* RouteFrame::of(QWidget* inside) {
    for (QWidget* widget = inside; widget; widget = widget->parentWidget())
        if (auto* frame = qobject_cast<RouteFrame*>(widget)) return frame;
    return nullptr;
}

void RouteFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBg());
}

void RouteFrame::keyPressEvent(QKeyEvent* event) {
    if (isBackKey(event)) {
        finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool RouteFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> openRouteFrame(QWidget* host, QWidget* content) {
    auto* frame = new RouteFrame(host, content);
    frame->open();
    // A frame always says it finished, also when it goes with its host.
    const bool changed = co_await qCoro(frame, &RouteFrame::finished);
    co_return changed;
}

QWidget* makeBackButton(const L10n& l10n, QWidget* parent) {
    QToolButton* back = iconButton({0xe5c4}, 24, Tone::text, l10n.t(QStringLiteral("Back")), parent, true);
    back->setObjectName(QStringLiteral("routeBack"));
    QObject::connect(&l10n, &L10n::languageChanged, back,
                     [back, &l10n] { setButtonTip(back, l10n.t(QStringLiteral("Back"))); });
    QObject::connect(back, &QToolButton::clicked, back, [back] {
        if (RouteFrame* frame = RouteFrame::of(back)) frame->finish(false);
    });
    return back;
}

RouteTitleBar makeRouteTitleBar(const L10n& l10n, const QString& titleName, QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 4);
    row->setSpacing(6);
    row->addWidget(makeBackButton(l10n, bar), 0, Qt::AlignVCenter);
    auto* title = new ElidedLabel(bar);
    title->setObjectName(titleName);
    followLook(title, [title] { title->setTextFont(uiFont(20, QFont::Bold)); });
    row->addWidget(title, 1, Qt::AlignVCenter);
    return {bar, row, title};
}

} // namespace lg
