#pragma once
// A caption over a group of controls, translated and in capitals; it follows the interface language.

#include "ui/tone_label.h"

namespace lg {

class L10n;

class SectionLabel : public ToneLabel {
    Q_OBJECT
  public:
    // text: the English key.
    SectionLabel(const L10n& l10n, const QString& text, QWidget* parent = nullptr);

  private:
    void retranslate();

    const L10n& m_l10n;
    QString m_text;
};

} // namespace lg
