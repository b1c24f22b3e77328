#pragma once
// The My words page: the user's own cards with how often they were answered and when they come
// back. A row opens the card's article; its speaker says the word. Refresh: the button or F5.

#include "pages/my_words/my_words_controller.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QLabel;

namespace lg {

class AppServices;
class PageHost;

class MyWordsPage : public QWidget {
    Q_OBJECT
  public:
    MyWordsPage(AppServices& services, PageHost& host, QWidget* parent = nullptr);

    [[nodiscard]] MyWordsController& controller() { return *m_controller; }

  private:
    [[nodiscard]] QString t(const QString& english) const;
    void rebuild();
    QWidget* _titleRow();
    QWidget* _body();
    QWidget* _row(const MineCard& card);

    AppServices& m_services;
    PageHost& m_host;
    MyWordsController* m_controller;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
};

} // namespace lg
