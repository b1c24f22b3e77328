#pragma once
// Machine translation results and the translation history.

#include "core/wire/readers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace lg {

// One error in the user's source text.
struct Correction {
    QString wrong;
    QString right;
    QString why;

    [[nodiscard]] static Correction fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const Correction&, const Correction&) = default;
};

// A word that differs between European and Brazilian Portuguese.
struct BrDiff {
    QString pt;
    QString br;
    QString gloss;

    [[nodiscard]] static BrDiff fromJson(const QJsonObject& object);
    [[nodiscard]] QJsonObject toJson() const;
    friend bool operator==(const BrDiff&, const BrDiff&) = default;
};

struct Translation {
    QString source;
    QString direction; // e.g. "en->pt", as sent to the translator
    OptText detected;  // detected source language
    QString translation;
    OptText correctedSource; // the source with the user's errors fixed
    QList<Correction> corrections;
    OptText literal;        // word-for-word rendering
    OptText registerRemark; // "register"
    QList<BrDiff> brDiff;
    OptText note;

    [[nodiscard]] static Translation fromJson(const QJsonObject& object);
    // The reply's keys, none as null; lets the service and tests produce replies.
    [[nodiscard]] QJsonObject toJson() const;

    // Joins the results of the pieces of one long text, in piece order. A single piece is
    // returned as it is; an empty list gives an empty result.
    [[nodiscard]] static Translation merge(const QList<Translation>& pieces);

    friend bool operator==(const Translation&, const Translation&) = default;
};

// One entry of the translation history.
struct PastTranslation {
    QString src;
    QString tr;
    QString dir;

    [[nodiscard]] static PastTranslation fromJson(const QJsonObject& object);
    // src, tr, dir: exactly these, in this order.
    [[nodiscard]] JsonFields toFields() const;
    [[nodiscard]] QJsonObject toJson() const { return fieldsToObject(toFields()); }
    [[nodiscard]] QByteArray toJsonText() const { return fieldsToJsonText(toFields()); }

    friend bool operator==(const PastTranslation&, const PastTranslation&) = default;
};

} // namespace lg
