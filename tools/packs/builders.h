#pragma once
// The four packs, each built from the loaded sources.

#include "lang/hunspell/hunspell_forms.h"
#include "packs/lexicon.h"
#include "packs/pack_output.h"
#include "packs/rows.h"

#include <QJsonDocument>
#include <QList>
#include <QStringList>

namespace lg::packs {

struct BuiltPack {
    QJsonDocument doc;
    qint64 entries = 0;
    QList<DictRow> rows; // dictionary packs only
    QStringList report;  // figures for the person running the build
};

[[nodiscard]] BuiltPack buildPortuguesePack(const Lexicon& lexicon);
[[nodiscard]] BuiltPack buildEnglishPack(const Lexicon& lexicon);
[[nodiscard]] BuiltPack buildExamplesPack(const Lexicon& lexicon);

// Russian word forms of the dictionary forms used in `russianTexts` (the "ru" meanings of the
// dictionary packs and of the course cards): a search for a form then finds its lemma.
[[nodiscard]] BuiltPack buildFormsPack(const HunspellForms& hunspell, const QStringList& russianTexts);

} // namespace lg::packs
