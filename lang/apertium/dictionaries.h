#pragma once
// Portuguese meanings from apertium's language data: the Portuguese–Spanish and Spanish–English
// bilingual dictionaries chained through Spanish, and the Portuguese analyser for part of
// speech and gender.

#include "lang/apertium/lttoolbox.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

struct BidixEntry {
    QString left;
    QStringList leftTags;
    QString right;
    QStringList rightTags;
};

// The entries of a bilingual transducer: paths of its "main" sections (all sections when none
// is named so), with multiword joins ("#") removed. Paths with an empty side are skipped.
[[nodiscard]] QList<BidixEntry> bidixEntries(const LtFile& file);
[[nodiscard]] std::optional<QList<BidixEntry>> readBidix(const QString& path, QString* error = nullptr);

struct PivotMeaning {
    QString lemma;    // Portuguese
    QString pos;      // first tag of the Portuguese side, e.g. "n"
    QStringList tags; // all Portuguese tags
    QStringList spanishTags;
    QStringList english; // best first
};

class ApertiumPivot {
  public:
    // Loads what exists under `apertiumDir`; missing files leave parts empty (see `notes`).
    void load(const QString& apertiumDir);

    // Portuguese lemma → its meanings through Spanish, one per part of speech.
    [[nodiscard]] const QList<PivotMeaning>& meanings() const { return m_meanings; }
    // Portuguese entries whose Spanish word has no English entry of the same part of speech.
    [[nodiscard]] const QList<BidixEntry>& unmatched() const { return m_unmatched; }
    // Spanish lemma → English lemmas (any part of speech), for other pivots through Spanish.
    [[nodiscard]] const QHash<QString, QStringList>& spanishEnglish() const { return m_esEnAny; }
    // English adverbs and adjectives apertium knows, to check derived adverbs against.
    [[nodiscard]] const QSet<QString>& englishAdverbs() const { return m_englishAdverbs; }
    [[nodiscard]] const QSet<QString>& englishAdjectives() const { return m_englishAdjectives; }
    // Lemma and tags of every reading of a Portuguese word form.
    [[nodiscard]] QList<std::pair<QString, QStringList>> analyse(const QString& word) const;

    [[nodiscard]] const QStringList& notes() const { return m_notes; }

    // Chains pt→es entries with es→en entries; exposed for tests.
    static QList<PivotMeaning> chain(const QList<BidixEntry>& ptEs, const QList<BidixEntry>& esEn,
                                     QList<BidixEntry>* unmatched = nullptr);

  private:
    QList<PivotMeaning> m_meanings;
    QList<BidixEntry> m_unmatched;
    QSet<QString> m_englishAdverbs;
    QSet<QString> m_englishAdjectives;
    QHash<QString, QStringList> m_esEnAny;
    std::optional<LtFile> m_analyser;
    QStringList m_notes;
};

} // namespace lg
