#pragma once
// The authored tables the corrections and the Portugal/Brazil notes use: European words with what
// Brazilians say instead, and common errors of learners of European Portuguese.

#include <QList>
#include <QString>

namespace lg {

struct BrPair {
    QString pt; // the European word or phrase, today's spelling
    QString br; // what Brazilians say
    QString en; // short glosses
    QString ru;
};

struct LearnerError {
    QString wrong; // matched on whole words, case aside
    QString right;
    QString en; // why, in each interface language
    QString pt;
    QString ru;
};

struct CorrectionTables {
    QList<BrPair> brazil;
    QList<LearnerError> learner;

    // Reads "<dir>/br_diff.json" and "<dir>/learner_errors.json"; a missing or damaged file gives
    // an empty table (and a reason in `problems`), never a failure of the rest.
    static CorrectionTables load(const QString& dir, QStringList* problems = nullptr);
};

// The text of one of the three interface languages, English by default.
[[nodiscard]] inline const QString& inUi(const QString& ui, const QString& en, const QString& pt, const QString& ru) {
    if (ui == u"pt" && !pt.isEmpty()) return pt;
    if (ui == u"ru" && !ru.isEmpty()) return ru;
    return en;
}

} // namespace lg
