#pragma once
// The Translate page's state and operations: the languages and the direction sent to the service,
// translating the input (piece by piece with a progress count for long texts), translating a second
// after typing stops, text shared into the program, the offline dictionary when the translator
// cannot answer, example sentences, the history, reading text from a photo, adding a result to the
// deck, and the phrases of the day. It is the page's only way to the services and never touches a
// widget; the page updates its widgets on changed(), which also follows the settings (language,
// the Russian switch) and the decks.

#include "core/wire/deck_card.h"
#include "core/wire/reading.h"
#include "core/wire/translation.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace lg {

class AppServices;
class L10n;

class TranslateController : public QObject {
    Q_OBJECT
  public:
    struct State {
        QString from = QStringLiteral("auto"); // "auto", "pt", "en" or "ru"
        QString to = QStringLiteral("pt");     // "pt", "en" or "ru"
        std::optional<QString> detected;       // what the service found for "auto"
        QString input;                         // the text box
        std::optional<Translation> result;
        std::optional<QString> photo;          // the picture whose text is in the input
        QList<PastTranslation> history;        // newest first
        QString lastText;                      // the trimmed text of the last translation started
        bool busy = false;
        std::optional<QString> error;          // the error panel, ready to show
        bool added = false;                    // the result went into the deck
        QList<ExamplePair> examples;
        QList<LexHit> hits;                    // at most kMaxHits
        QStringList hitCourses;                // the course of each hit: its headword's language
        int examplesTicket = 0;                // only the newest example request shows
        std::optional<std::pair<int, int>> progress; // pieces done, pieces in all
    };

    // One image file from the camera (true) or the user's files; none when cancelled.
    using PhotoPicker = std::function<QCoro::Task<std::optional<QString>>(bool camera)>;

    static constexpr int kTypingDelayMs = 1000;
    static constexpr int kMaxHits = 6;
    // Texts of at most this many words get dictionary hits and example sentences.
    static constexpr int kShortTextWords = 3;
    static constexpr int kPhrasesOfTheDay = 6;
    // Past this many characters the Reader link offers the text itself.
    static constexpr int kReaderThreshold = 80;

    explicit TranslateController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;

    // The direction sent to the service for the chosen languages; none when they are the same.
    [[nodiscard]] static std::optional<QString> directionFor(const QString& from, const QString& to);
    [[nodiscard]] std::optional<QString> _direction() const { return directionFor(m_state.from, m_state.to); }

    // The languages offered: pt, en, and ru when the settings switch it on.
    [[nodiscard]] QStringList _langs() const;
    // The entries of the source menu ("auto" first) and of the target menu (all but the source).
    [[nodiscard]] QStringList sourceChoices() const;
    [[nodiscard]] QStringList targetChoices() const;
    // The menus end with "More languages" while Russian is off.
    [[nodiscard]] bool offersMoreLanguages() const;
    // "Auto" in the interface language, "PT", "EN", "RU"; any other code as it is.
    [[nodiscard]] QString langLabel(const QString& code) const;
    // A menu's caption: the label, and for "auto" the detected language after it ("Auto · EN").
    [[nodiscard]] QString chipLabel(const QString& code, const std::optional<QString>& detected) const;

    // Takes the history from its file and any text shared before the page existed.
    void start();

    // The user changed the text box: a translation follows a second after the last change.
    void _onTyped(const QString& text);
    [[nodiscard]] bool typingPending() const { return m_typing.isActive(); }
    // Translates the input; the newest translation's answer is the one that stays.
    QCoro::Task<> _translate();
    // Takes a text waiting in the inbox, puts it into the input and translates it.
    void _onShared();
    // The offline dictionary (then the service's, all at once) for a text the translator failed on.
    QCoro::Task<> _dictFallback(QString text);
    // Example sentences for the Portuguese side of a result.
    QCoro::Task<> _loadExamples(Translation result);

    // The clear button: an empty page.
    void clearInput();
    // The thumbnail's close button: the text stays.
    void forgetPhoto();
    // "Paste and translate" with the clipboard's text.
    QCoro::Task<> paste(QString clipboard);
    // A past translation tapped: its text again.
    QCoro::Task<> openHistory(int index);
    void clearHistory();

    // The language menus and the swap button; a text of two characters or more is translated again.
    QCoro::Task<> pickSource(QString code);
    QCoro::Task<> pickTarget(QString code);
    QCoro::Task<> _swap();

    // Reads the text of a picture and translates it.
    QCoro::Task<> _fromPhoto(bool camera);
    void setPhotoPicker(PhotoPicker picker) { m_picker = std::move(picker); }

    // "Learn this word": the result into the user's deck.
    QCoro::Task<> _addToDeck();

    // The result has a voice (no Russian one) and the language it is spoken in.
    [[nodiscard]] bool resultSpeakable() const;
    void speakResult();
    void speak(const QString& text, const QString& course, bool slow = false);
    // A dictionary hit's meaning: Russian for Russian readers when it has one.
    [[nodiscard]] QString hitGloss(const LexHit& hit) const;
    // Says the hit's headword in its own language.
    void speakHit(int index);

    // The phrases of the day: six "frase" cards of the Portuguese deck, the same all day.
    [[nodiscard]] QList<DeckCard> _phrasebook() const;
    [[nodiscard]] static QList<DeckCard> phrasesOfTheDay(const QList<DeckCard>& deck, const QDateTime& now);
    // Whole days since 1 January 2026, 00:00 local time.
    [[nodiscard]] static qint64 dayNumber(const QDateTime& now);
    [[nodiscard]] QString phraseGloss(const DeckCard& card) const;
    [[nodiscard]] bool phraseHasRecording(const DeckCard& card) const;
    void playPhrase(const DeckCard& card);
    // "all phrases": the Dictionary page, on the "frase" tag.
    void openAllPhrases();

  signals:
    void changed();
    // A short message for the bottom of the window.
    void notice(const QString& text);

  private:
    // A chosen language the settings no longer offer gives way.
    void followSettings();
    [[nodiscard]] QString ui() const;
    QCoro::Task<> retranslateIfLong();

    AppServices& m_services;
    State m_state;
    QTimer m_typing;
    PhotoPicker m_picker;
    int m_translateTicket = 0; // the newest translation or photo reading
    bool m_adding = false;     // "Learn this word" is on its way
};

} // namespace lg
