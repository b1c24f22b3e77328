#pragma once
// Records of studying: queued answers, progress, starting levels, the coach, the news of the day
// and per-unit counts.

#include "core/wire/readers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace lg {

// An answer waiting to be uploaded.
struct PendingAnswer {
    QString cardId;
    int grade = 3;
    QString exercise = QStringLiteral("app");
    QString at; // local ISO 8601 date-time without a zone, e.g. 2026-03-05T14:07:09.123456
    // Which device link the answer was given under (a fingerprint of its token, never the token).
    // Empty in queues written before answers carried it: such answers belong to the current link.
    QString account;

    // None when "card_id" is not JSON text.
    [[nodiscard]] static std::optional<PendingAnswer> fromJson(const QJsonObject& object);

    // card_id, grade, exercise, at, in this order, then account when there is one.
    [[nodiscard]] JsonFields toFields() const;
    [[nodiscard]] QJsonObject toJson() const { return fieldsToObject(toFields()); }
    [[nodiscard]] QByteArray toJsonText() const { return fieldsToJsonText(toFields()); }

    friend bool operator==(const PendingAnswer&, const PendingAnswer&) = default;
};

struct Progress {
    int answers = 0; // all of the user's answers

    [[nodiscard]] static Progress fromJson(const QJsonObject& object);
    friend bool operator==(const Progress&, const Progress&) = default;
};

// One starting level offered to a new user.
struct StartLevel {
    QString key;
    QString label;
    QString hint;
    int upTo = 0; // cards up to this frequency rank are marked known
    int cards = -1; // how many of the deck's cards that is; -1 when the service does not say

    [[nodiscard]] static StartLevel fromJson(const QJsonObject& object);
    friend bool operator==(const StartLevel&, const StartLevel&) = default;
};

// A coach scene.
struct Scenario {
    QString key;
    QString label;
    QString open; // the coach's opening line

    [[nodiscard]] static Scenario fromJson(const QJsonObject& object);
    friend bool operator==(const Scenario&, const Scenario&) = default;
};

// One reply of the coach.
struct CoachTurn {
    struct Hint {
        QString en;
        QString pt;
        friend bool operator==(const Hint&, const Hint&) = default;
    };

    QString reply;
    QString note;
    QString gloss;
    bool done = false;
    QString youGloss;
    QString youFixed;
    QList<Hint> hints; // only hints with Portuguese text

    [[nodiscard]] static CoachTurn fromJson(const QJsonObject& object);
    friend bool operator==(const CoachTurn&, const CoachTurn&) = default;
};

// The news of the day.
struct Bulletin {
    struct Word {
        QString gloss;
        QString pt;
        friend bool operator==(const Word&, const Word&) = default;
    };
    struct Source {
        QString link;  // an absolute address, or a path on the service ("/news/...")
        QString title;
        QString feed;  // the title of the feed the headline came from
        friend bool operator==(const Source&, const Source&) = default;
    };

    QString day;
    QString text;
    QList<Word> words;     // only words with Portuguese text
    QList<Source> sources; // only sources with a title

    [[nodiscard]] static Bulletin fromJson(const QJsonObject& object);
    friend bool operator==(const Bulletin&, const Bulletin&) = default;
};

struct UnitStat {
    QString unit = QStringLiteral("other");
    int total = 0;
    int started = 0;
    int learned = 0;

    [[nodiscard]] static UnitStat fromJson(const QJsonObject& object);
    friend bool operator==(const UnitStat&, const UnitStat&) = default;
};

} // namespace lg
