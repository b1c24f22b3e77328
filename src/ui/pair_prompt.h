#pragma once
// Linking this device to an account: the prompt shown in place of a page's content while the
// device is not linked, the pairing-code dialog and the link to the companion bot.

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QTimer;
class QUrl;

namespace lg {

class AppServices;
class Spinner;
class TextBlock;
class ToneLabel;

class PairPrompt : public QWidget {
    Q_OBJECT
  public:
    explicit PairPrompt(AppServices& services, QWidget* parent = nullptr);
    // The name over the prompt (an English key): "Lingrove" unless a page names itself.
    void setTitle(const QString& english);
    [[nodiscard]] bool busy() const { return m_busy; }

    // "Start here": a new account and device on the service.
    QCoro::Task<> _startHere();
    // True while the keychain cannot tell whether this device is linked: nothing to pair then.
    [[nodiscard]] bool waitingForKeychain() const { return m_waiting; }
    // Reads the token again; a token found reloads the pages, a definite "none" offers pairing.
    QCoro::Task<> _retryToken();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setBusy(bool busy);
    void setWaiting(bool waiting);
    [[nodiscard]] QString t(const QString& english) const;
    void retranslate();
    void restyle();

    AppServices& m_services;
    bool m_busy = false;
    QString m_title = QStringLiteral("Lingrove");
    QWidget* m_panel;
    ToneLabel* m_name;
    TextBlock* m_text;
    ToneLabel* m_note;
    QPushButton* m_start;  // "Start here"
    QPushButton* m_code;   // "I have a code from the bot"
    QPushButton* m_bot;    // "Open the bot"
    Spinner* m_spinner;    // in place of the caption of m_start while busy
    bool m_waiting = false;
    QTimer* m_retry;
};

// Asks for a code from the bot and links the device with it; true when the code was accepted.
QCoro::Task<bool> showPairDialog(QWidget* page, AppServices& services);
// Opens the companion bot's chat in the system's handler.
void openBot(AppServices& services, QWidget* host);
// Opens a link in the system's handler; when nothing takes it, says so (with the address) at the
// bottom of host's window.
void openLink(AppServices& services, QWidget* host, const QUrl& url);

} // namespace lg
