/*
 * Reads the coach's scene files, one directory per course, into a library keyed by scene key, and
 * checks each scene before keeping it. load walks the course directories in file-name order.
 * readScene parses one file and builds its turns through readTurn, then unplayable rejects any
 * scene whose turns or intents could not be played. A file that cannot be read, parsed or played,
 * or that repeats a key, is logged and skipped, so the rest of the library still loads. After
 * load, find, forCourse and hasCourse only read the hash and hand out pointers into it.
 */
#include "coach/scene_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lgCoach, "lingrove.service.coach")

using namespace Qt::StringLiterals;

namespace lg::service {

namespace {

const QStringList kCourses{u"pt"_s, u"en"_s};

// Keeps only the string members of an object, so a number or nested object under a language key is
// dropped. A value that is not an object gives an empty hash.
ByLanguage byLanguage(const QJsonValue& value) {
    ByLanguage out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isString()) out.insert(it.key(), it.value().toString());
    return out;
}

// A missing pace comes back as an empty string; Paced::at then falls back to "normal" for slow and
// street.
Paced paced(const QJsonObject& o) {
    return {o.value(u"slow").toString(), o.value(u"normal").toString(), o.value(u"street").toString()};
}

QStringList strings(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        if (v.isString()) out.append(v.toString());
    return out;
}

// The turn's id is the key it had in the scene's "turns" object, not a field inside the turn.
SceneTurn readTurn(const QString& id, const QJsonObject& o) {
    SceneTurn turn;
    turn.id = id;
    turn.coach = paced(o.value(u"coach").toObject());
    const QJsonObject gloss = o.value(u"gloss").toObject();
    for (auto it = gloss.begin(); it != gloss.end(); ++it)
        turn.gloss.insert(it.key(), paced(it.value().toObject()));
    turn.done = o.value(u"done").toBool(false);
    for (const QJsonValue& v : o.value(u"hints").toArray()) {
        // "say" is taken out of the hint, so byLanguage sees only the language keys left, and a
        // hint without "say" is dropped.
        QJsonObject h = v.toObject();
        SceneHint hint;
        hint.say = h.take(u"say").toString();
        hint.mean = byLanguage(h);
        if (!hint.say.isEmpty()) turn.hints.append(hint);
    }
    for (const QJsonValue& v : o.value(u"expect").toArray()) {
        const QJsonObject e = v.toObject();
        SceneIntent intent;
        intent.id = e.value(u"intent").toString();
        // Non-string alternatives are filtered out and a group left empty is dropped. For example,
        // [["ola","bom dia"], []] gives one group, and an intent whose groups are all empty ends
        // with none, which unplayable rejects.
        for (const QJsonValue& g : e.value(u"match").toArray()) {
            const QStringList group = strings(g);
            if (!group.isEmpty()) intent.match.append(group);
        }
        intent.examples = strings(e.value(u"examples"));
        intent.next = e.value(u"next").toString();
        intent.achieved = byLanguage(e.value(u"achieved"));
        turn.expect.append(intent);
    }
    const QJsonObject repair = o.value(u"repair").toObject();
    turn.repair = paced(repair);
    turn.repairGloss = byLanguage(repair.value(u"gloss"));
    return turn;
}

// Why a scene cannot be played as read, or empty. A scene that could leave the learner on a turn
// that does not exist, or match an intent with no groups (which would take every message), is
// left out whole.
QString unplayable(const Scene& scene) {
    // A done turn still needs a normal line, but it is exempt from having intents, since the scene
    // ends there.
    if (!scene.turns.contains(scene.start)) return u"start turn \"%1\" missing"_s.arg(scene.start);
    for (const SceneTurn& turn : scene.turns) {
        if (turn.coach.normal.isEmpty()) return u"turn \"%1\" has no line"_s.arg(turn.id);
        if (turn.done) continue;
        if (turn.expect.isEmpty()) return u"turn \"%1\" expects nothing and is not done"_s.arg(turn.id);
        for (const SceneIntent& intent : turn.expect) {
            if (intent.match.isEmpty()) return u"intent \"%1\" matches nothing"_s.arg(intent.id);
            if (!scene.turns.contains(intent.next))
                return u"intent \"%1\" leads to a missing turn \"%2\""_s.arg(intent.id, intent.next);
        }
    }
    return {};
}

// The key must equal the file's complete base name, so "cafe.json" needs key "cafe". A missing
// course takes the directory's course, but a course that differs from the directory rejects the
// file.
std::optional<Scene> readScene(const QString& path, const QString& course) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lgCoach).noquote() << "cannot read scene" << path;
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qCWarning(lgCoach).noquote() << "scene" << path << "is not a JSON object:" << error.errorString();
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    Scene scene;
    scene.key = o.value(u"key").toString();
    scene.course = o.value(u"course").toString(course);
    if (scene.key.isEmpty() || scene.key != QFileInfo(path).completeBaseName() || scene.course != course) {
        qCWarning(lgCoach).noquote() << "scene" << path << "has a key or course that does not fit its place";
        return std::nullopt;
    }
    scene.label = byLanguage(o.value(u"label"));
    scene.goal = byLanguage(o.value(u"goal"));
    scene.start = o.value(u"start").toString();
    const QJsonObject turns = o.value(u"turns").toObject();
    // Turns are read before the check, so unplayable can test every intent's "next" against the
    // full set of turn ids.
    for (auto it = turns.begin(); it != turns.end(); ++it)
        scene.turns.insert(it.key(), readTurn(it.key(), it.value().toObject()));
    for (const QJsonValue& v : o.value(u"words").toArray()) {
        QJsonObject w = v.toObject();
        SceneWord word;
        word.term = w.take(u"term").toString();
        word.mean = byLanguage(w);
        if (!word.term.isEmpty()) scene.words.append(word);
    }
    if (const QString why = unplayable(scene); !why.isEmpty()) {
        qCWarning(lgCoach).noquote() << "scene" << path << "skipped:" << why;
        return std::nullopt;
    }
    return scene;
}

} // namespace

// An empty slow or street text also falls back: at("street") with street "" returns normal.
const QString& Paced::at(const QString& pace) const {
    if (pace == u"slow" && !slow.isEmpty()) return slow;
    if (pace == u"street" && !street.isEmpty()) return street;
    return normal;
}

const SceneTurn* Scene::turn(const QString& id) const {
    const auto it = turns.constFind(id);
    return it == turns.constEnd() ? nullptr : &*it;
}

QStringList Scene::glossLanguages() const {
    return course == u"en" ? QStringList{u"pt"_s, u"ru"_s} : QStringList{u"en"_s, u"ru"_s};
}

// For a pt scene, glossLanguage("de") gives "en" and glossLanguage("ru") gives "ru".
QString Scene::glossLanguage(const QString& ui) const {
    const QStringList langs = glossLanguages();
    return langs.contains(ui) ? ui : langs.first();
}

// Courses are read in kCourses order and files in name order. Because the hash is keyed by key
// alone, a key used in both pt and en keeps the pt scene. A missing course directory simply yields
// no files.
SceneLibrary SceneLibrary::load(const QString& coachDir) {
    SceneLibrary library;
    for (const QString& course : kCourses) {
        const QDir dir(coachDir + u'/' + course);
        for (const QString& name : dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
            std::optional<Scene> scene = readScene(dir.filePath(name), course);
            if (!scene) continue;
            if (library.m_scenes.contains(scene->key)) {
                qCWarning(lgCoach).noquote() << "scene" << scene->key << "given twice; the second is skipped";
                continue;
            }
            library.m_scenes.insert(scene->key, std::move(*scene));
        }
    }
    return library;
}

const Scene* SceneLibrary::find(const QString& key) const {
    const auto it = m_scenes.constFind(key);
    return it == m_scenes.constEnd() ? nullptr : &*it;
}

QList<const Scene*> SceneLibrary::forCourse(const QString& course) const {
    QList<const Scene*> out;
    for (const Scene& scene : m_scenes)
        if (scene.course == course) out.append(&scene);
    // Hash iteration order is not stable, so scenes are sorted by English label without case, then
    // by key. Scenes with no English label compare as empty and fall back to key order.
    std::sort(out.begin(), out.end(), [](const Scene* a, const Scene* b) {
        const int byLabel = a->label.value(u"en"_s).compare(b->label.value(u"en"_s), Qt::CaseInsensitive);
        return byLabel != 0 ? byLabel < 0 : a->key < b->key;
    });
    return out;
}

bool SceneLibrary::hasCourse(const QString& course) const {
    return std::any_of(m_scenes.begin(), m_scenes.end(), [&](const Scene& s) { return s.course == course; });
}

} // namespace lg::service
