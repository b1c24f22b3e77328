#pragma once
// The window: the shell, the application theme re-applied when the scheme or text size changes.

#include "app/drawer.h"

#include <QPointer>
#include <QWidget>

namespace lg {

class Notifiers;
class SettingsStore;
class FeaturesPage;
class Shell;

class LingroveApp : public QWidget {
    Q_OBJECT
  public:
    LingroveApp(SettingsStore& settings, Notifiers& notifiers, QString serviceUrl = {},
                QWidget* parent = nullptr);

    [[nodiscard]] Shell* shell() const { return m_shell; }
    // The service address of this run, for the pages that talk to it.
    [[nodiscard]] const QString& serviceUrl() const { return m_serviceUrl; }

    // The drawer over the window (one at a time); null when closed.
    Drawer* openDrawer();
    [[nodiscard]] Drawer* drawer() const { return m_drawer; }
    // The features page over the shell; Back returns to the shell as it was.
    FeaturesPage* openFeatures();

  private:
    void onTheme();
    void crossFade();

    SettingsStore& m_settings;
    Notifiers& m_notifiers;
    Shell* m_shell;
    QPointer<Drawer> m_drawer;
    double m_textScale;
    QString m_serviceUrl;
};

} // namespace lg
