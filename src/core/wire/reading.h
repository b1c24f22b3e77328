#pragma once
// Records of reading and looking up: text analysis, encyclopedia summaries, dictionary hits,
// example sentences and verbs.

#include "core/wire/entry.h"
#include "core/wire/readers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace lg {

// One word of an analysed text.
struct ReadWord {
    QString surface;
    QString lemma;
    QString gloss;
    OptText pos;
    QString status = QStringLiteral("new");
    OptText audio;

    [[nodiscard]] static ReadWord fromJson(const QJsonObject& object);
    [[nodiscard]] bool isNew() const { return status == QLatin1String("new"); }
    friend bool operator==(const ReadWord&, const ReadWord&) = default;
};

// The analysis of a pasted text.
struct ReadResult {
    QString text;
    QList<ReadWord> words;
    int newCount = 0; // "counts" → "new"
    int inDeck = 0;
    int known = 0;

    [[nodiscard]] static ReadResult fromJson(const QJsonObject& object);
    friend bool operator==(const ReadResult&, const ReadResult&) = default;
};

// An encyclopedia summary.
struct WikiEntry {
    QString lang;
    QString title;
    QString extract;
    QString url;

    // None unless the value is an object with a non-blank "extract".
    [[nodiscard]] static std::optional<WikiEntry> tryParse(const QJsonValue& value);
    friend bool operator==(const WikiEntry&, const WikiEntry&) = default;
};

// A dictionary search hit, from the service or the offline search.
struct LexHit {
    QString term;
    QString trans;
    OptText transRu;
    OptText transPt;
    OptText pos;
    OptText gender;

    [[nodiscard]] static LexHit fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const; // same keys, none as null
    friend bool operator==(const LexHit&, const LexHit&) = default;
};

// The service recognised the query as an inflected form of `word`.
struct LexForm {
    QString form;
    QString word;
    QString kind = QStringLiteral("form");
    friend bool operator==(const LexForm&, const LexForm&) = default;
};

// A sentence and its translation.
struct ExamplePair {
    QString src;
    QString dst;

    [[nodiscard]] static ExamplePair fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const ExamplePair&, const ExamplePair&) = default;
};

struct VerbRef {
    QString inf; // infinitive
    QString gloss;

    [[nodiscard]] static VerbRef fromJson(const QJsonObject& object);
    friend bool operator==(const VerbRef&, const VerbRef&) = default;
};

// A verb form found in a conjugation.
struct FormHit {
    QString verb;
    QString gloss;
    QString tense;
    int person = -1; // -1: the form has no person (participle, gerund, infinitive)

    [[nodiscard]] static FormHit fromJson(const QJsonObject& object);
    friend bool operator==(const FormHit&, const FormHit&) = default;
};

// A full conjugation, built by the API layer from the service's reply.
struct Conjugation {
    QString verb;
    QString gloss;
    TenseTable tenses;
    QString participio;
    QString gerundio;
    friend bool operator==(const Conjugation&, const Conjugation&) = default;
};

} // namespace lg
