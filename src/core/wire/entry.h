#pragma once
// A dictionary article as the service sends it and as it is kept inside a stored card.

#include "core/wire/readers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

// Tense key to its forms, in the order the keys were read. A QJsonObject keeps its keys sorted, so
// tables read from one come out in key order, not in the order the service wrote them.
using TenseTable = QList<QPair<QString, QStringList>>;

struct Meaning {
    QString trans;
    OptText note;

    [[nodiscard]] static Meaning fromJson(const QJsonObject& object);
    friend bool operator==(const Meaning&, const Meaning&) = default;
};

struct Collocation {
    QString t; // the Portuguese phrase
    QString trans;

    [[nodiscard]] static Collocation fromJson(const QJsonObject& object);
    friend bool operator==(const Collocation&, const Collocation&) = default;
};

struct Quote {
    QString text;
    QString src; // where it comes from, such as a book

    [[nodiscard]] static Quote fromJson(const QJsonObject& object);
    friend bool operator==(const Quote&, const Quote&) = default;
};

struct CorpusLine {
    QString t;
    OptText tag;

    [[nodiscard]] static CorpusLine fromJson(const QJsonObject& object);
    friend bool operator==(const CorpusLine&, const CorpusLine&) = default;
};

struct Entry {
    // Kept as received: a stored card writes it back, and a look-up rebuilds the entry from it
    // with a fresher conjugation.
    QJsonObject raw;
    QList<Meaning> meanings;
    QStringList synonyms;
    QList<Collocation> collocations;
    OptText grammar;
    TenseTable conjugation; // "conj": only tenses with at least one form
    QList<Quote> quotes;    // "lit"
    QList<CorpusLine> corpus;

    // An object, or text holding one; none for anything else and for an article with nothing in it.
    [[nodiscard]] static std::optional<Entry> tryParse(const QJsonValue& value);

    [[nodiscard]] bool isEmpty() const;
    friend bool operator==(const Entry&, const Entry&) = default;
};

} // namespace lg
