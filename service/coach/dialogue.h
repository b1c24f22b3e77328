#pragma once
// What the learner's message does at a turn of a scene: which expected intent it reaches, matched on
// lemmas and accent-folded words with some tolerance for spelling, in any word order.

#include "coach/scene_library.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace lg::service {

class WordForms;

// One word of the learner's message as the matcher sees it.
struct MatchWord {
    QString folded; // lower case, accents removed
    QString lemma;  // folded too; the word itself when no analyser knows it
    QStringList lemmas; // every lemma the word may have, folded, `lemma` first
};

class DialogueMatcher {
  public:
    // `forms` gives Portuguese lemmas (may be null: then words only match as written or by their
    // regular inflections). English lemmas come from the matcher's own inflection rules.
    // `regional`: pairs of a European Portuguese word or phrase and what Brazilians say instead,
    // each side possibly several forms split by "," ";" "/" (the pairs of br_diff.json): a
    // Brazilian form in a message also counts as the European one ("banheiro" as "casa de banho"),
    // also where the spelling corrections leave it, being a word in Portugal too.
    explicit DialogueMatcher(std::shared_ptr<WordForms> forms,
                             const QList<std::pair<QString, QString>>& regional = {});
    // The European/Brazilian pairs of "<tablesDir>/br_diff.json" (content/translate), for `regional`;
    // empty when the table is missing.
    [[nodiscard]] static QList<std::pair<QString, QString>> regionalPairs(const QString& tablesDir);
    ~DialogueMatcher();
    DialogueMatcher(const DialogueMatcher&) = delete;
    DialogueMatcher& operator=(const DialogueMatcher&) = delete;

    // The message's words for matching in `course` ("pt" or "en").
    [[nodiscard]] QList<MatchWord> words(const QString& message, const QString& course) const;

    // The first intent of `turn` whose every group has a hit in `message`, or null (the repair line).
    // `corrected` is the message after spelling corrections; a hit in either counts.
    [[nodiscard]] const SceneIntent* match(const SceneTurn& turn, const QString& course, const QString& message,
                                           const QString& corrected = {}) const;

    // Prepares every alternative of the scene's intents now rather than at their first match, so
    // no learner waits for it. Optional; safe to call from any thread.
    void prepare(const Scene& scene) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace lg::service
