#pragma once
// A caption over a group of controls, translated and in capitals.

#include <QLabel>

namespace lg {

class SectionLabel : public QLabel {
    Q_OBJECT
  public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);

  private:
    void retranslate();

    QString m_text;
};

} // namespace lg
