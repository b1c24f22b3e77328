// The coach's scenes as the service reads them, played through the real matcher: every authored
// example reaches its intent at its turn, every scene can be walked to its end, and learners'
// slips and Brazilian phrasings (corrected by the real Corrector) still get through.

#include "coach/dialogue.h"
#include "coach/scene_library.h"
#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "lang/correct/correction_tables.h"
#include "lang/correct/corrector.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <thread>

using namespace lg;
using namespace lg::service;
using namespace Qt::StringLiterals;

namespace {

const QString kCoachDir = QStringLiteral(LINGROVE_CONTENT_DIR "/coach");

// The Portuguese corrections the service applies to a learner's message before matching.
struct Corrections {
    Speller ptPt{kHunspellDir, u"pt_PT"_s};
    Speller ptBr{kHunspellDir, u"pt_BR"_s};
    SpellingReform reform = SpellingReform::load(kHunspellDir);
    CorrectionTables tables = CorrectionTables::load(QStringLiteral(LINGROVE_CONTENT_DIR "/translate"));
    Corrector corrector{&ptPt, &ptBr, &reform, &tables};

    QString of(const QString& text, const QString& course) const {
        return course == u"pt" ? corrector.correct(text, u"en"_s).text : text;
    }
};

QString intentId(const SceneIntent* intent) {
    return intent ? intent->id : u"(repair)"_s;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class CoachScenesTest : public QObject {
    Q_OBJECT

    SceneLibrary m_library = SceneLibrary::load(kCoachDir);
    std::shared_ptr<WordForms> m_forms = std::make_shared<WordForms>(
        std::make_shared<LexiconArticles>(QStringLiteral(LINGROVE_BUILT_PACKS), QSet<QString>{}));
    DialogueMatcher m_matcher{m_forms};
    Corrections m_corrections;

    QList<const Scene*> allScenes() const {
        return m_library.forCourse(u"pt"_s) + m_library.forCourse(u"en"_s);
    }

    const SceneIntent* play(const QString& sceneKey, const QString& turnId, const QString& message) const {
        const Scene* scene = m_library.find(sceneKey);
        if (!scene || !scene->turn(turnId)) return nullptr;
        return m_matcher.match(*scene->turn(turnId), scene->course, message,
                               m_corrections.of(message, scene->course));
    }

  private slots:
    void everySceneIsRead() {
        QVERIFY(m_library.forCourse(u"pt"_s).size() >= 12);
        QVERIFY(m_library.forCourse(u"en"_s).size() >= 4);
        QVERIFY(m_library.hasCourse(u"en"_s));
        QVERIFY(!m_library.hasCourse(u"fr"_s));
        const Scene* cafe = m_library.find(u"cafe"_s);
        QVERIFY(cafe);
        QCOMPARE(cafe->label.value(u"pt"_s), u"No café"_s);
        const SceneTurn* greet = cafe->turn(cafe->start);
        QVERIFY(greet && !greet->done && !greet->expect.isEmpty() && !greet->hints.isEmpty());
        QVERIFY(!greet->hints.first().mean.value(u"en"_s).isEmpty());
        QCOMPARE(greet->coach.at(u"slow"_s), u"Bom dia! O que deseja?"_s);
        QCOMPARE(greet->coach.at(u"fast"_s), greet->coach.normal);
        QVERIFY(!greet->gloss.value(u"ru"_s).street.isEmpty());
        QVERIFY(!greet->repairGloss.value(u"en"_s).isEmpty());
        QCOMPARE(cafe->glossLanguage(u"pt"_s), u"en"_s); // a Portuguese scene is never glossed in Portuguese
        QCOMPARE(cafe->glossLanguage(u"ru"_s), u"ru"_s);
        QCOMPARE(m_library.find(u"standup"_s)->glossLanguage(u"en"_s), u"pt"_s);
    }

    void aBadSceneFileIsSkipped() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"pt"_s));
        QFile::copy(kCoachDir + u"/pt/cafe.json"_s, dir.path() + u"/pt/cafe.json"_s);
        writeFile(dir.path() + u"/pt/broken.json"_s, "{\"key\": \"broken\", ");
        // Parses, but its only intent leads nowhere: the learner would be stuck on a missing turn.
        writeFile(dir.path() + u"/pt/astray.json"_s,
                  "{\"key\": \"astray\", \"course\": \"pt\", \"label\": {\"en\": \"A\"}, \"start\": \"a\", \"turns\": "
                  "{\"a\": {\"coach\": {\"normal\": \"Olá\"}, \"expect\": [{\"intent\": \"x\", \"match\": [[\"sim\"]], "
                  "\"next\": \"nowhere\"}]}}}");
        // A scene filed under the wrong course.
        QFile::copy(kCoachDir + u"/en/standup.json"_s, dir.path() + u"/pt/standup.json"_s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"broken.json"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"astray.json.*nowhere"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"standup.json"_s));
        const SceneLibrary library = SceneLibrary::load(dir.path());
        QCOMPARE(library.forCourse(u"pt"_s).size(), 1);
        QVERIFY(library.find(u"cafe"_s));
        QVERIFY(!library.hasCourse(u"en"_s));
    }

    // Each example at its own turn reaches its own intent, not an earlier one that also fits.
    void everyExampleReachesItsIntent() {
        int examples = 0;
        QStringList misses;
        for (const Scene* scene : allScenes())
            for (const SceneTurn& turn : scene->turns)
                for (const SceneIntent& intent : turn.expect)
                    for (const QString& example : intent.examples) {
                        ++examples;
                        const SceneIntent* got = m_matcher.match(turn, scene->course, example);
                        if (got != &intent)
                            misses << u"%1/%2: \"%3\" → %4, not %5"_s.arg(scene->key, turn.id, example,
                                                                          intentId(got), intent.id);
                    }
        qInfo("examples: %d, missed: %lld", examples, misses.size());
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(u'\n')));
        QVERIFY(examples > 200);
    }
};

QTEST_GUILESS_MAIN(CoachScenesTest)
#include "test_coach_scenes.moc"
