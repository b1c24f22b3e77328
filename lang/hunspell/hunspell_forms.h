#pragma once
// Expansion of hunspell dictionaries: a stem with affix flags becomes every word form its
// prefix and suffix rules allow (what hunspell's unmunch does), and the reverse: whether a word
// is one of those forms, found by stripping the affixes instead of expanding every stem.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lg {

class HunspellForms {
  public:
    // Reads the affix rules (.aff) and the stems (.dic). Both are decoded with the .aff's SET
    // encoding (UTF-8 when absent). Returns false when the .aff holds no rule and the .dic no stem.
    bool load(const QByteArray& aff, const QByteArray& dic);
    bool loadFiles(const QString& affPath, const QString& dicPath);

    [[nodiscard]] qsizetype stemCount() const { return m_stems.size(); }
    [[nodiscard]] bool hasStem(const QString& word) const { return m_stems.contains(word); }
    // Stems written with a hyphen ("guarda-chuva", "recém-casado"), in file order.
    [[nodiscard]] const QStringList& hyphenatedStems() const { return m_hyphenated; }
    // The morphological fields the .dic gives a stem's homonyms ("[CAT=v,T=inf,TR=t]"), where it
    // gives any.
    [[nodiscard]] QStringList morphology(const QString& stem) const { return m_morphology.value(stem); }

    // A stem the dictionary also records in its spelling before the 1990 agreement (pt_PT's
    // "PREAO90=" field), with the stem's flags: both spellings take the same affixes.
    struct OldSpelling {
        QString stem;
        QString old;
        QStringList flags;
    };
    [[nodiscard]] const QList<OldSpelling>& oldSpellings() const { return m_oldSpellings; }

    // True when the word, exactly as written, is one of the forms `forms` gives for some stem.
    [[nodiscard]] bool accepts(const QString& word) const;

    // The word itself and every form of it that its flags allow: each suffix and each prefix
    // whose condition holds, and, where both rules allow it, the prefix added to a suffixed
    // form (cross product). Homonym stems with different flags are all expanded. Empty when
    // the word is not a stem of the dictionary.
    [[nodiscard]] QStringList forms(const QString& word) const;

    // The same for a stem and flags given directly.
    [[nodiscard]] QStringList expand(const QString& word, const QStringList& flags) const;

    // One position of an affix rule's condition ("[^cgç]ar" has three).
    struct Condition {
        QString chars; // the characters of one position; empty means any character
        bool negated = false;
    };
    [[nodiscard]] static QList<Condition> parseCondition(const QString& text);
    // Whether the condition holds at the start (prefixes) or the end (suffixes) of the word.
    [[nodiscard]] static bool conditionHolds(const QList<Condition>& condition, const QString& word,
                                             bool atStart);

  private:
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

    // One rule of a class, found by the text it adds.
    struct RuleRef {
        QString flag;
        Rule rule;
    };

    [[nodiscard]] QStringList parseFlags(const QString& text) const;
    [[nodiscard]] bool stemHas(const QString& stem, const QString& flag, const QString& other = {}) const;
    // The word is a stem, or a stem with one suffix of a class the stem has; `prefixFlag`, when
    // given, must be a flag of the same stem and the suffix must allow the combination.
    [[nodiscard]] bool acceptsSuffixed(const QString& word, const QString& prefixFlag) const;
    void indexRules();
    void parseAff(const QString& text);

    enum class FlagType { Char, Long, Number };
    FlagType m_flagType = FlagType::Char;
    QHash<QString, Affix> m_affixes;
    QHash<QString, QList<QStringList>> m_stems; // word → flags of each homonym
    QHash<QString, QStringList> m_morphology;
    QStringList m_hyphenated;
    QList<OldSpelling> m_oldSpellings;
    QHash<QString, QList<RuleRef>> m_suffixesByAdd;
    QHash<QString, QList<RuleRef>> m_prefixesByAdd;
};

} // namespace lg
