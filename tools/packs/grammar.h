#pragma once
// Part-of-speech and gender labels as the packs spell them, whatever the source calls them.

#include <QString>
#include <QStringList>

namespace lg::packs {

// "noun", "verb", "adjective", … from an apertium tag ("n", "vblex", "cnjcoo") or a FreeDict
// label ("s", "vt", "adj", "n, masc"); empty when unknown.
[[nodiscard]] QString posName(const QString& label);

// "m", "f" or "m/f" from tags such as "m", "f", "mf" or FreeDict's "masc" and "fem"; empty
// when the tags name no gender.
[[nodiscard]] QString genderName(const QStringList& tags);

// The gender named inside a FreeDict label such as "n, masc".
[[nodiscard]] QString genderOfLabel(const QString& label);

} // namespace lg::packs
