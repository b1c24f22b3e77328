#pragma once
// The window: the shell, the application theme re-applied when the scheme or text size changes.

#include <QWidget>

namespace lg {

class Notifiers;
class SettingsStore;
class Shell;

class LingroveApp : public QWidget {
    Q_OBJECT
  public:
    LingroveApp(SettingsStore& settings, Notifiers& notifiers, QString serviceUrl = {},
                QWidget* parent = nullptr);

    [[nodiscard]] Shell* shell() const { return m_shell; }
    // The service address of this run, for the pages that talk to it.
    [[nodiscard]] const QString& serviceUrl() const { return m_serviceUrl; }

  private:
    void onTheme();
    void crossFade();

    Shell* m_shell;
    double m_textScale;
    QString m_serviceUrl;
};

} // namespace lg
