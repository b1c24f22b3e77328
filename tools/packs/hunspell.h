#pragma once
// Expansion of hunspell dictionaries: a stem with affix flags becomes every word form its
// prefix and suffix rules allow (what hunspell's unmunch does), without the spelling engine.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lg::packs {

class HunspellForms {
  public:
    // Reads the affix rules (.aff) and the stems (.dic). Both are decoded with the .aff's SET
    // encoding (UTF-8 when absent). Returns false when the .aff holds no rule and the .dic no stem.
    bool load(const QByteArray& aff, const QByteArray& dic);
    bool loadFiles(const QString& affPath, const QString& dicPath);

    [[nodiscard]] qsizetype stemCount() const { return m_stems.size(); }
    [[nodiscard]] bool hasStem(const QString& word) const { return m_stems.contains(word); }

    // The word itself and every form of it that its flags allow: each suffix and each prefix
    // whose condition holds, and, where both rules allow it, the prefix added to a suffixed
    // form (cross product). Homonym stems with different flags are all expanded. Empty when
    // the word is not a stem of the dictionary.
    [[nodiscard]] QStringList forms(const QString& word) const;

    // The same for a stem and flags given directly.
    [[nodiscard]] QStringList expand(const QString& word, const QStringList& flags) const;

  private:
    struct Condition {
        QString chars; // the characters of one position; empty means any character
        bool negated = false;
    };
    struct Rule {
        QString strip;
        QString add;
        QList<Condition> condition;
        bool cross = false;
    };
    struct Affix {
        bool prefix = false;
        bool cross = false;
        QList<Rule> rules;
    };

    [[nodiscard]] QStringList parseFlags(const QString& text) const;
    [[nodiscard]] static QList<Condition> parseCondition(const QString& text);
    [[nodiscard]] static bool conditionHolds(const QList<Condition>& condition, const QString& word,
                                             bool atStart);
    void parseAff(const QString& text);

    enum class FlagType { Char, Long, Number };
    FlagType m_flagType = FlagType::Char;
    QHash<QString, Affix> m_affixes;
    QHash<QString, QList<QStringList>> m_stems; // word → flags of each homonym
};

} // namespace lg::packs
