#pragma once
// The interface-language switch: a chip per language code, the current one filled.

#include <QAbstractButton>
#include <QWidget>

namespace lg {

class SettingsStore;

class LanguageChip : public QAbstractButton {
    Q_OBJECT
  public:
    LanguageChip(const QString& code, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const QString& code() const { return m_code; }
    void setCurrent(bool current);
    [[nodiscard]] bool isCurrent() const { return m_current; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_code;
    bool m_current = false;
};

class LanguageChips : public QWidget {
    Q_OBJECT
  public:
    explicit LanguageChips(SettingsStore& settings, QWidget* parent = nullptr);

  private:
    // Russian only while enabled; the current language's chip filled.
    void refresh();

    SettingsStore& m_settings;
    QList<LanguageChip*> m_chips;
};

} // namespace lg
