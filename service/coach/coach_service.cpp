/*
 * Runs the guided conversations: it lists a course's scenes, reads a learner's message, moves the
 * stored scene on by one turn, and writes a recap when the scene stops. read takes no database; it
 * corrects the text, picks a note and a gloss, and records the intent matched at every turn that
 * expects one. say later picks from message.intentAt the entry for whatever turn the stored state
 * is at. Each device has one coach_scenes row whose version column makes writes compare-and-set;
 * say and stop re-read and retry up to kAttempts times, then throw Unavailable. warm loads the
 * translation engines, the English speller and the matcher's scene data ahead of first use.
 */
#include "coach/coach_service.h"

#include "coach/dialogue.h"
#include "db/database.h"
#include "lang/correct/corrector.h"
#include "lang/hunspell/speller.h"
#include "lang/text/words.h"
#include "study/schedule_store.h"
#include "translate/translation_engines.h"

#include <QCollator>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>
#include <QUuid>

Q_LOGGING_CATEGORY(lgCoachTurns, "lingrove.service.coach.turns")

namespace lg::service {

using namespace Qt::StringLiterals;

namespace {

// Tries of a turn against turns stored meanwhile by other processes of the same device.
constexpr int kAttempts = 5;
// The exercise name written on every answer row a learner turn produces.
const QString kExercise = u"app_talk"_s;

// Picks one of three UTF-8 literals through inUi; the texts are decoded again on each call.
QString ui3(const QString& ui, const char* en, const char* pt, const char* ru) {
    return inUi(ui, QString::fromUtf8(en), QString::fromUtf8(pt), QString::fromUtf8(ru));
}

// A text of the scene in the interface language, English when the scene lacks it.
QString inLanguage(const ByLanguage& texts, const QString& language) {
    const QString text = texts.value(language);
    // The result is empty only when the scene has neither the language nor English.
    return text.isEmpty() ? texts.value(u"en"_s) : text;
}

// Where a device's conversation stands, as the database keeps it.
struct SceneState {
    QString scene;
    QString course;
    QString turn;
    QString pace;
    qint64 learnerTurns = 0;
    QStringList achieved; // "turn/intent"
    // Each distinct wrong→right pair appears once, in the order first seen; say skips repeats.
    QList<CoachFix> fixes;
    qint64 version = 0; // 0: not stored yet
};

// Any value that is not an array is written as an object, so a non-object comes out as "{}".
QString compact(const QJsonValue& value) {
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString achievedJson(const QStringList& achieved) {
    return compact(QJsonArray::fromStringList(achieved));
}

QString fixesJson(const QList<CoachFix>& fixes) {
    QJsonArray list;
    for (const CoachFix& f : fixes) list.append(QJsonObject{{u"wrong"_s, f.wrong}, {u"right"_s, f.right}});
    return compact(list);
}

// Columns 5 and 6 hold JSON text; text that does not parse gives an empty array, so a damaged row
// loads with nothing achieved and no fixes instead of failing.
std::optional<SceneState> loadState(Database& db, const Device& device) {
    auto q = db.exec(u"SELECT scene, course, turn, pace, learner_turns, achieved, corrections, version FROM "
                     "coach_scenes WHERE device_hash = ?"_s,
                     {device.tokenHash});
    if (!q.next()) return std::nullopt;
    SceneState s;
    s.scene = q.value(0).toString();
    s.course = q.value(1).toString();
    s.turn = q.value(2).toString();
    s.pace = q.value(3).toString();
    s.learnerTurns = q.value(4).toLongLong();
    for (const QJsonValue& v : QJsonDocument::fromJson(q.value(5).toString().toUtf8()).array())
        s.achieved.append(v.toString());
    for (const QJsonValue& v : QJsonDocument::fromJson(q.value(6).toString().toUtf8()).array())
        s.fixes.append({v[u"wrong"].toString(), v[u"right"].toString()});
    s.version = q.value(7).toLongLong();
    return s;
}

SceneState freshState(const Scene& scene, const QString& pace) {
    // version 0 marks the state as not yet stored, which is why say writes it with storeFresh
    // rather than storeNext.
    return SceneState{scene.key, scene.course, scene.start, pace, 0, {}, {}, 0};
}

// Opens the scene whatever was open before (the open one is replaced, not merged).
void storeFresh(Database& db, const Device& device, const SceneState& s, const QString& now) {
    // A new row starts at version 1, and an existing row is overwritten with its version raised. A
    // storeNext or stop still holding the old version then changes nothing and retries.
    db.exec(u"INSERT INTO coach_scenes (device_hash, account_id, course, scene, turn, pace, started_at, updated_at, "
            "learner_turns, achieved, corrections, version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1) "
            "ON CONFLICT (device_hash) DO UPDATE SET account_id = excluded.account_id, course = excluded.course, "
            "scene = excluded.scene, turn = excluded.turn, pace = excluded.pace, started_at = excluded.started_at, "
            "updated_at = excluded.updated_at, learner_turns = excluded.learner_turns, achieved = "
            "excluded.achieved, corrections = excluded.corrections, version = coach_scenes.version + 1"_s,
            {device.tokenHash, device.accountId, s.course, s.scene, s.turn, s.pace, now, now, s.learnerTurns,
             achievedJson(s.achieved), fixesJson(s.fixes)});
}

// False when another process took a turn since the state was read.
bool storeNext(Database& db, const Device& device, const SceneState& s, const QString& now) {
    // The version in the WHERE makes this compare-and-set: a state read at version 4 writes
    // version 5 only if the row is still at 4; otherwise no row changes and the caller reads
    // again.
    return db.exec(u"UPDATE coach_scenes SET turn = ?, updated_at = ?, learner_turns = ?, achieved = ?, corrections "
                   "= ?, version = version + 1 WHERE device_hash = ? AND version = ?"_s,
                   {s.turn, now, s.learnerTurns, achievedJson(s.achieved), fixesJson(s.fixes), device.tokenHash,
                    s.version})
               .rowsAffected() > 0;
}

// A learner turn counts towards production like any other answer. It has no deck card: the card
// id names the scene ("coach:" never starts a card id), it moves no schedule (no memory state,
// due at once) and has no prior state, so retention, which reads review answers, leaves it out.
void storeAnswer(Database& db, const Device& device, const Scene& scene, bool matched, const QString& now) {
    // Grade 3 for a matched turn and 1 for a miss; both due and answered_at are now.
    db.exec(u"INSERT INTO answers (id, account_id, device_hash, card_id, grade, exercise, answered_at, client_at, "
            "state_before, state_after, due, prior_state, course) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL, '{}', ?, "
            "NULL, ?)"_s,
            {QUuid::createUuid().toString(QUuid::WithoutBraces), device.accountId, device.tokenHash,
             u"coach:"_s + scene.key, matched ? 3 : 1, kExercise, now, now, scene.course});
}

QJsonArray hintsOf(const SceneTurn& turn, const QString& glossLanguage) {
    QJsonArray list;
    // A finished turn offers no hints.
    if (turn.done) return list;
    for (const SceneHint& h : turn.hints) {
        if (h.say.trimmed().isEmpty()) continue;
        // Hints with a blank text are dropped. The "en" key carries the gloss in the scene's gloss
        // language, whatever that language is.
        list.append(QJsonObject{{u"pt"_s, h.say}, {u"en"_s, h.mean.value(glossLanguage)}});
    }
    return list;
}

// The coach's answer: the line of `turn` at the pace, or its repair line.
QJsonObject answer(const Scene& scene, const SceneTurn& turn, bool repair, const QString& pace, const QString& ui) {
    const QString language = scene.glossLanguage(ui);
    QString reply, gloss;
    if (repair) {
        // A repair answer uses the turn passed in, which is the current one. A normal answer may
        // be given the next turn, and say does that after a match.
        reply = turn.repair.at(pace);
        gloss = turn.repairGloss.value(language);
    } else {
        reply = turn.coach.at(pace);
        gloss = turn.gloss.value(language).at(pace);
    }
    // note, you_gloss and you_fixed are left empty here; say fills them from the read message.
    return {{u"reply"_s, reply},    {u"gloss"_s, gloss},       {u"note"_s, QString()},
            {u"you_gloss"_s, QString()}, {u"you_fixed"_s, QString()}, {u"hints"_s, hintsOf(turn, language)},
            {u"done"_s, turn.done}};
}

// What would sound more natural in a Portuguese scene, where the coach is always someone the
// learner does not call "tu": a stranger serving them, or an older neighbour.
QString portugueseRemark(const QString& text, const QString& ui) {
    const QStringList list = words(text);
    QStringList lower;
    for (const QString& w : list) lower.append(w.toLower());
    static const QSet<QString> informal{u"tu"_s, u"te"_s, u"ti"_s, u"contigo"_s, u"teu"_s, u"tua"_s, u"teus"_s, u"tuas"_s};
    // Only one remark is given, in this order: any informal "tu" form beats "você", which beats
    // "quero".
    for (const QString& w : lower)
        if (informal.contains(w))
            return ui3(ui, "“Tu” is for friends and family; to someone you don't know, “o senhor / a senhora” "
                           "sounds more natural.",
                       "«Tu» é para amigos e família; a quem não conhece, «o senhor / a senhora» soa mais natural.",
                       "«Tu» — для друзей и семьи; с незнакомым человеком естественнее «o senhor / a senhora».");
    if (lower.contains(u"você"_s))
        return ui3(ui, "In Portugal “você” can sound blunt to a stranger: “o senhor / a senhora”, or just the verb, "
                       "sounds more natural.",
                   "Em Portugal, «você» pode soar seco a um desconhecido: «o senhor / a senhora», ou só o verbo, soa "
                   "mais natural.",
                   "В Португалии «você» может прозвучать резко для незнакомого: естественнее «o senhor / a senhora» "
                   "или просто глагол.");
    // Asking for something: the softer imperfect is what people say over a counter.
    for (qsizetype i = 0; i < lower.size() && i < 4; ++i)
        if (lower[i] == u"quero")
            return ui3(ui, "Asking for something, “queria…” sounds softer and more natural than “quero…”.",
                       "Ao pedir alguma coisa, «queria…» soa mais suave e natural do que «quero…».",
                       "Когда о чём-то просите, «queria…» звучит мягче и естественнее, чем «quero…».");
    return {};
}

QString englishRemark(const QString& text, const QString& ui) {
    const QStringList list = words(text);
    for (qsizetype i = 0; i + 1 < list.size() && i < 4; ++i)
        if (list[i].compare(u"I"_s, Qt::CaseInsensitive) == 0 && list[i + 1].compare(u"want"_s, Qt::CaseInsensitive) == 0)
            return ui3(ui, "At work, “I'd like…” sounds more natural and polite than “I want…”.",
                       "No trabalho, «I'd like…» soa mais natural e educado do que «I want…».",
                       "На работе «I'd like…» звучит естественнее и вежливее, чем «I want…».");
    return {};
}

// The words of the dictionary one slip (a letter left out, added, changed, or two swapped) from
// a lower-case `word`.
// English contractions typed without their apostrophe ("dont", "im"): the commonest slip of all,
// and one a spelling dictionary answers badly ("dont" is one letter from "font").
QString withApostrophe(const QString& lower) {
    static const QSet<QString> contractions{
        u"don't"_s,    u"doesn't"_s, u"didn't"_s, u"can't"_s,  u"couldn't"_s, u"wouldn't"_s, u"shouldn't"_s,
        u"won't"_s,    u"isn't"_s,   u"aren't"_s, u"wasn't"_s, u"weren't"_s,  u"haven't"_s,  u"hasn't"_s,
        u"hadn't"_s,   u"mustn't"_s, u"needn't"_s, u"i'm"_s,   u"i've"_s,     u"i'll"_s,     u"i'd"_s,
        u"you're"_s,   u"you've"_s,  u"you'll"_s, u"they're"_s, u"they've"_s, u"they'll"_s,  u"we've"_s,
        u"that's"_s,   u"there's"_s, u"what's"_s, u"let's"_s,  u"he's"_s,     u"she's"_s,    u"it'll"_s};
    // Tries the apostrophe one letter from the end and then two: "dont" gives "don't" and "youre"
    // gives "you're". A word no longer than the offset is skipped.
    for (const qsizetype back : {1, 2}) {
        if (lower.size() <= back) continue;
        const QString candidate = QString(lower).insert(lower.size() - back, u'\'');
        if (contractions.contains(candidate)) return candidate.startsWith(u"i'"_s) ? u"I"_s + candidate.mid(1) : candidate;
    }
    return {};
}

// Tries every deletion, every swap of two adjacent differing letters, every substitution and every
// insertion from a-z and the apostrophe, including insertion at the end. That is roughly 250
// speller checks for a four-letter word. Each accepted word is kept once, in the order it was
// found, and only lower-case letters are tried.
QStringList oneSlipWords(const Speller& speller, const QString& word) {
    static const QString letters = u"abcdefghijklmnopqrstuvwxyz'"_s;
    QStringList out;
    const auto tryWord = [&](const QString& candidate) {
        if (!candidate.isEmpty() && !out.contains(candidate) && speller.accepts(candidate)) out.append(candidate);
    };
    for (qsizetype i = 0; i < word.size(); ++i) {
        tryWord(QString(word).remove(i, 1));
        if (i + 1 < word.size() && word[i] != word[i + 1]) {
            QString swapped = word;
            std::swap(swapped[i], swapped[i + 1]);
            tryWord(swapped);
        }
        for (const QChar c : letters)
            if (c != word[i]) {
                QString changed = word;
                changed[i] = c;
                tryWord(changed);
            }
    }
    for (qsizetype i = 0; i <= word.size(); ++i)
        for (const QChar c : letters) tryWord(QString(word).insert(i, c));
    return out;
}

} // namespace

QString coachPace(const QString& level) {
    // Any level other than "slow" or "street", empty included, gives "normal".
    return level == u"slow" || level == u"street" ? level : u"normal"_s;
}

QString coachUi(const QString& ui) {
    // Any interface other than Portuguese or Russian falls back to English.
    return ui == u"pt" || ui == u"ru" ? ui : u"en"_s;
}

CoachService::CoachService(SceneLibrary scenes, std::shared_ptr<WordForms> forms,
                           std::shared_ptr<TranslationEngines> engines,
                           const QList<std::pair<QString, QString>>& regional)
    : m_scenes(std::move(scenes)), m_engines(std::move(engines)),
      m_matcher(std::make_unique<DialogueMatcher>(std::move(forms), regional)) {}

// Prepares the matcher only for the "pt" and "en" courses' scenes.
void CoachService::warm() {
    m_engines->load();
    loadEnglish();
    for (const QString& course : {u"pt"_s, u"en"_s})
        for (const Scene* scene : m_scenes.forCourse(course)) m_matcher->prepare(*scene);
}

void CoachService::loadEnglish() {
    // call_once runs the load a single time even when several callers arrive together. m_english
    // exists afterwards even when the dictionary is missing, so callers test isOpen.
    std::call_once(m_englishLoaded, [this] {
        m_english = std::make_unique<Speller>(kHunspellDir, u"en_GB"_s);
        if (!m_english->isOpen()) qCWarning(lgCoachTurns) << "hunspell en_GB is missing: English is not corrected";
    });
}

CoachService::~CoachService() = default;

QJsonArray CoachService::scenarios(const QString& course, const QString& ui) const {
    // In the alphabetical order of the titles the learner reads, so a scene is found where expected.
    QList<QPair<QString, const Scene*>> titled;
    for (const Scene* scene : m_scenes.forCourse(course))
        titled.append({inLanguage(scene->label, ui), scene});
    // The collator follows the interface language, and stable_sort keeps the library's order for
    // equal titles.
    QCollator collator{QLocale(ui == u"pt" || ui == u"ru" ? ui : u"en"_s)};
    std::stable_sort(titled.begin(), titled.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    QJsonArray list;
    for (const auto& [label, scene] : titled) {
        const SceneTurn* start = scene->turn(scene->start);
        // "open" is the start turn's normal-pace line, or empty when the scene has no start turn.
        list.append(QJsonObject{{u"key"_s, scene->key},
                                {u"label"_s, label},
                                {u"open"_s, start ? start->coach.normal : QString()}});
    }
    return list;
}

QList<CoachFix> CoachService::correctEnglish(const QString& text, QString* fixed, QString* why, const QString& ui) {
    loadEnglish();
    QList<CoachFix> fixes;
    *fixed = text;
    if (!m_english->isOpen()) return fixes;
    QString out;
    // done is where the text after the last replaced word begins; previousEnd is where the
    // previous word ended, whether or not it was replaced.
    qsizetype done = 0, previousEnd = 0;
    for (const WordSpan& span : wordSpans(text)) {
        const QString word = text.mid(span.start, span.length);
        const QStringView gap = QStringView(text).mid(previousEnd, span.start - previousEnd);
        // A word starts a sentence when it comes first or the gap before it holds '.', '!' or '?'.
        // In "ok. Teh cat", "Teh" is checked, but in "ok Teh cat" it is taken as a name.
        const bool sentenceStart = previousEnd == 0 || gap.contains(u'.') || gap.contains(u'!') || gap.contains(u'?');
        previousEnd = span.start + span.length;
        // Single letters and words containing digits are never corrected.
        if (word.size() < 2 || std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        // Acronyms and names (a capital letter past the sentence's first word) are left as written.
        if (std::any_of(word.begin() + 1, word.end(), [](QChar c) { return c.isUpper(); })) continue;
        if (!sentenceStart && word.front().isUpper()) continue;
        if (m_english->accepts(word)) continue;
        // One slip and hunspell's first suggestion is that slip undone; otherwise the fix is a guess.
        // hunspell's suggestions take tens of milliseconds, so a word only one slip from a single
        // word needs none: that word is the fix.
        const QString contraction = withApostrophe(word.toLower());
        const QStringList near = contraction.isEmpty() ? oneSlipWords(*m_english, word.toLower()) : QStringList{};
        QString suggestion = !contraction.isEmpty() ? contraction : near.size() == 1 ? near.first() : QString();
        if (near.size() > 1) {
            suggestion = m_english->suggest(word).value(0);
            if (!near.contains(suggestion.toLower())) continue;
        }
        if (suggestion.isEmpty()) continue;
        const QString right = withCaseOf(word, suggestion);
        out += QStringView(text).mid(done, span.start - done);
        out += right;
        done = span.start + span.length;
        fixes.append({word, right});
    }
    // With no fix, fixed stays the original text and why is left as the caller set it.
    if (fixes.isEmpty()) return fixes;
    out += QStringView(text).mid(done);
    *fixed = out;
    *why = ui3(ui, "Spelling", "Ortografia", "Орфография");
    return fixes;
}

ReadMessage CoachService::read(const Scene& scene, const QString& message, const QString& ui) {
    ReadMessage out;
    out.text = message.trimmed();
    QString why;
    if (scene.course == u"pt") {
        // Portuguese goes through the translation engines' corrector, whose fixes carry their own
        // reasons; other courses get only the English spelling pass.
        const Corrected corrected = m_engines->correct(out.text, ui);
        out.fixed = corrected.text;
        for (const TextFix& f : corrected.fixes) out.fixes.append({f.wrong, f.right});
        // The first fix in the text is the one the note explains; the others show in the fixed text.
        if (!corrected.fixes.isEmpty()) why = corrected.fixes.first().why;
    } else {
        out.fixes = correctEnglish(out.text, &out.fixed, &why, ui);
    }
    // A correction's reason beats a style remark. The remark is looked for in the corrected text,
    // so a fixed typo does not hide "quero" or "tu".
    out.note = !why.isEmpty() ? why
               : scene.course == u"pt" ? portugueseRemark(out.fixed, ui)
                                      : englishRemark(out.fixed, ui);
    out.gloss = m_engines->gloss(out.fixed, scene.course, scene.glossLanguage(ui));
    // The corrected text goes to the matcher only when it differs from what was typed.
    const QString corrected = out.fixed == out.text ? QString() : out.fixed;
    for (auto it = scene.turns.cbegin(); it != scene.turns.cend(); ++it) {
        if (it->expect.isEmpty()) continue;
        const SceneIntent* intent = m_matcher->match(*it, scene.course, out.text, corrected);
        // Every expecting turn gets an entry, an empty id when nothing matched, so say finds an
        // answer for whichever turn is current.
        out.intentAt.insert(it.key(), intent ? intent->id : QString());
    }
    return out;
}

QJsonObject CoachService::start(Database& db, const QDateTime& now, const Device& device, const Scene& scene,
                                const QString& pace, const QString& ui) const {
    const SceneTurn* turn = scene.turn(scene.start);
    // Throws before anything is stored. A valid start overwrites whatever scene the device had
    // open.
    if (!turn) throw std::runtime_error("coach: scene without its start turn: " + scene.key.toStdString());
    storeFresh(db, device, freshState(scene, pace), isoUtc(now));
    return answer(scene, *turn, false, pace, ui);
}

QJsonObject CoachService::say(Database& db, const QDateTime& now, const Device& device, const Scene& scene,
                              const QString& pace, const QString& ui, const ReadMessage& message) const {
    const QString at = isoUtc(now);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::optional<SceneState> stored = loadState(db, device);
        // Another scene open, or none: the named one starts, and the message is its first turn. A
        // turn the scenes no longer have (edited since) starts it again too.
        const bool fresh = !stored || stored->scene != scene.key || !scene.turn(stored->turn);
        SceneState state = fresh ? freshState(scene, pace) : *stored;
        const SceneTurn* turn = scene.turn(state.turn);
        if (!turn) throw std::runtime_error("coach: scene without its start turn: " + scene.key.toStdString());

        // Counts every message, including those sent after the scene has ended.
        ++state.learnerTurns;
        for (const CoachFix& f : message.fixes) {
            const bool known = std::any_of(state.fixes.begin(), state.fixes.end(), [&f](const CoachFix& k) {
                return k.wrong == f.wrong && k.right == f.right;
            });
            if (!known) state.fixes.append(f);
        }
        // An open scene keeps the pace it started with: the chip changes the next scene.
        const QString& scenePace = state.pace;
        QJsonObject reply;
        std::optional<bool> matched; // none: the scene is over and the message changes nothing
        if (turn->done) {
            reply = answer(scene, *turn, false, scenePace, ui);
        } else {
            // Without an entry for this turn the id is empty, and the search then finds only an
            // intent whose id is empty.
            const QString intentId = message.intentAt.value(turn->id);
            const auto intent = std::find_if(turn->expect.begin(), turn->expect.end(),
                                             [&intentId](const SceneIntent& i) { return i.id == intentId; });
            // An intent whose next turn the scene lacks counts as a miss and draws the repair
            // line.
            const SceneTurn* next = intent != turn->expect.end() ? scene.turn(intent->next) : nullptr;
            if (next) {
                // Recorded as "turn/intent", the form stop splits on the first '/'.
                state.achieved.append(turn->id + u'/' + intent->id);
                state.turn = next->id;
                reply = answer(scene, *next, false, scenePace, ui);
            } else {
                reply = answer(scene, *turn, true, scenePace, ui);
            }
            matched = next != nullptr;
        }
        reply.insert(u"note"_s, message.note);
        reply.insert(u"you_gloss"_s, message.gloss);
        reply.insert(u"you_fixed"_s, message.fixed);

        Transaction tx(db);
        // A fresh state is upserted, which always writes; an advanced one is written only if its
        // version still matches, and on a mismatch the loop returns to the top before any answer
        // row is written.
        if (fresh) {
            storeFresh(db, device, state, at);
        } else if (!storeNext(db, device, state, at)) {
            continue; // taken meanwhile by another process: read it again
        }
        // A finished scene records no answer.
        if (matched) storeAnswer(db, device, scene, *matched, at);
        tx.commit();
        return reply;
    }
    // Reached only after kAttempts writes in a row found the version changed.
    throw Unavailable("coach: the scene kept changing under the turn");
}

QString CoachService::stop(Database& db, const Device& device, const QString& ui) const {
    // The recap is built from the very state that was deleted, so a turn stored between the read
    // and the delete makes the delete miss and the state is read again.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<SceneState> state = loadState(db, device);
        // No open scene gives an empty recap.
        if (!state) return {};
        // Only the state read: a turn taken meanwhile belongs in the recap, so that is read again.
        if (db.exec(u"DELETE FROM coach_scenes WHERE device_hash = ? AND version = ?"_s,
                    {device.tokenHash, state->version})
                .rowsAffected() == 0)
            continue;

        QStringList lines;
        // A scene no longer in the library still gets a recap, with only its corrections.
        const Scene* scene = m_scenes.find(state->scene);
        const SceneTurn* where = scene ? scene->turn(state->turn) : nullptr;
        if (scene) {
            lines.append(inLanguage(scene->label, ui));
            lines.append(ui3(ui, "Goal: %1", "Objetivo: %1", "Цель: %1").arg(inLanguage(scene->goal, ui)));
            if (where && where->done)
                lines.append(ui3(ui, "You reached the goal.", "Chegou ao fim da conversa.", "Цель достигнута."));
            QStringList done;
            for (const QString& step : state->achieved) {
                // A step whose turn has since been removed is skipped, as is a step whose intent
                // no longer exists on its turn.
                const SceneTurn* turn = scene->turn(step.section(u'/', 0, 0));
                if (!turn) continue;
                for (const SceneIntent& intent : turn->expect)
                    if (intent.id == step.section(u'/', 1)) done.append(u"• "_s + inLanguage(intent.achieved, ui));
            }
            if (done.isEmpty()) {
                lines.append(ui3(ui, "What you did: nothing yet.", "O que fez: ainda nada.", "Что получилось: пока ничего."));
            } else {
                lines.append(ui3(ui, "What you did:", "O que fez:", "Что получилось:"));
                lines.append(done);
            }
        }
        if (state->fixes.isEmpty()) {
            lines.append(ui3(ui, "Corrections: none.", "Correções: nenhuma.", "Исправления: нет."));
        } else {
            lines.append(ui3(ui, "Corrections:", "Correções:", "Исправления:"));
            for (const CoachFix& f : state->fixes) lines.append(u"• "_s + f.wrong + u" → "_s + f.right);
        }
        if (scene && !scene->words.isEmpty()) {
            const QString language = scene->glossLanguage(ui);
            lines.append(ui3(ui, "Words worth keeping:", "Palavras a guardar:", "Слова, которые стоит запомнить:"));
            for (const SceneWord& w : scene->words) {
                const QString meaning = w.mean.value(language);
                // The meaning follows the scene's gloss language; the dash is left out when there
                // is none.
                lines.append(u"• "_s + w.term + (meaning.isEmpty() ? QString() : u" — "_s + meaning));
            }
        }
        return lines.join(u'\n');
    }
    throw Unavailable("coach: the scene kept changing under the recap");
}

} // namespace lg::service
