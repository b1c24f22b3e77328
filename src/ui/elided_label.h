#pragma once
// One line of text that ends with an ellipsis when it does not fit, and never wraps.

#include "ui/tone_label.h"

#include <QWidget>

namespace lg {

class ElidedLabel : public QWidget {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    void setTextFont(const QFont& font);
    // The palette colour of the text; the main text colour unless set.
    void setTone(Tone tone);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_text;
    Tone m_tone = Tone::text;
};

} // namespace lg
