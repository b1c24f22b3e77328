#include "ui/section_label.h"

#include "data/l10n.h"
#include "data/notifiers.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

namespace lg {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(parent), m_text(text) {
    setObjectName(QStringLiteral("sectionLabel"));
    setContentsMargins(0, 0, 0, 8);
    retranslate();
    connect(&notifiers(), &Notifiers::settingsChanged, this, &SectionLabel::retranslate);
    connect(&notifiers(), &Notifiers::themeChanged, this, &SectionLabel::retranslate);
}

void SectionLabel::retranslate() {
    QFont font = uiFont(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setFont(font);
    // The stylesheet's label colour would win over the palette, so the colour goes in here too.
    setStyleSheet(QStringLiteral("color: ") + kMuted().name() + u';');
    setText(t(m_text).toUpper());
}

} // namespace lg
