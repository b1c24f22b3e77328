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
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("ru")}) {
        auto* chip = new LanguageChip(code, this);
        // After the click has returned: every page redraws for the new language.
        connect(chip, &QAbstractButton::clicked, this, [this, code] {
            if (code != m_settings.settings().ui)
                QMetaObject::invokeMethod(
                    this, [this, code] { m_settings.setUiLanguage(code); }, Qt::QueuedConnection);
        });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    refresh();
    connect(&settings.notifiers(), &Notifiers::settingsChanged, this, &LanguageChips::refresh);
}

void LanguageChips::refresh() {
    const Settings& settings = m_settings.settings();
    for (LanguageChip* chip : m_chips) {
        chip->setVisible(chip->code() != u"ru" || settings.ruEnabled);
        chip->setCurrent(chip->code() == settings.ui);
    }
}

} // namespace lg
