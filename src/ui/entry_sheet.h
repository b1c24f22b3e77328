#pragma once
// The article sheet of a card: the word with its sound and buttons, its meaning, note, example
// and picture, and the full dictionary article, fetched when the card does not carry it yet.

#include <QAbstractButton>
#include <QTimer>

class QWidget;

namespace lg {

class AppServices;
struct DeckCard;

// Opens the sheet over host (usually the window's content); it lives until dismissed.
void showEntrySheet(QWidget* host, AppServices& services, const DeckCard& card);

// A round speaker: a click plays at normal speed, a press held for half a second plays slowly.
class SpeakerButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SpeakerButton(int size = 36, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

    static constexpr int kHoldMs = 500;

  signals:
    void tapped();
    void held();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer m_hold;
    bool m_heldFired = false;
    int m_size;
};

} // namespace lg
