#include "app/nav_bottom_bar.h"

#include "app/page_set.h"
#include "data/l10n.h"
#include "ui/icons.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace lg {

class BottomBarItem : public QAbstractButton {
  public:
    BottomBarItem(const L10n& l10n, const QString& key, IconGlyph icon, QWidget* parent)
        : QAbstractButton(parent), m_l10n(l10n), m_key(key), m_icon(icon) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        retranslate();
    }

    void retranslate() {
        setText(m_l10n.t(m_key));
        setAccessibleName(text());
        setToolTip(m_label ? QString() : text());
        setFixedHeight(m_label ? QFontMetrics(uiFont(11)).height() + 44 : 46);
        update();
    }
    void setShowLabel(bool show) {
        if (show == m_label) return;
        m_label = show;
        retranslate();
    }
    // Whether the label fits the item's width at the smallest size the bar uses.
    [[nodiscard]] bool labelFits(int itemWidth) const {
        return QFontMetrics(uiFont(kSmallest, QFont::DemiBold)).horizontalAdvance(text()) <= itemWidth - 4;
    }
    static constexpr double kSmallest = 9;
    void setSelected(bool selected) {
        m_selected = selected;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_selected ? kAccent() : kMuted();
        const double pillWidth = std::min(56.0, width() - 6.0);
        const QRectF pill((width() - pillWidth) / 2, 8, pillWidth, 30);
        if (m_selected || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(kAccent(), m_selected ? 0.14 : 0.08));
            painter.drawRoundedRect(pill, 15, 15);
        }
        paintIcon(painter, pill, m_icon, 22, colour, m_selected);
        if (!m_label) return;
        // On a narrow window long labels first shrink a little; the bar drops them before they
        // would need an ellipsis.
        const QFont::Weight weight = m_selected ? QFont::DemiBold : QFont::Normal;
        double size = 11;
        while (size > kSmallest && QFontMetrics(uiFont(size, weight)).horizontalAdvance(text()) > width() - 4)
            size -= 0.5;
        painter.setFont(uiFont(size, weight));
        painter.setPen(colour);
        const QRect textBox(2, int(pill.bottom()) + 3, width() - 4, painter.fontMetrics().height());
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

  private:
    const L10n& m_l10n;
    QString m_key;
    IconGlyph m_icon;
    bool m_selected = false;
    bool m_label = true;
};

NavBottomBar::NavBottomBar(const L10n& l10n, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottomBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 2);
    row->setSpacing(0);
    const auto& pages = pageSet();
    for (int i = 0; i < kPageCount; ++i) {
        auto* item = new BottomBarItem(l10n, QString::fromLatin1(pages[i].label), pages[i].icon, this);
        item->setObjectName(QStringLiteral("bottomBarItem_") + QString::number(i));
        connect(item, &QAbstractButton::clicked, this, [this, i] { emit pageChosen(i); });
        row->addWidget(item);
        m_items << item;
    }
}

void NavBottomBar::setSelected(int index) {
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

void NavBottomBar::retranslate() {
    for (auto* item : m_items)
        item->retranslate();
    fitLabels();
}

void NavBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLabels();
}

void NavBottomBar::fitLabels() {
    if (m_items.isEmpty()) return;
    const QMargins margins = layout()->contentsMargins();
    const int itemWidth = (width() - margins.left() - margins.right()) / int(m_items.size());
    // Every label is measured, so the bar does not change with the selection.
    bool fits = true;
    for (BottomBarItem* item : m_items)
        fits = fits && item->labelFits(itemWidth);
    m_labels = fits;
    for (BottomBarItem* item : m_items)
        item->setShowLabel(fits);
}

void NavBottomBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanel());
    painter.fillRect(QRect(0, 0, width(), 1), kBorder());
}

} // namespace lg
