#pragma once
// Corrections of a learner's Portuguese before it is translated: common learner errors from the
// authored table, Brazilian words and spellings that are not European, spellings from before the
// 1990 agreement, and spelling by hunspell pt_PT where the fix is clear (the same letters with
// other accents, or one slip). Each correction is a real change of the text, with a short "why"
// in the interface language. Also the notes about the Portuguese side of a translation.

#include "lang/correct/correction_tables.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lg {

struct TextFix {
    QString wrong;
    QString right;
    QString why;
    friend bool operator==(const TextFix&, const TextFix&) = default;
};

struct Corrected {
    QString text; // the text with every fix applied
    QList<TextFix> fixes;
};

struct BrazilNote {
    QString pt;
    QString br;
    QString gloss;
};

class Corrector {
  public:
    // Each may be absent (null or closed): its corrections are then skipped.
    Corrector(const Speller* ptPt, const Speller* ptBr, const SpellingReform* reform, const CorrectionTables* tables);

    [[nodiscard]] Corrected correct(const QString& text, const QString& ui) const;
    // The European words and phrases of a Portuguese text that Brazilians say differently.
    [[nodiscard]] QList<BrazilNote> brazilNotes(const QString& ptText, const QString& ui) const;

  private:
    const Speller* m_ptPt;
    const Speller* m_ptBr;
    const SpellingReform* m_reform;
    const CorrectionTables* m_tables;
    // The tables' phrases as the corrections look for them, prepared once: splitting and checking
    // every form of the tables on each call cost more than the rest of a correction.
    struct LearnerPhrase {
        QStringList words; // lower case
        const LearnerError* error;
    };
    struct BrazilPhrase {
        QStringList words; // lower case
        QString right;
    };
    QList<LearnerPhrase> m_learner; // longer phrases first
    QList<BrazilPhrase> m_brazil;   // only the forms that are no European Portuguese at all
};

// A remark on the register of a Portuguese text (tu, or o senhor / a senhora / você), or empty when
// it shows none.
[[nodiscard]] QString registerRemark(const QString& ptText, const QString& ui);

} // namespace lg
