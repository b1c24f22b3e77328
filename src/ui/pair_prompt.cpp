#include "ui/pair_prompt.h"

#include "data/api/api_exception.h"
#include "data/api/service_url.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "ui/dialog_backdrop.h"
#include "ui/flag_rule.h"
#include "ui/icons.h"
#include "ui/lingrove_mark.h"
#include "ui/links_config.h"
#include "ui/pack_offer.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/sheet_support.h"
#include "ui/snackbar.h"
#include "ui/spinner.h"
#include "ui/text_scale.h"
#include "ui/tone_label.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxPromptWidth = 420;
constexpr int kMargin = 16;
constexpr IconGlyph kChatBubble{0xe0cb}; // chat_bubble_outline
// How often a keychain that did not answer is asked again.
constexpr int kKeychainRetryMs = 3000;

// What follows a successful link either way: the account's decks, the counter the pages listen to,
// and the reminders when the user wants them.
QCoro::Task<> afterLinked(AppServices& services, QString token) {
    co_await services.tokens().setDeviceToken(token);
    services.stats().forget(); // the copy was another account's, or none
    co_await services.decks().syncDecks();
    services.notifiers().bumpPaired();
    if (services.notifiers().settings().notify) {
        co_await services.reminders().requestNotificationPermission();
        co_await services.reminders().rescheduleReminders();
    }
}

QString css(const QColor& colour) { return colour.name(QColor::HexArgb); }

} // namespace

// ---- PairPrompt

PairPrompt::PairPrompt(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    setObjectName(u"pairPrompt"_s);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addWidget(new LingroveMark(88), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    m_name = new ToneLabel(t(m_title), 22, Tone::text, QFont::Bold);
    m_name->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_name);
    column->addSpacing(8);
    column->addWidget(new FlagRule(52, 3), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_text = new TextBlock({}, 14, Tone::muted, 140);
    m_text->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_text);
    column->addSpacing(22);

    m_start = new QPushButton;
    m_start->setObjectName(u"pairStart"_s);
    m_start->setMinimumHeight(50);
    m_start->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(m_start);
    inside->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(20);
    m_spinner->setObjectName(u"pairStartSpinner"_s);
    m_spinner->hide();
    inside->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_start);
    column->addSpacing(10);

    m_code = new QPushButton;
    m_code->setObjectName(u"pairCode"_s);
    m_code->setMinimumHeight(48);
    m_code->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_code);
    column->addSpacing(6);

    m_bot = new QPushButton;
    m_bot->setObjectName(u"pairBot"_s);
    m_bot->setFlat(true);
    m_bot->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_bot, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    m_note = new ToneLabel({}, 12, Tone::muted);
    m_note->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_note);

    m_panel = new Panel(inner, 24);
    m_panel->setFixedWidth(kMaxPromptWidth);
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_panel);
    middle->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);

    connect(m_start, &QPushButton::clicked, this, [this] { detach(_startHere(), "start here"); });
    // The dialog answers for the page around the prompt: once the code is accepted the page swaps
    // the prompt for its content, and "Paired" should still be seen.
    connect(m_code, &QPushButton::clicked, this, [this] {
        QWidget* page = parentWidget() ? parentWidget() : this;
        detach(showPairDialog(page, m_services), "pairing dialog");
    });
    connect(m_bot, &QPushButton::clicked, this, [this] { openBot(m_services, this); });
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kKeychainRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] { detach(_retryToken(), "token retry"); });
    connect(&m_services.notifiers(), &Notifiers::themeChanged, this, &PairPrompt::restyle);
    connect(&m_services.notifiers(), &Notifiers::settingsChanged, this, &PairPrompt::retranslate);

    retranslate();
    restyle();
    // The page found no token because the keychain did not give it: that is no reason to pair.
    setWaiting(m_services.tokens().unknown());
}

void PairPrompt::resizeEvent(QResizeEvent* event) {
    // A fixed width lets the wrapped text ask for the height it needs at that width.
    m_panel->setFixedWidth(std::max(200, std::min(kMaxPromptWidth, width() - 2 * kMargin)));
    QWidget::resizeEvent(event);
}

QString PairPrompt::t(const QString& english) const {
    return m_services.l10n().t(english);
}

void PairPrompt::setTitle(const QString& english) {
    m_title = english;
    m_name->setText(t(m_title));
}

void PairPrompt::retranslate() {
    m_name->setText(t(m_title));
    // No bot answers for a service on this computer: its link codes come from the service itself.
    const bool local = isLocalService(m_services.serviceUrl());
    m_bot->setVisible(!local && !m_waiting);
    m_text->setText(
        m_waiting
            ? t(u"The keychain is not answering, so this device's link cannot be read yet — trying again…"_s)
            : local ? t(u"This needs a deck to work with. Start one here, or link this computer to a deck you "
                        u"already have with a code from lingrove-service link-code."_s)
                    : t(u"This needs a deck to work with. Start one here, or bring the one you already have in "
                        u"Telegram."_s));
    m_start->setText(m_busy ? QString() : t(u"Start here"_s));
    m_start->setAccessibleName(t(u"Start here"_s));
    m_code->setText(local ? t(u"I have a link code"_s) : t(u"I have a code from the bot"_s));
    m_bot->setText(t(u"Open the bot"_s));
    m_note->setText(t(u"No email, no password, either way."_s));
}

void PairPrompt::restyle() {
    // While busy the filled button turns pale so the spinner (drawn in the accent colour) shows on it.
    m_start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1;"
                                          " border-radius: 12px; font-weight: 600; font-size: %4px; }"
                                          "QPushButton:disabled { background: %3; border-color: %3; }")
                               .arg(css(kAccent()), css(kBg()), css(kPanel2()))
                               .arg(qRound(15 * uiTextScale())));
    m_code->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                         " border-radius: 12px; font-size: %3px; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { color: %4; border-color: %4; }")
                              .arg(css(kAccent()), css(withAlpha(kAccent(), 0.1)))
                              .arg(qRound(15 * uiTextScale()))
                              .arg(css(kBorder())));
    m_bot->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                        " padding: 6px 12px; font-size: %2px; }"
                                        "QPushButton:hover { text-decoration: underline; }")
                             .arg(css(kAccent()))
                             .arg(qRound(14 * uiTextScale())));
    m_bot->setIcon(QIcon(iconPixmap(kChatBubble, 18, kAccent(), true, devicePixelRatioF())));
    m_bot->setIconSize(QSize(18, 18));
}

void PairPrompt::setBusy(bool busy) {
    m_busy = busy;
    // A disabled button passes the keyboard to the next control in the window (the sidebar, say);
    // kept on the prompt, it comes back to the page that hides the prompt once linked, so the
    // card keys work at once.
    if (busy && isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
    m_start->setEnabled(!busy);
    m_code->setEnabled(!busy);
    m_start->setText(busy ? QString() : t(u"Start here"_s));
    m_spinner->setVisible(busy);
}

void PairPrompt::setWaiting(bool waiting) {
    m_waiting = waiting;
    for (QWidget* offer : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_code),
                           static_cast<QWidget*>(m_bot), static_cast<QWidget*>(m_note)})
        offer->setVisible(!waiting);
    retranslate();
    if (waiting)
        m_retry->start();
    else
        m_retry->stop();
}

QCoro::Task<> PairPrompt::_retryToken() {
    AppServices& services = m_services;
    QPointer<PairPrompt> self(this);
    const TokenRead read = co_await services.tokens().readToken();
    if (!self)
        co_return;
    if (read.token) {
        services.notifiers().bumpPaired(); // the pages load again and find the device linked
        co_return;
    }
    setWaiting(read.unknown);
}

QCoro::Task<> PairPrompt::_startHere() {
    if (m_busy || m_waiting)
        co_return;
    // The prompt may be replaced while this runs (the page reloads on the paired counter): only the
    // services, which outlive every page, are used after a wait.
    AppServices& services = m_services;
    QPointer<PairPrompt> self(this);
    setBusy(true);

    QString message;
    std::exception_ptr otherError;
    try {
        const QStringList courses = services.notifiers().settings().courses;
        const QString token = co_await services.api().createDevice(courses);
        co_await afterLinked(services, token);
        message = services.l10n().t(u"Your deck is ready"_s);
    } catch (const ApiException& error) {
        message = error.message;
    } catch (...) {
        otherError = std::current_exception();
    }
    if (self) {
        if (!message.isEmpty())
            _toast(self, message);
        self->setBusy(false);
    }
    if (otherError)
        std::rethrow_exception(otherError);
}

// ---- The pairing-code dialog

QCoro::Task<bool> showPairDialog(QWidget* page, AppServices& services) {
    QPointer<QWidget> guard(page);
    const L10n& l10n = services.l10n();
    const auto t = [&l10n](const QString& english) { return l10n.t(english); };

    // Parented to the page, so it closes with it; open() keeps the event loop the coroutine runs on.
    auto* dialog = new QDialog(page);
    dialog->setObjectName(u"pairDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(t(u"Pairing code"_s));
    dialog->setModal(true);
    // A click beside the field takes the focus away from it and nothing else.
    dialog->setFocusPolicy(Qt::ClickFocus);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(kPanel().name()));
    dialog->setMinimumWidth(380);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->addWidget(new ToneLabel(t(u"Pairing code"_s), 20, Tone::text, QFont::Bold));
    const bool local = isLocalService(services.serviceUrl());
    column->addWidget(new TextBlock(local ? t(u"Run lingrove-service link-code on this computer and paste the code it "
                                              u"prints."_s)
                                          : t(u"Send /link to the bot and paste the code it replies with."_s),
                                    14, Tone::muted, 140));
    auto* field = new QLineEdit;
    field->setObjectName(u"pairDialogCode"_s);
    // The first eight hexadecimal digits of a code as the bot sends it.
    field->setPlaceholderText(u"3f9c2a7e-…"_s);
    field->setClearButtonEnabled(true);
    column->addWidget(field);

    auto* cancel = new QPushButton(t(u"Cancel"_s));
    cancel->setObjectName(u"pairDialogCancel"_s);
    auto* pair = new QPushButton(t(u"Pair"_s));
    pair->setObjectName(u"pairDialogPair"_s);
    pair->setProperty("primary", true);
    // Enter in the field pairs once there is a code; the buttons themselves do not answer to it, so
    // Enter on a focused Cancel cannot pair by accident.
    for (QPushButton* button : {cancel, pair}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QObject::connect(field, &QLineEdit::returnPressed, pair, [field, pair] {
        if (!field->text().trimmed().isEmpty()) pair->click();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(pair);
    column->addSpacing(4);
    column->addLayout(buttons);

    // Read when "Pair" closes the dialog, before it deletes itself.
    auto code = std::make_shared<QString>();
    QObject::connect(pair, &QPushButton::clicked, dialog, [dialog, field, code] {
        *code = field->text().trimmed();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    dimBehind(dialog);
    dialog->open();
    field->setFocus(Qt::OtherFocusReason);
    const int result = co_await untilFinished(dialog);
    if (result != QDialog::Accepted || code->isEmpty())
        co_return false;

    const QString token = *code;
    if (services.tokens().unknown())
        co_return false; // the keychain may hold a link already; never replace it unseen
    const bool accepted = co_await services.api().checkToken(token);
    if (accepted)
        co_await afterLinked(services, token);
    if (guard)
        _toast(guard, accepted ? t(u"Paired"_s)
                               : isLocalService(services.serviceUrl())
                                   ? t(u"That code was not accepted — make a new one with lingrove-service link-code"_s)
                                   : t(u"That code was not accepted — send /link again"_s));
    co_return bool(accepted);
}

void openBot(AppServices& services, QWidget* host) {
    openLink(services, host, QUrl(QString::fromLatin1(links::kBotUrl)));
}

void openLink(AppServices& services, QWidget* host, const QUrl& url) {
    if (!services.openUrl(url) && host)
        Snackbar::show(host->window(),
                       services.l10n().t(u"No program could open the link"_s) + u": "_s + url.toString());
}

} // namespace lg
