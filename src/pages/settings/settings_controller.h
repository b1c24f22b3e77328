#pragma once
// The Settings page's state and operations: the device link, the counts it shows (audio cache,
// queued reminders, answers waiting), every setting the page changes, the decks' Sync, the
// offline packs and account deletion. Settings are read live from the notifiers, so the page always
// shows what is stored; the rest is read again after each of the page's own actions. It never
// touches a widget: dialogs and sheets come in as functions, which tests replace.

#include "core/settings.h"
#include "core/update_info.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lg {

class AppServices;
class L10n;

class SettingsController : public QObject {
    Q_OBJECT
  public:
    struct State {
        std::optional<QString> token; // as last read; none: not linked
        // The keychain did not answer: the link is unknown, not absent, so pairing is not offered.
        bool tokenUnknown = false;
        bool pairing = false;         // the pairing dialog is open
        qint64 cacheBytes = 0;
        int remindersQueued = 0;
        int answersWaiting = 0;
    };

    // One row of the offline dictionaries block.
    struct PackRow {
        QString id;
        QString title; // English key
        int entries = 0;
        double megabytes = 0;
        bool installed = false;
        std::optional<int> percent; // while it downloads
    };

    // A course of the course table, in table order; the names are shown untranslated.
    struct Course {
        QString code;
        QString name;
    };
    [[nodiscard]] static const QList<Course>& courseTable();

    // The four text sizes: their English labels and the scale each sets.
    [[nodiscard]] static const QStringList& textSizeLabels();
    [[nodiscard]] static QString textSizeLabel(double scale);
    [[nodiscard]] static double textScaleOf(const QString& label);
    // The leading number of a picker's option ("30 min", "9:00"); none when it has none.
    [[nodiscard]] static std::optional<int> leadingNumber(const QString& option);

    using Dialog = std::function<QCoro::Task<bool>()>; // true: accepted
    using Sheet = std::function<QCoro::Task<>()>;

    explicit SettingsController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const Settings& settings() const;
    [[nodiscard]] bool light() const;
    [[nodiscard]] const std::optional<UpdateInfo>& update() const;
    [[nodiscard]] const L10n& l10n() const;
    [[nodiscard]] QString t(const QString& english) const;
    [[nodiscard]] bool paired() const { return m_state.token.has_value(); }
    // "528 PT · 300 EN": the cached deck's size for each course of the settings.
    [[nodiscard]] QString deckLine() const;
    // The catalogue's packs in order, the "ru…" ones only with the Russian interface.
    [[nodiscard]] QList<PackRow> packRows() const;

    // The state read now, then the pack scan.
    QCoro::Task<> initState();
    // Token, audio cache, queued reminders and waiting answers, read in that order and shown at once.
    QCoro::Task<> _refresh();
    // Saves, then plans or cancels the reminders, then reads the state again.
    QCoro::Task<> _update(Settings settings);

    QCoro::Task<> setNotify(bool on);
    QCoro::Task<> setIntervalMin(int minutes);
    QCoro::Task<> setStartHour(int hour);
    QCoro::Task<> setEndHour(int hour);
    QCoro::Task<> setQuizMode(bool on);
    // Adds or removes a course; the last one stays.
    QCoro::Task<> toggleCourse(QString code);
    QCoro::Task<> setTextScale(double scale);
    void toggleTheme();
    // "en", "pt" or "ru"; saved without waiting, and Russian then offers the word-forms pack.
    QCoro::Task<> chooseLanguage(QString code, Sheet offerForms);

    // The pairing dialog runs while the Device row shows a spinner.
    QCoro::Task<> _pair(Dialog dialog);
    // Asks first (pairing again needs a new code), then forgets the token here only: the account
    // stays on the service.
    QCoro::Task<> _unpair(Dialog confirm);
    // The starting-level chooser; its result is not used here.
    QCoro::Task<> pickLevel(Sheet picker);
    QCoro::Task<> syncDecks();
    QCoro::Task<> clearAudioCache();
    QCoro::Task<> downloadPack(QString id);
    QCoro::Task<> deletePack(QString id);
    // Asks first; a refusal by the service changes nothing here.
    QCoro::Task<> _deleteAccount(Dialog confirm);

  signals:
    void changed();
    // A short message for the user.
    void notice(const QString& text);

  private:
    AppServices& m_services;
    State m_state;
    bool m_retryArmed = false;
};

} // namespace lg
