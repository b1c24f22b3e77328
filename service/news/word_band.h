#pragma once
// How common the words of a Portuguese text are: a running word is in a level's band when its
// form or its lemma is within that many ranks of the frequency list. Names and numbers are not
// words a learner is measured on, so they are counted neither way. Safe from several threads.

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace lg {
class Analyser;
}

namespace lg::service {

class LexiconArticles;
class WordForms;

struct RunningWord {
    bool counted = false; // false for names, numbers and punctuation
    QString surface;      // lower-cased
    QString lemma;        // the headword it is a form of (the surface itself when none is known)
    int rank = 0;         // the best rank of the form, its lemma or (contractions) its worst part
};

struct BandShare {
    int counted = 0;
    int inBand = 0;
    [[nodiscard]] double share() const { return counted == 0 ? 1.0 : double(inBand) / counted; }
};

class WordBand {
  public:
    // The frequency list is one form per line, commonest first.
    WordBand(const QString& frequencyFile, std::shared_ptr<LexiconArticles> lexicon, std::shared_ptr<WordForms> forms);
    ~WordBand();

    // The running words of one sentence, in order.
    [[nodiscard]] QList<RunningWord> words(const QString& sentence);
    // The share of a text's counted words within `band` ranks.
    [[nodiscard]] BandShare measure(const QString& text, int band);
    // The meaning of a headword in English, or Russian ("ru") where the lexicon has one; empty
    // when it has none.
    [[nodiscard]] QString gloss(const QString& lemma, const QString& language);

  private:
    struct Known {
        QString lemma;
        int rank;
    };
    [[nodiscard]] Known lookUp(const QString& lower);
    [[nodiscard]] bool isWord(const QString& lower);
    [[nodiscard]] QStringList analyserLemmas(const QString& lower);
    [[nodiscard]] int listRank(const QString& word) const;

    QHash<QString, int> m_list;
    std::shared_ptr<LexiconArticles> m_lexicon;
    std::shared_ptr<WordForms> m_forms;
    // Every reading's lemma: the lexicon's look-up names one headword for a form, and leaves out
    // the forms of function words ("estas", "é", "há") that are headwords of their own.
    std::unique_ptr<Analyser> m_analyser;
    std::once_flag m_analyserLoaded;
    std::mutex m_mutex;
    QHash<QString, Known> m_known; // looked-up forms, kept: the same words recur every day
};

} // namespace lg::service
