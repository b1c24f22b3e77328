#pragma once
// The Cards page's state and operations: which card is on screen, how it is asked, answering it
// through the answer queue, the course and study set it comes from, and the one-time offer of a
// starting level. It is the page's only way to the services and never touches a widget; the page
// updates its widgets on changed(), which also follows the settings (language, courses, quiz).

#include "core/wire/deck_card.h"
#include "pages/cards/exercise.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <optional>

namespace lg {

class AppServices;
class L10n;

class CardsController : public QObject {
    Q_OBJECT
  public:
    struct State {
        bool loading = true;        // a card is being fetched
        bool paired = true;         // false once the device turned out not to be linked
        bool offline = false;       // the card came from the local deck, or the last answer was queued
        int waiting = 0;            // answers queued on this device, not yet sent
        std::optional<DeckCard> card;
        bool isNew = false;         // the service says the user has never seen the card
        ExerciseKind kind = ExerciseKind::recognise;
        QList<DeckCard> options;    // multiple choice, the card included
        std::optional<DeckCard> chosen; // the option picked in multiple choice
        bool revealed = false;
        bool graded = false;        // a grade button was pressed for this card
        QString course = QStringLiteral("pt");
        bool showLevelOffer = false;
    };

    // Runs the starting-level chooser; a value when a level was set.
    using LevelPicker = std::function<QCoro::Task<std::optional<int>>()>;
    // Plans the reminders anew; the default asks the reminder service.
    using Rescheduler = std::function<QCoro::Task<>()>;

    // seed: none for an unseeded source (tests pass one to get the same kinds and options).
    explicit CardsController(AppServices& services, std::optional<quint32> seed = std::nullopt,
                             QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    // Multiple choice is on and there is something to choose from.
    [[nodiscard]] bool usesQuiz() const;
    // The recording of the card on screen, when it has one.
    [[nodiscard]] std::optional<QString> audioUrl() const;
    // The courses of the settings, and the study set the cards come from (none: all sets).
    [[nodiscard]] QStringList courses() const;
    [[nodiscard]] std::optional<QString> studySet() const;
    [[nodiscard]] const L10n& l10n() const;

    // First load, then the level offer.
    QCoro::Task<> initState();
    // The device was linked or unlinked: back to the primary course, and load.
    void _onPairing();
    // Fetches and shows the next card; the local deck answers when the service cannot.
    QCoro::Task<> _load();
    // Sends the answers given offline once the service answers again, rather than at the next
    // answer or start.
    QCoro::Task<> _sendWaiting();
    // Records an answer; `chosen` is the picked option in multiple choice.
    QCoro::Task<> _answer(Grade grade, std::optional<DeckCard> chosen = std::nullopt);
    // A grade button of a revealed card; a second press for the same card does nothing.
    QCoro::Task<> grade(Grade grade);
    // An option tile: one that says what the card says is "good", anything else "again"; ignored
    // once revealed.
    QCoro::Task<> pickOption(DeckCard option);
    // "Show answer".
    void reveal();
    // Plays the recording of the card on screen.
    void play();
    // Another course for this page only; the settings keep theirs.
    QCoro::Task<> pickCourse(QString code);
    // Pull to refresh: the decks from the service, then the next card.
    QCoro::Task<> refresh();
    // The study-set sheet's result: none when dismissed (nothing changes), empty text for all
    // sets, else the set's name. Saved in the settings, then the next card comes from it.
    QCoro::Task<> applyStudySet(std::optional<QString> set);

    // Shows the level offer to an account without answers, once.
    QCoro::Task<> _maybeOfferLevel();
    // The chooser from the header (fromOffer false) or from the offer panel. A level set reloads;
    // from the offer it also answers the offer. Dismissing the chooser changes nothing.
    QCoro::Task<> pickLevel(LevelPicker pick, bool fromOffer);
    // A level was set from the offer panel.
    QCoro::Task<> levelChosen();
    // "Start from scratch": the offer is answered without a level.
    void startFromScratch();

    void setRescheduler(Rescheduler rescheduler) { m_reschedule = std::move(rescheduler); }

  signals:
    void changed();

  private:
    void markLevelAsked();
    // The course's cached deck came (or changed) while a card waits without options: it gets them.
    void onDeck();

    AppServices& m_services;
    State m_state;
    QRandomGenerator m_random;
    Rescheduler m_reschedule;
    int m_loadTicket = 0; // only the newest load shows its card
};

} // namespace lg
