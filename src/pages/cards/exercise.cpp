#include "pages/cards/exercise.h"

#include <algorithm>

namespace lg {

using namespace Qt::StringLiterals;

QString gradeLabel(Grade grade) {
    switch (grade) {
    case Grade::again: return u"Again"_s;
    case Grade::hard: return u"Hard"_s;
    case Grade::good: return u"Good"_s;
    case Grade::easy: return u"Easy"_s;
    }
    return {};
}

QString exerciseCode(_Kind kind) {
    switch (kind) {
    case _Kind::recognise: return u"app_term_trans"_s;
    case _Kind::recall: return u"app_trans_term"_s;
    case _Kind::listen: return u"app_listen"_s;
    }
    return {};
}

QString kindCaption(_Kind kind) {
    switch (kind) {
    case _Kind::recognise: return u"What does it mean?"_s;
    case _Kind::recall: return u"How do you say it?"_s;
    case _Kind::listen: return u"Listen and choose the meaning"_s;
    }
    return {};
}

QString optionText(_Kind kind, const DeckCard& option) {
    return kind == _Kind::recall ? option.term : option.trans;
}

_Kind _pickKind(const DeckCard& card, bool isNew, QRandomGenerator& random) {
    if (isNew) return _Kind::recognise;
    QList<_Kind> candidates{_Kind::recognise, _Kind::recall};
    if (card.audio) candidates.append(_Kind::listen);
    return candidates.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(candidates.size()))));
}

int score(const DeckCard& card, const DeckCard& other) {
    return (other.unit == card.unit ? 2 : 0) + (other.pos == card.pos ? 1 : 0);
}

QList<DeckCard> _buildOptions(const DeckCard& card, const QList<DeckCard>& deck, QRandomGenerator& random) {
    // Two cards that translate the same way would make two right answers.
    QList<DeckCard> others;
    for (const DeckCard& other : deck)
        if (other.id != card.id && other.trans != card.trans) others.append(other);
    if (others.size() < kWrongOptions) return {card};

    // Shuffled first so that the stable sort leaves equal scores in random order.
    std::shuffle(others.begin(), others.end(), random);
    std::stable_sort(others.begin(), others.end(),
                     [&card](const DeckCard& a, const DeckCard& b) { return score(card, a) > score(card, b); });
    others.resize(std::min<qsizetype>(others.size(), kClosestPool));
    std::shuffle(others.begin(), others.end(), random);

    QList<DeckCard> options{card};
    options.append(others.mid(0, kWrongOptions));
    std::shuffle(options.begin(), options.end(), random);
    return options;
}

_OptionState optionState(const DeckCard& option, const DeckCard& card, bool revealed,
                         const std::optional<DeckCard>& chosen) {
    if (!revealed) return _OptionState::idle;
    if (option.id == card.id) return _OptionState::right;
    if (chosen && chosen->id == option.id) return _OptionState::wrong;
    return _OptionState::dim;
}

} // namespace lg
