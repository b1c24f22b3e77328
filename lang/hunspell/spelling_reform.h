#pragma once
// Today's European spelling for Portuguese we write. apertium's Portuguese data predates the 1990
// spelling agreement ("adoptar", "óptimo", "dêem"); hunspell pt_PT records the old spelling of
// each stem it changed, so every form of such a stem gets its new spelling from the same affixes.

#include "lang/hunspell/hunspell_forms.h"

#include <QHash>
#include <QString>

namespace lg {

class SpellingReform {
  public:
    SpellingReform() = default;
    // From the dictionary's old spellings plus the accents the agreement dropped from verb forms,
    // which the dictionary does not annotate.
    explicit SpellingReform(const HunspellForms& ptPt);
    // Reads pt_PT from `dir`; an empty map when it is missing.
    static SpellingReform load(const QString& dir);

    [[nodiscard]] qsizetype size() const { return m_map.size(); }
    // Every old spelling (lower case) with its new one.
    [[nodiscard]] const QHash<QString, QString>& spellings() const { return m_map; }
    // The new spelling of one word (lower-case key), or the word itself.
    [[nodiscard]] QString word(const QString& word) const;
    // Every word of the text respelled, keeping its case and everything between words.
    [[nodiscard]] QString apply(const QString& text) const;

  private:
    void add(const QString& old, const QString& now);
    QHash<QString, QString> m_map; // old, lower case → new, lower case
};

} // namespace lg
