#pragma once
// A study card of a course deck; also the shape of a dictionary look-up result.

#include "core/wire/entry.h"
#include "core/wire/readers.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

struct DeckCard {
    QString id; // unique across courses
    QString course = QStringLiteral("pt");
    QString term;
    QString trans; // English
    OptText transRu;
    OptText transPt; // Portuguese gloss on English-course cards
    OptText pos;
    OptText gender;
    OptText note;
    OptText exT;
    OptText exTrans;
    OptText audio; // file name of the recording
    OptText unit;
    int freq = 0; // frequency rank
    QStringList tags;
    std::optional<Entry> entry;

    // None when "id" is not JSON text. "tags" may be an array or text holding one; "entry" an
    // object or text holding one, as the deck file stores them.
    [[nodiscard]] static std::optional<DeckCard> fromJson(const QJsonObject& object);

    // The form kept in the deck file: "tags" and "entry" as JSON text, none as null.
    [[nodiscard]] JsonFields toFields() const;
    [[nodiscard]] QJsonObject toJson() const { return fieldsToObject(toFields()); }
    [[nodiscard]] QByteArray toJsonText() const { return fieldsToJsonText(toFields()); }

    // The recording's address on the service at `serviceBase` (no trailing slash).
    [[nodiscard]] std::optional<QString> audioUrl(const QString& serviceBase) const;
    [[nodiscard]] DeckCard withEntry(std::optional<Entry> newEntry) const;

    friend bool operator==(const DeckCard&, const DeckCard&) = default;
};

// A card the user added, with the service's schedule for it.
struct MineCard {
    DeckCard card;
    std::optional<QDateTime> due;
    int reps = 0;

    // None when the card itself has no text id.
    [[nodiscard]] static std::optional<MineCard> fromJson(const QJsonObject& object);
    friend bool operator==(const MineCard&, const MineCard&) = default;
};

} // namespace lg
