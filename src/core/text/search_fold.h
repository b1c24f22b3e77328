#pragma once
// The offline search's comparison form of a text, and the Russian stem used when a Russian
// meaning is typed in another grammatical case. Not interchangeable with the dictionary-page or
// verb folds: this one also folds "ë" and drops the Russian stress mark, and it trims.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <initializer_list>

namespace lg {

// Lower-cases, drops apostrophes, grave and acute accents and the combining stress mark,
// replaces the accented Latin letters of Portuguese (and ä ë ñ ...) by their base letters, trims.
[[nodiscard]] QString fold(const QString& text);
// fold of the texts joined, as UTF-8, without the intermediate strings: the packs fold some
// 200 000 texts when they are first searched.
[[nodiscard]] QByteArray foldUtf8(std::initializer_list<QStringView> parts);
// The same appended to out.
void appendFoldedUtf8(QByteArray& out, std::initializer_list<QStringView> parts);

// Removes the first of the Russian endings that matches and leaves at least 4 characters.
[[nodiscard]] QString _ruStem(const QString& word);

// True when the text holds a Cyrillic letter of а..я or ё (the letters the Russian rules apply to).
[[nodiscard]] bool hasCyrillic(const QString& text);

} // namespace lg
