#pragma once
// How one card is asked: the exercise kind and, for multiple choice, the four options. Pure
// functions over the card and its course's deck; the random source comes from the caller so a
// page keeps one and tests can seed it.

#include "core/wire/deck_card.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace lg {

// The four answer grades, sent as 1 to 4.
enum class Grade { again = 1, hard = 2, good = 3, easy = 4 };

inline constexpr Grade kGrades[] = {Grade::again, Grade::hard, Grade::good, Grade::easy};

[[nodiscard]] constexpr int gradeNumber(Grade grade) { return static_cast<int>(grade); }
// The button label; the same in every interface language, so never looked up.
[[nodiscard]] QString gradeLabel(Grade grade);

enum class _Kind {
    recognise, // the term is shown, its meaning is asked
    recall,    // the meaning is shown, the term is asked
    listen,    // the recording is played, its meaning is asked
};

// The code sent with every answer.
[[nodiscard]] QString exerciseCode(_Kind kind);
// The caption over the prompt, untranslated (callers pass it through t()).
[[nodiscard]] QString kindCaption(_Kind kind);
// What an option tile shows for this kind: the term when recalling, else the meaning.
[[nodiscard]] QString optionText(_Kind kind, const DeckCard& option);

// New cards are always recognised first; listening needs a recording.
[[nodiscard]] _Kind _pickKind(const DeckCard& card, bool isNew, QRandomGenerator& random);

// How close another card is to the asked one: 2 for the same unit, plus 1 for the same part of
// speech (two absent values are the same).
[[nodiscard]] int score(const DeckCard& card, const DeckCard& other);

inline constexpr int kWrongOptions = 3;
inline constexpr int kClosestPool = 8;

// The card and three wrong options from the deck, shuffled; the card alone when the deck has
// fewer than three cards with another id and another meaning.
[[nodiscard]] QList<DeckCard> _buildOptions(const DeckCard& card, const QList<DeckCard>& deck,
                                            QRandomGenerator& random);

enum class _OptionState { idle, right, wrong, dim };

// A tile's state: idle until revealed; then the card's own option is right, the picked one (if
// another) wrong, the rest dim.
[[nodiscard]] _OptionState optionState(const DeckCard& option, const DeckCard& card, bool revealed,
                                       const std::optional<DeckCard>& chosen);

} // namespace lg
