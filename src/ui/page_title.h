#pragma once
// The first row of every main page: logo, translated title over the flag rule, the page's own
// actions, the language chips and the drawer button.

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace lg {

class AppServices;
class L10n;

class PageTitle : public QWidget {
    Q_OBJECT
  public:
    // title: the English key. The language chips change the settings through services.
    PageTitle(const QString& title, AppServices& services, const QList<QWidget*>& actions = {},
              QWidget* parent = nullptr);

    // The title as shown, in the interface language.
    [[nodiscard]] QString shownTitle() const;
    // A title that is already in the interface language (a scene's name from the service): shown
    // as it is, not looked up.
    void setLiteralTitle(const QString& text);

  signals:
    void menuRequested();

  private:
    void retranslate();

    const L10n& m_l10n;
    QString m_title;
    bool m_literal = false;
    class ElidedLabel* m_label;
    QToolButton* m_menu;
};

} // namespace lg
