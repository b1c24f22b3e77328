#pragma once
// The Cards page: one card at a time, asked by flipping or by multiple choice, graded, and on to
// the next. Draws the controller's state and forwards the user's actions; keyboard: 1-4 pick an
// option or grade a shown answer, Space shows the answer, Enter goes on, F5 refreshes.

#include "pages/cards/cards_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace lg {

class AppServices;
class PageHost;
class PairPrompt;

class CardsPage : public QWidget {
    Q_OBJECT
  public:
    // seed: none for an unseeded random source; tests pass one.
    CardsPage(AppServices& services, PageHost& host, QWidget* parent = nullptr,
              std::optional<quint32> seed = std::nullopt);
    ~CardsPage() override;

    [[nodiscard]] CardsController& controller() { return *m_controller; }
    // Asks for the first card; the window calls it once the local decks are loaded.
    void start();

    // The study-set sheet; the chosen set becomes the settings' and the next card comes from it.
    void _pickSet();

  signals:
    // The title's menu button: the shell opens the drawer.
    void menuRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuild();
    QWidget* buildList();
    QWidget* _header();
    QWidget* _levelOffer();
    QWidget* _lane();
    QWidget* _setChip();
    QWidget* _allDone();
    QWidget* _prompt();
    QWidget* _quiz();
    QWidget* _flip();
    QWidget* _result();
    QWidget* _nextBar();

    [[nodiscard]] QString t(const QString& english) const;
    void onDigit(int index);
    void onSpace();
    void onEnter();
    void next();
    void play();
    void openLevel(bool fromOffer);
    QCoro::Task<> openNewCard();

    AppServices& m_services;
    PageHost& m_host;
    CardsController* m_controller;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    QPointer<PairPrompt> m_pairPrompt;
    bool m_narrow = false; // the header's status moves under the title
    static constexpr int kNarrowWidth = 620;
};

} // namespace lg
