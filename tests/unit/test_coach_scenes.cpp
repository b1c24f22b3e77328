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
#include <atomic>
#include <thread>
#include <vector>

using namespace lg;
using namespace lg::service;
using namespace Qt::StringLiterals;

namespace {

// Scene files come from the coach folder of the content tree, whose path is compiled in.
const QString kCoachDir = QStringLiteral(LINGROVE_CONTENT_DIR "/coach");

// The Portuguese corrections the service applies to a learner's message before matching.
struct Corrections {
    // The Corrector keeps pointers to the two spellers, the reform and the tables. They are
    // declared before it, so they are built first and stay alive as long as it does.
    Speller ptPt{kHunspellDir, u"pt_PT"_s};
    Speller ptBr{kHunspellDir, u"pt_BR"_s};
    SpellingReform reform = SpellingReform::load(kHunspellDir);
    CorrectionTables tables = CorrectionTables::load(QStringLiteral(LINGROVE_CONTENT_DIR "/translate"));
    Corrector corrector{&ptPt, &ptBr, &reform, &tables};

    // Only messages in the pt course go through the Corrector; any other course gets its text back
    // unchanged.
    QString of(const QString& text, const QString& course) const {
        return course == u"pt" ? corrector.correct(text, u"en"_s).text : text;
    }
};

// A null intent from the matcher means no intent fit, which is when the repair line is drawn. It
// is named "(repair)" so failure messages read plainly.
QString intentId(const SceneIntent* intent) {
    return intent ? intent->id : u"(repair)"_s;
}

// On failure, QVERIFY returns only from this helper, leaving the data unwritten.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class CoachScenesTest : public QObject {
    Q_OBJECT

    SceneLibrary m_library = SceneLibrary::load(kCoachDir);
    // Word forms come from the built packs, with an empty set as the second argument to
    // LexiconArticles.
    std::shared_ptr<WordForms> m_forms = std::make_shared<WordForms>(
        std::make_shared<LexiconArticles>(QStringLiteral(LINGROVE_BUILT_PACKS), QSet<QString>{}));
    // This matcher is given the regional pairs from the translate content; the one in
    // concurrentMatchesAgree is not.
    DialogueMatcher m_matcher{m_forms,
                              DialogueMatcher::regionalPairs(QStringLiteral(LINGROVE_CONTENT_DIR "/translate"))};
    Corrections m_corrections;

    // pt scenes, then en scenes, so every check that walks all scenes covers both courses.
    QList<const Scene*> allScenes() const {
        return m_library.forCourse(u"pt"_s) + m_library.forCourse(u"en"_s);
    }

    // Plays one message at a scene's turn the way the service does, passing both the raw message
    // and its corrected form. It returns null both for an unknown scene or turn and for a repair,
    // so callers check that the turn exists before expecting "(repair)".
    const SceneIntent* play(const QString& sceneKey, const QString& turnId, const QString& message) const {
        const Scene* scene = m_library.find(sceneKey);
        if (!scene || !scene->turn(turnId)) return nullptr;
        return m_matcher.match(*scene->turn(turnId), scene->course, message,
                               m_corrections.of(message, scene->course));
    }

  private slots:
    void everySceneIsRead() {
        // The counts are lower bounds, so adding scenes does not break the check.
        QVERIFY(m_library.forCourse(u"pt"_s).size() >= 12);
        QVERIFY(m_library.forCourse(u"en"_s).size() >= 4);
        QVERIFY(m_library.hasCourse(u"en"_s));
        QVERIFY(!m_library.hasCourse(u"fr"_s));
        // The picker lists them in this order, by English title.
        QStringList labels;
        // Labels are compared in lower case, so the check is on case-insensitive English order.
        for (const Scene* scene : m_library.forCourse(u"pt"_s))
            labels << scene->label.value(u"en"_s).toLower();
        QStringList sorted = labels;
        sorted.sort();
        QCOMPARE(labels, sorted);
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
        // The rule also holds the other way: an English scene asked for an en gloss gives pt.
        QCOMPARE(m_library.find(u"standup"_s)->glossLanguage(u"en"_s), u"pt"_s);
    }

    // One good scene and three bad files in a scratch folder. Each bad file is skipped with a
    // warning, and loading carries on with the rest.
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
        // ignoreMessage both hides these warnings and makes the test fail if one of them is never
        // emitted, so each bad file must be reported by name.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"broken.json"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"astray.json.*nowhere"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"standup.json"_s));
        const SceneLibrary library = SceneLibrary::load(dir.path());
        // Only cafe is left under pt, and the misplaced standup copy does not make the en course
        // appear.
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
                        // No corrected form is passed here, so each authored example has to match
                        // on its own text.
                        const SceneIntent* got = m_matcher.match(turn, scene->course, example);
                        // Intents are compared by address, so another intent at the same turn with
                        // the same id would still count as a miss.
                        if (got != &intent)
                            misses << u"%1/%2: \"%3\" → %4, not %5"_s.arg(scene->key, turn.id, example,
                                                                          intentId(got), intent.id);
                    }
        qInfo("examples: %d, missed: %lld", examples, misses.size());
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(u'\n')));
        // The total guards against the loops quietly walking over nothing.
        QVERIFY(examples > 200);
    }

    // Every scene ends three times over, each time said with another of the authored phrasings:
    // at each turn the learner takes the intent closest to an end.
    void everySceneIsPlayedToItsEnd() {
        for (const Scene* scene : allScenes()) {
            // Steps from each turn to a done turn, by the graph.
            QHash<QString, int> toEnd;
            for (const SceneTurn& t : scene->turns)
                if (t.done) toEnd.insert(t.id, 0);
            // Relaxation repeated until a pass changes nothing, with 1000 standing for "no path
            // yet". For done turn c, with b leading to c and a leading to b, b gets 1 and a gets
            // 2, in one pass or two depending on turn order.
            for (bool grew = true; grew;) {
                grew = false;
                for (const SceneTurn& t : scene->turns)
                    for (const SceneIntent& i : t.expect)
                        if (toEnd.contains(i.next) && toEnd.value(t.id, 1000) > toEnd[i.next] + 1)
                            toEnd[t.id] = toEnd[i.next] + 1, grew = true;
            }
            // Pass 0, 1 and 2 each use that index of the chosen intent's examples, so every intent
            // on the chosen path needs at least three examples.
            for (int phrasing = 0; phrasing < 3; ++phrasing) {
                const SceneTurn* turn = scene->turn(scene->start);
                QStringList said;
                // A shortest path to a done turn never needs more steps than there are turns, so
                // the bound stops a cycle, and the check after the loop reports it.
                for (int step = 0; turn && !turn->done && step < scene->turns.size(); ++step) {
                    const SceneIntent* best = nullptr;
                    for (const SceneIntent& i : turn->expect)
                        if (!best || toEnd.value(i.next, 1000) < toEnd.value(best->next, 1000)) best = &i;
                    QVERIFY2(best && best->examples.size() > phrasing, qPrintable(scene->key + u'/' + turn->id));
                    const QString message = best->examples[phrasing];
                    said << message;
                    const SceneIntent* got = m_matcher.match(*turn, scene->course, message,
                                                             m_corrections.of(message, scene->course));
                    QVERIFY2(got == best, qPrintable(scene->key + u": "_s + said.join(u" → "_s)));
                    // A next that names no turn gives null, which ends the loop and fails the
                    // check below.
                    turn = scene->turn(got->next);
                }
                QVERIFY2(turn && turn->done, qPrintable(scene->key + u" never ends: "_s + said.join(u" → "_s)));
            }
        }
    }

    // A hint is what the page offers to say: tapped, it must move the scene on, never draw the
    // repair line.
    void everyHintMovesTheSceneOn() {
        QStringList misses;
        for (const Scene* scene : allScenes())
            for (const SceneTurn& turn : scene->turns)
                for (const SceneHint& hint : turn.hints)
                    if (!m_matcher.match(turn, scene->course, hint.say))
                        misses << scene->key + u'/' + turn.id + u": "_s + hint.say;
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(u'\n')));
    }

    // Learners' slips and Brazilian phrasings reach the intent the same answer written well reaches.
    void variantsReachTheirIntent_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("intent");
        const auto row = [](const char* scene, const char* turn, const char* message, const char* intent) {
            // The row name is built from scene, turn and message, so a failure points at the exact
            // phrasing.
            QTest::addRow("%s/%s: %s", scene, turn, message)
                << QString::fromUtf8(scene) << QString::fromUtf8(turn) << QString::fromUtf8(message)
                << QString::fromUtf8(intent);
        };
        // Accents left out, a letter slipped, swapped or missing.
        row("cafe", "greet", "Queria um cafe por favor", "order_drink");
        row("cafe", "food", "Nao, obrigado", "no_food");
        row("cafe", "pay", "Com cartao", "pay_card");
        row("cafe", "pay", "Pago em dinehiro", "pay_cash");
        row("farmacia", "greet", "Tenho aqui uma recieta", "prescription");
        row("farmacia", "generic", "Pode ser o generico", "generic");
        row("financas", "greet", "Venho alterar a minha moarda", "change_address");
        row("correios", "send_how", "Registado, com aviso de receçao", "registered");
        row("centro_saude", "greet", "Nao tenho numero de utente", "no_number");
        row("mercado", "greet", "Queria um quilo de maracujas", "buy_fruit");
        row("padaria", "greet", "Queria seis carcacas", "order_bread");
        row("restaurante", "greet", "Tenho uma reseva em nome de Silva", "booking");
        row("banco", "greet", "Queria abir uma conta", "open_account");
        row("vizinho", "ask", "Onde e que se poe o lixo?", "ask_rubbish");
        row("levada", "greet", "Nao, esqueci-me dela", "forgot");
        // Brazilian words and turns of phrase.
        row("cafe", "greet", "Eu gostaria de um cafezinho", "order_drink");
        row("cafe", "greet", "Você me vê um suco de laranja?", "order_drink");
        row("cafe", "food", "Me dá um sanduíche", "order_food");
        row("cafe", "pay", "Posso pagar pelo celular?", "pay_card");
        row("cafe", "pay", "Você aceita cartão, moça?", "pay_card");
        row("padaria", "greet", "Me dá um pão francês, moça", "order_bread");
        row("farmacia", "greet", "Estou resfriado e com dor de garganta", "symptoms");
        row("arrendar_casa", "questions", "Qual é o valor do aluguel?", "ask_rent");
        row("vizinho", "ask", "Tem um açougue aqui perto?", "ask_shop");
        row("autocarro", "greet", "Esse ônibus vai para o Monte?", "ask_route");
        row("autocarro", "stop", "Você me avisa no ponto de ônibus do teleférico?", "ask_stop");
        row("banco", "greet", "Queria abrir uma conta corrente", "open_account");
        row("mercado", "greet", "Me vê um abacaxi", "buy_fruit");
        row("centro_saude", "greet", "Preciso me registrar", "no_number");
        row("correios", "contents", "É um presente para minha mãe", "contents");
        row("taxi", "greet", "Para a estação de trem, por favor", "destination");
        // English: slips and inflected forms.
        row("standup", "yesterday", "Yesterday I finised the login page", "yesterday");
        row("standup", "yesterday", "I've been fixing bugs and reviewing pull requests", "yesterday");
        row("standup", "today", "Today I'll be workin on the payment form", "today");
        row("standup", "blockers", "Nothing at the momment", "no_blockers");
        row("it_helpdesk", "start", "I cant log in to my acount", "login");
        row("it_helpdesk", "start", "My laptop is realy slow", "hardware");
        row("job_interview", "about", "I'm a sofware developer with five years of experiance", "about_me");
        row("email_followup", "start", "Not yet, I'm writting it now", "not_yet");
    }
    void variantsReachTheirIntent() {
        QFETCH(QString, scene);
        QFETCH(QString, turn);
        QFETCH(QString, message);
        QFETCH(QString, intent);
        // The scene and turn must exist first, so a renamed turn fails here instead of passing as
        // a repair.
        QVERIFY(m_library.find(scene) && m_library.find(scene)->turn(turn));
        QCOMPARE(intentId(play(scene, turn, message)), intent);
    }

    // Every example again, its accents dropped and, apart, one letter of its longest word slipped:
    // the matcher's own tolerance, without the corrections that usually come first.
    void everyExampleSurvivesSlips() {
        struct Count {
            int examples = 0, variants = 0, matched = 0;
        };
        // Keyed by scene in a QMap, so the report below prints scenes in key order.
        QMap<QString, Count> counts;
        QStringList misses;
        for (const Scene* scene : allScenes())
            for (const SceneTurn& turn : scene->turns)
                for (const SceneIntent& intent : turn.expect)
                    for (const QString& example : intent.examples) {
                        Count& c = counts[scene->key];
                        ++c.examples;
                        QStringList variants;
                        // NFD splits accented letters into a base letter plus combining marks
                        // (\p{Mn}), so removing the marks drops the accents: "café" becomes
                        // "cafe". The variant is added only when some mark was removed.
                        if (QString bare = example.normalized(QString::NormalizationForm_D)
                                               .remove(QRegularExpression(u"\\p{Mn}"_s));
                            bare != example.normalized(QString::NormalizationForm_D))
                            variants << bare;
                        // Two neighbouring letters swapped in the middle of the longest word.
                        QString longest;
                        // Words are runs of letters. The comparison is strict, so on a tie the
                        // first longest word is kept.
                        for (const QString& w : example.split(QRegularExpression(u"[^\\p{L}]+"_s)))
                            if (w.size() > longest.size()) longest = w;
                        // With at = size / 2, "obrigado" (8 letters) swaps positions 3 and 4 into
                        // "obrgiado". Words under six letters are left alone, and a swap of two
                        // equal letters is dropped because it changes nothing.
                        if (longest.size() >= 6) {
                            QString slipped = longest;
                            const qsizetype at = longest.size() / 2;
                            std::swap(slipped[at], slipped[at - 1]);
                            // replace changes every occurrence of the word in the example, not
                            // only the first.
                            if (slipped != longest) variants << QString(example).replace(longest, slipped);
                        }
                        for (const QString& v : variants) {
                            ++c.variants;
                            // Each variant must reach the very intent of its example, with no
                            // correction applied.
                            if (m_matcher.match(turn, scene->course, v) == &intent)
                                ++c.matched;
                            else
                                misses << scene->key + u'/' + turn.id + u": "_s + v;
                        }
                    }
        int variants = 0, matched = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // Per-scene counts are printed before the check, so the log shows them even when
            // nothing was missed.
            qInfo("%-16s examples %3d, variants matched %3d of %3d", qPrintable(it.key()), it->examples, it->matched,
                  it->variants);
            variants += it->variants;
            matched += it->matched;
        }
        qInfo("variants matched: %d of %d", matched, variants);
        if (!misses.isEmpty()) qInfo("missed: %s", qPrintable(misses.join(u"; "_s)));
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(u'\n')));
    }

    // What has nothing to do with the turn draws the repair line.
    void offTopicDrawsTheRepairLine_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* scene, const char* turn, const char* message) {
            QTest::addRow("%s/%s: %s", scene, turn, message)
                << QString::fromUtf8(scene) << QString::fromUtf8(turn) << QString::fromUtf8(message);
        };
        row("cafe", "greet", "asdf qwer zxcv");
        row("cafe", "greet", "Qual é a capital da França?");
        row("cafe", "pay", "Gosto muito de futebol.");
        row("cafe", "pay", "Moça, onde é o banheiro?");
        row("farmacia", "greet", "O tempo está bom hoje.");
        row("taxi", "route", "Eu tenho um gato.");
        row("padaria", "greet", "!!! ???");
        row("standup", "yesterday", "The weather is nice.");
        row("it_helpdesk", "start", "I like pizza.");
        row("job_interview", "strength", "Where is the station?");
    }
    void offTopicDrawsTheRepairLine() {
        QFETCH(QString, scene);
        QFETCH(QString, turn);
        QFETCH(QString, message);
        QVERIFY(m_library.find(scene) && m_library.find(scene)->turn(turn));
        // play also passes the corrected form, so the correction must not turn these into a match.
        QCOMPARE(intentId(play(scene, turn, message)), u"(repair)"_s);
    }

    // Where a "no, thanks" and a yes both fit, the narrower one comes first and wins.
    void narrowerIntentFirst_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("turn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("intent");
        // At the same turn, "Não, obrigado." must reach no_food, while "Sim … obrigado." goes past
        // it to order_food.
        QTest::newRow("no food") << u"cafe"_s << u"food"_s << u"Não, obrigado."_s << u"no_food"_s;
        QTest::newRow("a tart after all") << u"cafe"_s << u"food"_s << u"Sim, um pastel de nata, obrigado."_s
                                          << u"order_food"_s;
        QTest::newRow("no bag") << u"padaria"_s << u"bag"_s << u"Não, obrigada."_s << u"no_bag"_s;
        QTest::newRow("a bag") << u"padaria"_s << u"bag"_s << u"Sim, obrigado."_s << u"want_bag"_s;
        QTest::newRow("no invoice") << u"taxi"_s << u"pay"_s << u"Não, obrigado."_s << u"no_nif"_s;
        QTest::newRow("nothing blocks") << u"standup"_s << u"blockers"_s << u"No, thanks, all good."_s
                                        << u"no_blockers"_s;
    }
    void narrowerIntentFirst() {
        QFETCH(QString, scene);
        QFETCH(QString, turn);
        QFETCH(QString, message);
        QFETCH(QString, intent);
        QCOMPARE(intentId(play(scene, turn, message)), intent);
    }

    // Words as the matcher sees them: folded, with the lemma from the analyser or the English endings.
    void wordsOfAMessage_data() {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("folded");
        QTest::addColumn<QString>("lemma");
        QTest::newRow("pt verb") << u"pt"_s << u"Queria"_s << u"queria"_s << u"querer"_s;
        QTest::newRow("pt plural, accents") << u"pt"_s << u"PASTÉIS"_s << u"pasteis"_s << u"pastel"_s;
        QTest::newRow("pt function word counts") << u"pt"_s << u"Não"_s << u"nao"_s << u"nao"_s;
        QTest::newRow("pt a lemma is its own") << u"pt"_s << u"casa"_s << u"casa"_s << u"casa"_s;
        QTest::newRow("pt accent dropped") << u"pt"_s << u"ve"_s << u"ve"_s << u"ver"_s;
        // A slipped spelling still gets a verb lemma, even though that lemma keeps the slip.
        QTest::newRow("pt slipped verb") << u"pt"_s << u"resrevei"_s << u"resrevei"_s << u"resrevar"_s;
        QTest::newRow("en -ies") << u"en"_s << u"replies"_s << u"replies"_s << u"reply"_s;
        QTest::newRow("en doubled") << u"en"_s << u"stopped"_s << u"stopped"_s << u"stop"_s;
        QTest::newRow("en irregular") << u"en"_s << u"went"_s << u"went"_s << u"go"_s;
    }
    void wordsOfAMessage() {
        QFETCH(QString, course);
        QFETCH(QString, message);
        QFETCH(QString, folded);
        QFETCH(QString, lemma);
        const QList<MatchWord> words = m_matcher.words(message, course);
        // Each message here is a single word, so exactly one MatchWord comes back.
        QCOMPARE(words.size(), 1);
        QCOMPARE(words.first().folded, folded);
        QCOMPARE(words.first().lemma, lemma);
    }

    // Several request threads match at once on a matcher nothing has warmed: each gets what one
    // thread alone gets. Also where the time of a match is measured.
    void concurrentMatchesAgree() {
        // The pointers point into m_library's scenes, which live as long as the test object.
        struct Case {
            const SceneTurn* turn;
            QString course, message;
            const SceneIntent* expected;
        };
        QList<Case> cases;
        for (const Scene* scene : allScenes())
            for (const SceneTurn& turn : scene->turns)
                for (const SceneIntent& intent : turn.expect)
                    for (const QString& example : intent.examples)
                        cases.append({&turn, scene->course, example, &intent});
        // A new matcher, built without regional pairs and not used before the threads start.
        DialogueMatcher cold(m_forms);
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        // Four threads each walk every case from a different starting offset of t * 37. The atomic
        // counter keeps the count of wrong matches exact across threads.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (qsizetype i = 0; i < cases.size(); ++i) {
                    // With 300 cases, thread 2 starts at case 74 and wraps around to case 73.
                    const Case& c = cases[(i + t * 37) % cases.size()];
                    if (cold.match(*c.turn, c.course, c.message) != c.expected) ++wrong;
                }
            });
        // The join has to come before reading wrong and before cases or cold go out of scope,
        // since the lambdas capture them by reference.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);

        // Warm now: the time of one match, for the record (not a bound).
        QList<qint64> ns;
        QElapsedTimer timer;
        // Each case is timed once more, on the now-warm matcher and on one thread.
        for (const Case& c : cases) {
            timer.start();
            (void)cold.match(*c.turn, c.course, c.message);
            ns.append(timer.nsecsElapsed());
        }
        std::sort(ns.begin(), ns.end());
        // After sorting, p50 is the middle entry and p95 the entry at 95% of the count: 300
        // messages give indices 150 and 285.
        qInfo("match(): p50 %.3f ms, p95 %.3f ms over %lld messages", ns[ns.size() / 2] / 1e6,
              ns[ns.size() * 95 / 100] / 1e6, ns.size());
    }
};

QTEST_GUILESS_MAIN(CoachScenesTest)
#include "test_coach_scenes.moc"
