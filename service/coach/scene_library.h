#pragma once
// The coach's scenes as the authors wrote them (content/coach/<course>/<key>.json), read once at
// start-up and shared read-only by every thread.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lg::service {

// A text at each pace: "slow", "normal", "street".
struct Paced {
    QString slow, normal, street;
    // The text at `pace`; "normal" for an unknown pace.
    [[nodiscard]] const QString& at(const QString& pace) const;
};

// Texts keyed by language ("en", "pt", "ru").
using ByLanguage = QHash<QString, QString>;

struct SceneHint {
    QString say;     // in the course's language
    ByLanguage mean; // its meaning in each gloss language
};

struct SceneIntent {
    QString id;
    QList<QStringList> match; // every group needs one hit; an alternative is a lemma or a phrase
    QStringList examples;
    QString next; // the turn it leads to
    ByLanguage achieved;
};

struct SceneTurn {
    QString id;
    Paced coach;
    QHash<QString, Paced> gloss; // by gloss language
    QList<SceneHint> hints;
    QList<SceneIntent> expect; // tried in order
    Paced repair;
    ByLanguage repairGloss;
    bool done = false;
};

struct SceneWord {
    QString term;
    ByLanguage mean;
};

struct Scene {
    QString key;
    QString course; // "pt" or "en"
    ByLanguage label, goal;
    QString start;
    QHash<QString, SceneTurn> turns;
    QList<SceneWord> words;

    [[nodiscard]] const SceneTurn* turn(const QString& id) const;
    // The gloss languages of this course, in order of preference: pt → en, ru; en → pt, ru.
    [[nodiscard]] QStringList glossLanguages() const;
    // The gloss language for an interface language: `ui` when the scene has glosses in it, else the first.
    [[nodiscard]] QString glossLanguage(const QString& ui) const;
};

class SceneLibrary {
  public:
    // Reads every scene under `coachDir` (pt/*.json, en/*.json); a file that does not parse is
    // skipped with a warning, so one bad file does not silence the coach.
    [[nodiscard]] static SceneLibrary load(const QString& coachDir);

    [[nodiscard]] const Scene* find(const QString& key) const;
    // The scenes of a course in a stable order (by label in English).
    [[nodiscard]] QList<const Scene*> forCourse(const QString& course) const;
    [[nodiscard]] bool hasCourse(const QString& course) const;

  private:
    QHash<QString, Scene> m_scenes;
};

} // namespace lg::service
