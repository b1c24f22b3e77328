/*
 * Keeps the Verbs page's state and runs its requests: it builds a folded index of the service's
 * verb list, answers each query with infinitive-prefix matches followed by meaning matches, looks
 * up typed forms, and opens a verb's conjugation. Text goes through fold() both when the index is
 * built and when a query arrives, so both sides compare as the same lower-case, unaccented text.
 * redraw() marks the cached shown() list stale and emits changed(), and shown() recomputes it on
 * its next read. The coroutines loadList(), lookUpForm() and openVerb() hold a QPointer to the
 * controller and check it after each await, because the controller may be gone by then.
 */
#include "pages/verbs/verbs_controller.h"

#include "data/api/api_exception.h"

#include "data/api/api.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "data/time_limit.h"
#include "services/app_services.h"
#include "ui/conj_table.h"

#include <QHash>
#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// Only ASCII letters, digits and "_" count, so a letter such as "ç" counts as a non-word
// character, as it does for "\b" without Unicode matching.
bool isWordChar(char16_t u) {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

} // namespace

VerbIndex VerbIndex::build(const QList<VerbRef>& verbs) {
    VerbIndex index;
    index.verbs = verbs;
    index.infs.reserve(verbs.size());
    index.glosses.reserve(verbs.size());
    QHash<QString, int> first; // infinitive → its first place in the list
    for (int i = 0; i < verbs.size(); ++i) {
        index.infs.append(VerbsController::fold(verbs.at(i).inf));
        index.glosses.append(VerbsController::fold(verbs.at(i).gloss));
        index.infSet.insert(index.infs.last());
        // Keyed by the unfolded infinitive, the same text commonVerbs() holds, so both look-ups
        // below compare like with like; only the first index of a repeated infinitive is kept.
        if (!first.contains(verbs.at(i).inf)) first.insert(verbs.at(i).inf, i);
    }
    const QStringList& common = VerbsController::commonVerbs();
    index.common.reserve(verbs.size());
    // Common verbs come first, in commonVerbs() order, and one the service did not send is
    // skipped; e.g. verbs [falar, ser, abrir] give common [1, 0, 2], because "ser" comes before
    // "falar" in commonVerbs().
    for (const QString& inf : common)
        if (const auto it = first.constFind(inf); it != first.constEnd()) index.common.append(*it);
    for (int i = 0; i < verbs.size(); ++i)
        if (!common.contains(verbs.at(i).inf)) index.common.append(i);
    return index;
}

VerbsController::VerbsController(AppServices& services, OpenVerb openVerb, QObject* parent)
    : QObject(parent), m_services(services), m_openVerb(std::move(openVerb)) {
    // The focus shortcut passes straight through as focusSearch(); a settings change only redraws,
    // because the shown list depends on nothing but the index and the query.
    Notifiers& notifiers = services.notifiers();
    connect(&notifiers, &Notifiers::focusSearchTickChanged, this, &VerbsController::focusSearch);
    connect(&notifiers, &Notifiers::settingsChanged, this, &VerbsController::changed);
}

const L10n& VerbsController::l10n() const {
    return m_services.l10n();
}

void VerbsController::redraw() {
    // The next shown() rebuilds the list from the current index and query.
    m_shownValid = false;
    emit changed();
}

// ---- pure

const QStringList& VerbsController::commonVerbs() {
    // Built once, on the first call, and handed out by reference.
    static const QStringList verbs{u"ser"_s,   u"ter"_s,   u"estar"_s,  u"ir"_s,  u"fazer"_s, u"poder"_s,
                                   u"dizer"_s, u"dar"_s,   u"ver"_s,    u"saber"_s, u"querer"_s, u"ficar"_s,
                                   u"vir"_s,   u"falar"_s, u"gostar"_s, u"pôr"_s};
    return verbs;
}

QString VerbsController::fold(const QString& text) {
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        switch (c.unicode()) {
        // Apostrophes are dropped: "d'água" lowers to "d'água", loses the "'", then "á" becomes
        // "a", giving "dagua".
        case u'\'': case u'\u2019': case u'`': case u'\u00B4': break;
        case u'á': case u'à': case u'â': case u'ã': out += u'a'; break;
        case u'é': case u'ê': out += u'e'; break;
        case u'í': out += u'i'; break;
        case u'ó': case u'ô': case u'õ': out += u'o'; break;
        case u'ú': out += u'u'; break;
        case u'ç': out += u'c'; break;
        // Any character not listed here, accented or not, passes through unchanged.
        default: out += c;
        }
    }
    return out;
}

bool VerbsController::atWordBoundary(const QString& text, const QString& q) {
    // "\b" before q: the characters either side of the match's start differ in being word characters.
    const bool wordFirst = isWordChar(q.front().unicode());
    qsizetype from = 0;
    while (true) {
        // Each occurrence is tried in turn: for q "spe", "bespeak speak" fails at 2 (a word
        // character before it) and succeeds at 8 (a space before it).
        const qsizetype at = text.indexOf(q, from);
        if (at < 0) return false;
        const bool wordBefore = at > 0 && isWordChar(text.at(at - 1).unicode());
        if (wordBefore != wordFirst) return true;
        from = at + 1;
    }
}

QList<int> VerbsController::shownVerbs(const VerbIndex& index, const QString& query, int* prefixCount) {
    const QString q = fold(query.trimmed());
    if (prefixCount) *prefixCount = 0;
    // An empty query lists every verb in the common-first order and counts no prefix matches.
    if (q.isEmpty()) return index.common;
    QList<int> prefix;
    QList<int> meaning;
    for (int i = 0; i < index.infs.size(); ++i) {
        // A verb that matches by prefix is never listed a second time for its meaning; with q
        // "fal", "falar" goes to prefix, and a verb glossed "to fall" goes to meaning.
        if (index.infs.at(i).startsWith(q))
            prefix.append(i);
        else if (atWordBoundary(index.glosses.at(i), q))
            meaning.append(i);
    }
    if (prefixCount) *prefixCount = int(prefix.size());
    return prefix + meaning;
}

bool VerbsController::looksLikeForm(const VerbIndex& index, const QString& query) {
    const QString q = fold(query.trimmed());
    // "falo" counts as a form; "falar" (an infinitive) and "a" (too short) do not. Before the list
    // arrives infSet is empty, so any query of two or more characters counts.
    return q.size() >= 2 && !index.infSet.contains(q);
}

QList<VerbsController::FormGroup> VerbsController::groupHits(const QList<FormHit>& hits) {
    QList<FormGroup> groups;
    QHash<QString, qsizetype> at;
    // Groups keep the order of each verb's first hit; `at` maps a verb to its group's position, so
    // later hits of that verb join that group.
    for (const FormHit& hit : hits) {
        const auto it = at.constFind(hit.verb);
        if (it != at.constEnd()) {
            groups[*it].hits.append(hit);
            continue;
        }
        at.insert(hit.verb, groups.size());
        groups.append({hit.verb, {hit}});
    }
    return groups;
}

QString VerbsController::groupMeaning(const FormGroup& group) {
    QStringList parts;
    for (const FormHit& hit : group.hits) {
        QString part = longTenseName(hit.tense).value_or(hit.tense);
        const QString person = personName(hit.person);
        // A negative person, or one without a name, leaves just the tense, e.g. "Infinitivo"
        // instead of "PI — eu".
        if (hit.person >= 0 && !person.isEmpty()) part += u" — "_s + person;
        parts.append(part);
    }
    return parts.join(u"; "_s);
}

// ---- what the page lists

const QList<int>& VerbsController::shown() const {
    // Recomputed only after redraw() has marked the cache stale; both caches are mutable so this
    // const reader can fill them.
    if (!m_shownValid) {
        m_shown = shownVerbs(m_index, m_state.query, &m_shownByPrefix);
        m_shownValid = true;
    }
    return m_shown;
}

int VerbsController::shownByPrefix() const {
    // Called only for its side effect of refreshing m_shownByPrefix.
    static_cast<void>(shown()); // brings the count up to date
    return m_shownByPrefix;
}

QList<VerbsController::FormGroup> VerbsController::formGroups() const {
    const QString q = m_state.query.trimmed();
    // A look-up answered before the verb list came may be of what is now an infinitive.
    if (m_state.formQuery != q || !looksLikeForm(m_index, q)) return {};
    return groupHits(m_state.formHits);
}

// ---- actions

void VerbsController::opened() {
    // A failed list is asked for again on the next opening; one that is loading or loaded is left
    // alone.
    if (m_list == ListState::none || m_list == ListState::failed) detach(loadList(), "verb list");
}

QCoro::Task<> VerbsController::loadList() {
    if (m_list == ListState::loading || m_list == ListState::loaded) co_return;
    QPointer<VerbsController> self(this);
    m_list = ListState::loading;
    std::optional<QList<VerbRef>> verbs;
    try {
        // Any exception leaves `verbs` empty, which is handled the same way as a failure.
        verbs = co_await m_services.api().listVerbs();
    } catch (...) {
    }
    // If setVerbs() ran while this request was out, the state is already loaded, and the late
    // answer is dropped.
    if (!self || m_list != ListState::loading) co_return;
    // Without a list the page stays empty; the next opening asks again.
    if (!verbs) {
        m_list = ListState::failed;
        redraw();
        emit listSettledChanged();
        co_return;
    }
    setVerbs(*verbs);
}

void VerbsController::setVerbs(const QList<VerbRef>& verbs) {
    m_list = ListState::loaded;
    m_state.verbs = verbs;
    // Built from the stored copy, so the index and state().verbs hold the same list.
    m_index = VerbIndex::build(m_state.verbs);
    redraw();
    emit listSettledChanged();
    // A form typed while the list was on its way.
    maybeLookUp();
}

void VerbsController::onTyped(const QString& text) {
    m_state.query = text;
    redraw();
    // A newly typed form is looked up without waiting for the next redraw.
    maybeLookUp();
}

void VerbsController::maybeLookUp() {
    const QString q = m_state.query.trimmed();
    // Queries that do not look like a form, infinitives included, never reach the service.
    if (!looksLikeForm(m_index, q)) return;
    // Asked once per query: not again while its answer is here or on its way.
    if (m_state.formQuery == q || m_pendingForm == q) return;
    // The look-up runs on its own; redraw() is called when its answer comes.
    detach(lookUpForm(q), "form look-up");
}

QCoro::Task<> VerbsController::lookUpForm(QString q) {
    QPointer<VerbsController> self(this);
    // Each look-up takes a new number; if "fal" (1) answers after "falo" (2) has started, its
    // answer is dropped.
    const int seq = ++m_state.formSeq;
    m_pendingForm = q;
    QList<FormHit> hits;
    try {
        // A failure leaves `hits` empty, and it is stored for the query all the same, so
        // maybeLookUp() does not ask again.
        hits = co_await m_services.api().lookupVerbForm(q);
    } catch (...) {
        // A failed look-up is no match.
    }
    if (!self || self->m_state.formSeq != seq) co_return;
    self->m_pendingForm.clear();
    self->m_state.formHits = hits;
    self->m_state.formQuery = q;
    self->redraw();
}

QCoro::Task<> VerbsController::openVerb(QString verb) {
    verb = verb.trimmed();
    // While one verb is being fetched, other open requests are ignored, as are empty ones.
    if (verb.isEmpty() || m_state.busy) co_return;
    QPointer<VerbsController> self(this);
    m_state.busy = true;
    redraw();
    std::optional<Conjugation> conjugation;
    // A service that cannot be reached says nothing about the word: the learner is told which it is.
    bool unanswered = false;
    try {
        // The fetch may take at most m_conjugationLimitMs, which is 12000 ms unless
        // setConjugationLimit() changed it.
        conjugation = co_await withTimeLimit(m_services.api().fetchConjugation(verb),
                                             milliseconds(m_conjugationLimitMs));
    } catch (const ApiException& e) {
        // Offline or 5xx errors mean the server did not answer; a 4xx or any other exception leads
        // to the "not a verb" message.
        unanswered = e.isOffline() || e.status >= 500;
    } catch (const TimeLimitExceeded&) {
        unanswered = true;
    } catch (...) {
    }
    if (!self) co_return;
    // busy is cleared before the result is handled, so the spinner hides whether or not there was
    // a conjugation.
    m_state.busy = false;
    redraw();
    if (!conjugation) {
        emit notice(unanswered ? l10n().t(u"The server did not answer, so the verb cannot be conjugated now."_s)
                               : l10n::fill(l10n().t(u"«{verb}» is not a verb we can conjugate."_s), {{u"verb", verb}}),
                    kNoticeMs);
        co_return;
    }
    // Emitted before the await, so the page can move the keyboard away before the conjugation is
    // shown.
    emit leaving();
    const OpenVerb open = m_openVerb;
    // A local copy is called, so nothing in the controller is touched until `self` is checked
    // again; the await ends when the conjugation page closes.
    if (open) co_await open(std::move(*conjugation));
    if (self) emit returned();
}

void VerbsController::speak(const QString& infinitive) {
    detach(m_services.audio().speak(infinitive, u"pt"_s, false), "speak");
}

} // namespace lg
