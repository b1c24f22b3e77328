#pragma once
// A look at built packs for Portuguese words run together: the tokens hunspell pt_PT rejects that
// split into two or three words it accepts, and what the mender makes of each. Run on the packs
// of an earlier build and on fresh ones to see what a build mends (lingrove-packs --scan DIR).

#include "packs/lexicon.h"

#include <QString>
#include <QStringList>

namespace lg::packs {

struct ScanFigures {
    int tokens = 0;     // distinct Portuguese tokens (pt headwords, en meanings)
    int candidates = 0; // rejected by hunspell, but split into 2–3 words it accepts
    int known = 0;      // of those, words of the word list or of our content
    int phrases = 0;    // spelled as a phrase of the sources
    int clitics = 0;    // a verb with its "-se"/"-me"
    int kept = 0;       // left as written
};

struct ScanResult {
    ScanFigures pt; // headwords of the pt pack
    ScanFigures en; // Portuguese meanings of the en pack
    int merges = 0; // pt headwords whose mended spelling is another row's headword
    QStringList report;
    QString error; // a pack that cannot be read
};

// The split of a token into two or three words hunspell accepts, each of two letters or more
// (the one with the fewest words, then the longest first word); empty when there is none.
[[nodiscard]] QStringList splitByHunspell(const HunspellForms& hunspell, const QString& token);

// Reads DIR/pt.json.gz and DIR/en.json.gz and classifies their candidates with the lexicon's mender.
[[nodiscard]] ScanResult scanPacks(const QString& dir, const Lexicon& lexicon, int examples = 12);

} // namespace lg::packs
