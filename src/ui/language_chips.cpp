#include "ui/language_chips.h"

#include "data/notifiers.h"
#include "data/store/settings_store.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QHBoxLayout>
#include <QPainter>

namespace lg {

LanguageChip::LanguageChip(const QString& code, QWidget* parent) : QAbstractButton(parent), m_code(code) {
    setObjectName(QStringLiteral("langChip_") + code);
    setText(code.toUpper());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void LanguageChip::setCurrent(bool current) {
    m_current = current;
    update();
}

QSize LanguageChip::sizeHint() const {
    const QFontMetrics metrics(uiFont(10.5, QFont::Bold));
    return {metrics.horizontalAdvance(text()) + 14, metrics.height() + 8};
}

void LanguageChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_current) {
        painter.setPen(QPen(kAccent(), 1));
        painter.setBrush(kAccent());
    } else {
        painter.setPen(QPen(withAlpha(kMuted(), 0.35), 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, 7, 7);
    if (hasFocus()) {
        painter.setPen(QPen(kAccent2(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), 7, 7);
    }
    painter.setFont(uiFont(10.5, QFont::Bold));
    painter.setPen(m_current ? kBg() : kMuted());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

LanguageChips::LanguageChips(SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("languageChips"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
    connect(&notifiers(), &Notifiers::settingsChanged, this, &LanguageChips::rebuild);
}

void LanguageChips::rebuild() {
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Settings& settings = m_settings.settings();
    QStringList codes = {QStringLiteral("en"), QStringLiteral("pt")};
    if (settings.ruEnabled) codes << QStringLiteral("ru");
    for (const QString& code : codes) {
        auto* chip = new LanguageChip(code, this);
        chip->setCurrent(code == settings.ui);
        // Rebuilding deletes this chip, so the store is called after the click has returned.
        connect(chip, &QAbstractButton::clicked, this, [this, code] {
            if (code != m_settings.settings().ui)
                QMetaObject::invokeMethod(
                    this, [this, code] { m_settings.setUiLanguage(code); }, Qt::QueuedConnection);
        });
        row->addWidget(chip);
    }
}

} // namespace lg
