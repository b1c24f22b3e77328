#pragma once
// Cleaning of dictionary text: markup out, one meaning per synonym, and the list of senses a
// pack row carries ("a, b; c": senses split by "; ", synonyms by ", ").

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lg::packs {

// Removes markup (<…>, {…}, […]), double quotes and repeated blanks; trims stray punctuation.
[[nodiscard]] QString cleanGloss(const QString& text);

// Splits at "," and ";" outside parentheses, cleaning every piece and dropping empty ones and
// pieces that are only a parenthesised note.
[[nodiscard]] QStringList splitSynonyms(const QString& text);

// The key two spellings of one word share: lower-cased, blanks collapsed.
[[nodiscard]] QString wordKey(const QString& text);

// The key two synonyms share: as wordKey, and "to speak" is "speak".
[[nodiscard]] QString synonymKey(const QString& text);

// The senses of one row in one language, merged from any number of sources. A synonym that is
// already present (in any sense, ignoring case and a leading "to ") is not repeated; a sense left empty by
// that is not added. Limits keep rows short: senses beyond `maxSenses`, synonyms beyond `maxSynonyms` in one
// sense and synonyms longer than `maxLength` characters are dropped.
class Senses {
  public:
    explicit Senses(int maxSenses = 6, int maxSynonyms = 5, int maxLength = 48)
        : m_maxSenses(maxSenses), m_maxSynonyms(maxSynonyms), m_maxLength(maxLength) {}

    // True when something new was added.
    bool add(const QStringList& synonyms);
    // Adds the words to the last sense instead of opening a new one (room permitting).
    bool extendLast(const QStringList& synonyms);
    void addAll(const QList<QStringList>& senses) {
        for (const QStringList& sense : senses)
            add(sense);
    }

    // Drops words that are another word of the list with its spaces squeezed out
    // ("cidadãoestadunidense" beside "cidadão estadunidense"), a defect of one source.
    void dropSqueezed();

    [[nodiscard]] bool isEmpty() const { return m_senses.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_senses.size(); }
    [[nodiscard]] const QList<QStringList>& list() const { return m_senses; }
    [[nodiscard]] bool contains(const QString& word) const { return m_seen.contains(synonymKey(word)); }
    // "a, b; c".
    [[nodiscard]] QString joined() const;

  private:
    QStringList fresh(const QStringList& synonyms, qsizetype room);

    int m_maxSenses;
    int m_maxSynonyms;
    int m_maxLength;
    QList<QStringList> m_senses;
    QSet<QString> m_seen;
};

} // namespace lg::packs
