#include "app/nav_sidebar.h"

#include "app/page_set.h"
#include "data/l10n.h"
#include "ui/icons.h"
#include "ui/lingrove_mark.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace lg {

class SidebarEntry : public QAbstractButton {
  public:
    SidebarEntry(const L10n& l10n, const QString& key, IconGlyph icon, QWidget* parent)
        : QAbstractButton(parent), m_l10n(l10n), m_key(key), m_icon(icon) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(40);
        retranslate();
    }

    void retranslate() {
        setText(m_l10n.t(m_key));
        setAccessibleName(text());
        update();
    }
    void setSelected(bool selected) {
        m_selected = selected;
        update();
    }

  protected:
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (m_selected || underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(m_selected ? kAccent() : kMuted(), m_selected ? 0.14 : 0.08));
            painter.drawRoundedRect(box, 10, 10);
        }
        const QColor colour = m_selected ? kAccent() : kMuted();
        const QRectF iconBox(box.left() + 10, box.center().y() - 12, 24, 24);
        paintIcon(painter, iconBox, m_icon, 19, colour, m_selected);
        painter.setFont(uiFont(13.5, m_selected ? QFont::DemiBold : QFont::Normal));
        painter.setPen(m_selected ? kText() : kMuted());
        const QRectF textBox = box.adjusted(44, 0, -6, 0);
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
    }

  private:
    const L10n& m_l10n;
    QString m_key;
    IconGlyph m_icon;
    bool m_selected = false;
};

NavSidebar::NavSidebar(const L10n& l10n, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(208);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 10);
    column->setSpacing(2);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 14);
    header->setSpacing(10);
    header->addWidget(new LingroveMark(26, this));
    m_name = new QLabel(QStringLiteral("Lingrove"), this);
    header->addWidget(m_name, 1);
    column->addLayout(header);

    const auto& pages = pageSet();
    for (int i = 0; i < kPageCount; ++i) {
        auto* entry = new SidebarEntry(l10n, QString::fromLatin1(pages[i].label), pages[i].icon, this);
        entry->setObjectName(QStringLiteral("sidebarEntry_") + QString::number(i));
        connect(entry, &QAbstractButton::clicked, this, [this, i] { emit pageChosen(i); });
        column->addWidget(entry);
        m_entries << entry;
    }
    column->addStretch(1);
    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addSpacing(6);
    m_more = new SidebarEntry(l10n, QStringLiteral("More"), icons::kMore, this);
    m_more->setObjectName(QStringLiteral("sidebarMore"));
    connect(m_more, &QAbstractButton::clicked, this, &NavSidebar::moreRequested);
    column->addWidget(m_more);
    retranslate();
}

void NavSidebar::setSelected(int index) {
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setSelected(i == index);
}

void NavSidebar::retranslate() {
    m_name->setFont(uiFont(16, QFont::Bold));
    for (auto* entry : m_entries)
        entry->retranslate();
    m_more->retranslate();
}

void NavSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanel());
}

} // namespace lg
