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

enum class ExerciseKind {
    recognise, // the term is shown, its meaning is asked
    recall,    // the meaning is shown, the term is asked
    listen,    // the recording is played, its meaning is asked
};

// The code sent with every answer.
[[nodiscard]] QString exerciseCode(ExerciseKind kind);
// The caption over the prompt, untranslated (callers pass it through t()).
[[nodiscard]] QString kindCaption(ExerciseKind kind);
// What an option tile shows for this kind: the term when recalling, else the meaning.
[[nodiscard]] QString optionText(ExerciseKind kind, const DeckCard& option);
// What the prompt asks with: the meaning when recalling, else the term (shown or heard).
[[nodiscard]] QString promptText(ExerciseKind kind, const DeckCard& card);
// Two texts a reader would take for the same: letter case and runs of spaces do not count.
[[nodiscard]] QString sameTextKey(const QString& text);
// An option is right when its tile says what the asked card's tile says: the check follows what
// is on screen, whichever card the text came from.
[[nodiscard]] bool isRightOption(ExerciseKind kind, const DeckCard& option, const DeckCard& card);

// New cards are always recognised first; listening needs a recording.
[[nodiscard]] ExerciseKind pickKind(const DeckCard& card, bool isNew, QRandomGenerator& random);

// How close another card is to the asked one: 2 for the same unit, plus 1 for the same part of
// speech (two absent values are the same).
[[nodiscard]] int score(const DeckCard& card, const DeckCard& other);

inline constexpr int kWrongOptions = 3;
inline constexpr int kClosestPool = 8;

// The card and three wrong options from the deck, shuffled; no two tiles show the same text. Left
// out: cards that show the card's own tile text, and cards asked with the card's prompt text (a
// second right answer). The card alone when fewer than three other texts remain.
[[nodiscard]] QList<DeckCard> buildOptions(const DeckCard& card, ExerciseKind kind, const QList<DeckCard>& deck,
                                           QRandomGenerator& random);

enum class OptionState { idle, right, wrong, dim };

// A tile's state: idle until revealed; then the right option is right, the picked one (if
// another) wrong, the rest dim.
[[nodiscard]] OptionState optionState(ExerciseKind kind, const DeckCard& option, const DeckCard& card, bool revealed,
                                      const std::optional<DeckCard>& chosen);

} // namespace lg
