#include "ui/section_label.h"

#include "data/l10n.h"

namespace lg {

SectionLabel::SectionLabel(const L10n& l10n, const QString& text, QWidget* parent)
    : ToneLabel(QString(), 11, Tone::muted, QFont::DemiBold, parent), m_l10n(l10n), m_text(text) {
    setObjectName(QStringLiteral("sectionLabel"));
    setContentsMargins(0, 0, 0, 8);
    setLetterSpacing(1.2);
    retranslate();
    connect(&l10n, &L10n::languageChanged, this, &SectionLabel::retranslate);
}

void SectionLabel::retranslate() {
    setText(m_l10n.t(m_text).toUpper());
}

} // namespace lg
