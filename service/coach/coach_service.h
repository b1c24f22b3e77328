#pragma once
// The coach's conversations. Each device has at most one open scene, kept in the database so that
// any process serving the device can take its next turn; a learner's message is corrected, glossed
// and matched against the scene by the language engines first (slow, on the coach's own threads),
// then the turn is taken in the database (quick, on a database worker).

#include "coach/scene_library.h"
#include "service_context.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <utility>

namespace lg {
class Speller;
} // namespace lg

namespace lg::service {

class Database;
class DialogueMatcher;
class TranslationEngines;
class WordForms;

// One correction as the recap lists it.
struct CoachFix {
    QString wrong;
    QString right;
};

// A learner's message as the engines read it, before any state is looked at.
struct ReadMessage {
    QString text;  // as sent, trimmed
    QString fixed; // with every correction applied; equal to `text` when nothing needed fixing
    QString note;  // the main correction's why, or what would sound more natural, or empty
    QString gloss; // the message in the gloss language, or empty
    QList<CoachFix> fixes;
    // For each turn of the scene that expects something: the id of the intent the message
    // reaches there, empty for none. The state is read later, so every turn is tried.
    QHash<QString, QString> intentAt;
};

// "slow", "normal" or "street"; anything else is "normal".
[[nodiscard]] QString coachPace(const QString& level);
// "en", "pt" or "ru"; anything else is "en".
[[nodiscard]] QString coachUi(const QString& ui);

class CoachService {
  public:
    // `regional`: European Portuguese words with what Brazilians say instead, which the matcher
    // takes as the European ones.
    CoachService(SceneLibrary scenes, std::shared_ptr<WordForms> forms, std::shared_ptr<TranslationEngines> engines,
                 const QList<std::pair<QString, QString>>& regional);
    ~CoachService();
    CoachService(const CoachService&) = delete;
    CoachService& operator=(const CoachService&) = delete;

    [[nodiscard]] const SceneLibrary& scenes() const { return m_scenes; }
    // The scenes of a course for the picker: key, label in `ui`, the opening line.
    [[nodiscard]] QJsonArray scenarios(const QString& course, const QString& ui) const;

    // Corrections ("you_fixed", "note"), the gloss ("you_gloss") and the intents the message
    // reaches. Loads the engines on first use: never call it on the HTTP thread.
    [[nodiscard]] ReadMessage read(const Scene& scene, const QString& message, const QString& ui);
    // Loads the engines and prepares every scene for matching now, not at the first message.
    void warm();

    // The turns, in the database of a worker. The caller holds the device's turn lock (one turn of a
    // device at a time in this process); a turn stored meanwhile by another process is read again.
    // Each throws DatabaseError, and Unavailable when the state keeps changing under it.

    // Opens `scene` for the device (replacing any open scene); the start turn's answer.
    [[nodiscard]] QJsonObject start(Database& db, const QDateTime& now, const Device& device, const Scene& scene,
                                    const QString& pace, const QString& ui) const;
    // One learner turn in `scene`, opened first (at its start turn) when another scene or none is
    // open. Stored as an "app_talk" answer.
    [[nodiscard]] QJsonObject say(Database& db, const QDateTime& now, const Device& device, const Scene& scene,
                                  const QString& pace, const QString& ui, const ReadMessage& message) const;
    // Closes the device's scene; its recap in `ui`, empty when none was open.
    [[nodiscard]] QString stop(Database& db, const Device& device, const QString& ui) const;

  private:
    void loadEnglish();
    [[nodiscard]] QList<CoachFix> correctEnglish(const QString& text, QString* fixed, QString* why, const QString& ui);

    SceneLibrary m_scenes;
    std::shared_ptr<TranslationEngines> m_engines;
    std::unique_ptr<DialogueMatcher> m_matcher;
    std::once_flag m_englishLoaded;
    std::unique_ptr<Speller> m_english; // en_GB: the learners live in Europe
};

} // namespace lg::service
