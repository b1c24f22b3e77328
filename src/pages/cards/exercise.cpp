/*
 * Builds one card's exercise: how it is asked, which text is shown, which options are offered and
 * how each option looks once revealed. pickKind chooses the kind; promptText and optionText choose
 * term or translation for it; buildOptions gathers the card plus kWrongOptions distractors from
 * the deck; optionState grades each option after the reveal. Texts are compared through
 * sameTextKey, so differences in spacing or case count as the same answer.
 */
#include "pages/cards/exercise.h"

#include <QSet>

#include <algorithm>

namespace lg {

using namespace Qt::StringLiterals;

// Values outside the enum give an empty string.
QString gradeLabel(Grade grade) {
    switch (grade) {
    case Grade::again: return u"Again"_s;
    case Grade::hard: return u"Hard"_s;
    case Grade::good: return u"Good"_s;
    case Grade::easy: return u"Easy"_s;
    }
    return {};
}

QString exerciseCode(ExerciseKind kind) {
    switch (kind) {
    case ExerciseKind::recognise: return u"app_term_trans"_s;
    case ExerciseKind::recall: return u"app_trans_term"_s;
    case ExerciseKind::listen: return u"app_listen"_s;
    }
    return {};
}

QString kindCaption(ExerciseKind kind) {
    switch (kind) {
    case ExerciseKind::recognise: return u"What does it mean?"_s;
    case ExerciseKind::recall: return u"How do you say it?"_s;
    case ExerciseKind::listen: return u"Listen and choose the meaning"_s;
    }
    return {};
}

// Recall shows the translation and is answered with the term; recognise and listen are answered
// with the translation.
QString optionText(ExerciseKind kind, const DeckCard& option) {
    return kind == ExerciseKind::recall ? option.term : option.trans;
}

QString promptText(ExerciseKind kind, const DeckCard& card) {
    return kind == ExerciseKind::recall ? card.trans : card.term;
}

// For example, "  Der   Hund " and "der hund" give the same key.
QString sameTextKey(const QString& text) {
    return text.simplified().toCaseFolded();
}

// Judged by text rather than id, so any option whose text matches the card's own answer counts as
// right.
bool isRightOption(ExerciseKind kind, const DeckCard& option, const DeckCard& card) {
    return sameTextKey(optionText(kind, option)) == sameTextKey(optionText(kind, card));
}

// bounded(n) returns 0 to n-1, so a known card gets each of its two or three kinds with equal
// chance.
ExerciseKind pickKind(const DeckCard& card, bool isNew, QRandomGenerator& random) {
    if (isNew) return ExerciseKind::recognise;
    QList<ExerciseKind> candidates{ExerciseKind::recognise, ExerciseKind::recall};
    if (card.audio) candidates.append(ExerciseKind::listen);
    return candidates.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(candidates.size()))));
}

// For example, the same unit and part of speech scores 3, the same unit alone 2, and the same part
// of speech alone 1.
int score(const DeckCard& card, const DeckCard& other) {
    return (other.unit == card.unit ? 2 : 0) + (other.pos == card.pos ? 1 : 0);
}

QList<DeckCard> buildOptions(const DeckCard& card, ExerciseKind kind, const QList<DeckCard>& deck,
                             QRandomGenerator& random) {
    const QString shown = sameTextKey(optionText(kind, card));
    const QString asked = sameTextKey(promptText(kind, card));
    QList<DeckCard> others;
    for (const DeckCard& other : deck) {
        // The same tile text twice, or a second card that answers the same prompt, would make
        // two right answers.
        if (other.id == card.id || sameTextKey(optionText(kind, other)) == shown ||
            sameTextKey(promptText(kind, other)) == asked)
            continue;
        others.append(other);
    }

    // Shuffled first so that the stable sort leaves equal scores in random order.
    std::shuffle(others.begin(), others.end(), random);
    std::stable_sort(others.begin(), others.end(),
                     [&card](const DeckCard& a, const DeckCard& b) { return score(card, a) > score(card, b); });
    // One card per tile text: the closest of those that share it (a random one among equals).
    QSet<QString> texts;
    // The list is already sorted, so the first card kept for each text is the closest one.
    others.removeIf([kind, &texts](const DeckCard& other) {
        const QString key = sameTextKey(optionText(kind, other));
        if (texts.contains(key)) return true;
        texts.insert(key);
        return false;
    });
    // Too few distinct distractors: only the card itself comes back, a one-element list.
    if (others.size() < kWrongOptions) return {card};
    // Only the kClosestPool nearest are kept, then shuffled, so the wrong options vary among close
    // cards.
    others.resize(std::min<qsizetype>(others.size(), kClosestPool));
    std::shuffle(others.begin(), others.end(), random);

    QList<DeckCard> options{card};
    options.append(others.mid(0, kWrongOptions));
    // A final shuffle so the right answer's tile position is random.
    std::shuffle(options.begin(), options.end(), random);
    return options;
}

// A chosen right option shows as right, not wrong, because the text check comes before the id
// check.
OptionState optionState(ExerciseKind kind, const DeckCard& option, const DeckCard& card, bool revealed,
                        const std::optional<DeckCard>& chosen) {
    if (!revealed) return OptionState::idle;
    if (isRightOption(kind, option, card)) return OptionState::right;
    if (chosen && chosen->id == option.id) return OptionState::wrong;
    return OptionState::dim;
}

} // namespace lg
