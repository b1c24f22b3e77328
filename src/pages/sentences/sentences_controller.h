#pragma once
// The gap-filling drill: random Portuguese sentences from the service, one word of each blanked,
// the user types it. Accents, letter case and surrounding spaces do not count against an answer.
// The page's only way to the services; the page updates its widgets on changed(), which also
// follows a change of interface language.

#include "core/wire/reading.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

namespace lg {

class AppServices;
class L10n;

class SentencesController : public QObject {
    Q_OBJECT
  public:
    struct State {
        QList<ExamplePair> queue;        // fetched, not used yet
        QString typed;                   // the answer field
        std::optional<ExamplePair> current;
        QString answer;                  // the blanked word
        QString masked;                  // the sentence with the gap
        std::optional<bool> verdict;     // none until checked
        int total = 0;
        int right = 0;
        std::optional<QString> error;    // shown instead of the exercise; English, translated when drawn
    };

    // The gap: full-width low lines, one per letter of the word, at least four.
    static constexpr char16_t kBlank = u'\uFF3F';
    static constexpr int kMinBlanks = 4;
    // Fetches in a row that yield no usable sentence before the page gives up.
    static constexpr int kMaxEmptyFetches = 5;

    // seed: none for an unseeded random source (tests pass one).
    explicit SentencesController(AppServices& services, std::optional<quint32> seed = std::nullopt,
                                 QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;
    void setTyped(const QString& text) { m_state.typed = text; }

    QCoro::Task<> initState() { return _next(); }
    // Clears the exercise and moves to the next usable sentence, fetching more when the queue
    // runs out.
    QCoro::Task<> _next();
    // Chooses the word to blank out of pair.src; false when the sentence has none.
    bool _prepare(const ExamplePair& pair);
    // Judges the typed word once per sentence, and says the whole sentence.
    void _check();
    // Says the current sentence again.
    void speak();

    // The words of a sentence that may be blanked, longest first (sentence order among equals).
    [[nodiscard]] static QStringList _candidates(const QString& sentence);
    // The sentence with the first plain occurrence of word blanked.
    [[nodiscard]] static QString _mask(const QString& sentence, const QString& word);
    // The form two answers are compared in.
    [[nodiscard]] static QString _fold(const QString& text);

  signals:
    void changed();

  private:
    AppServices& m_services;
    State m_state;
    QRandomGenerator m_random;
    int m_ticket = 0;
};

} // namespace lg
