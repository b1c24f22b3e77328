/*
 * Holds the Dictionary page's state and answers the page's questions about it. Static helpers
 * fold, score and filter the active course's cached deck, and listed() caches the result until
 * redraw() marks it stale and emits changed. Typing updates the query at once. After a debounce,
 * suggest() looks the trimmed text up first in an installed offline pack, then with the service
 * within a time limit, then in the other course, and it drops any answer that a newer request has
 * overtaken. Queries that are not in Portuguese also get a machine translation. lookUp() opens a
 * card from the service or builds one from the offline pack. The coroutines check a QPointer
 * before touching the controller after they resume.
 */
#include "pages/dictionary/dictionary_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/offline/offline_log.h"
#include "data/notifiers.h"
#include "data/time_limit.h"
#include "services/app_services.h"
#include "ui/pack_offer.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace lg {

using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

// These lists give the display order of known units for each course. Any other course gets an
// empty list, so unitsOf then sorts all of its units alphabetically.
const QStringList& unitOrder(const QString& course) {
    static const QStringList pt{
        u"basics"_s,     u"frases"_s,     u"numeros"_s,  u"verbos"_s,      u"tempo"_s,     u"comida"_s,
        u"adjetivos"_s,  u"familia"_s,    u"casa"_s,     u"cidade"_s,      u"burocracia"_s, u"trabalho"_s,
        u"madeira"_s,    u"fado"_s,       u"siglas"_s,   u"referencia"_s,  u"natureza"_s,  u"roupa"_s,
        u"corpo"_s,      u"lugar"_s,      u"sentimentos"_s, u"adverbios"_s, u"gramatica"_s, u"mine"_s};
    static const QStringList en{u"glue"_s, u"work"_s,  u"meetings"_s, u"writing"_s, u"social"_s,
                                u"data"_s, u"money"_s, u"life"_s,     u"mine"_s};
    static const QStringList none;
    if (course == u"pt") return pt;
    if (course == u"en") return en;
    return none;
}

// Only ASCII lowercase letters and digits count. Callers pass folded text, so Portuguese accents
// have already become plain letters, while a Cyrillic letter counts as a boundary.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

// `q` in `text` at the start or after a character that is not a-z or 0-9; with `whole`, also
// followed by the end or such a character.
bool foundAtBoundary(const QString& text, const QString& q, bool whole) {
    // For example, with text "fazer compras" and q "compra", there is a hit at 6 after a space.
    // Without whole this returns true. With whole it is false, because the next character is "s"
    // and there is no later hit.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(q, from);
        if (at < 0) return false;
        const bool before = at == 0 || !isWordChar(text.at(at - 1));
        const qsizetype end = at + q.size();
        const bool after = !whole || end == text.size() || !isWordChar(text.at(end));
        if (before && after) return true;
        // The search restarts one character past the last hit, so an overlapping later hit is
        // still found.
        from = at + 1;
    }
}

QString trimmedOr(const OptText& text) {
    return text ? text->trimmed() : QString();
}

// A leading article taken off before a hit's term is compared with the deck's terms.
QString withoutArticle(const QString& term) {
    // The pattern is anchored and case-sensitive. It removes "o", "a", "os", "as", "um" or "uma"
    // followed by a space: "as casas" becomes "casas", while "A casa" stays as it is.
    static const QRegularExpression article(u"^([oa]s? |um |uma )"_s);
    QString out = term;
    out.remove(article);
    return out;
}

// This test is narrower than hasCyrillic: only the lowercase letters а to я and ё count.
bool hasRussianLetter(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'а' && u <= u'я') || u == u'ё') return true;
    }
    return false;
}

// None when the service could not be asked or did not answer in time.
QCoro::Task<std::optional<LexiconResult>> serverSource(Api& api, QString course, QString q, int limitMs) {
    // Any exception, whether from the request or from the time limit wrapper, becomes nullopt,
    // which suggest records as an unanswered service.
    try {
        co_return co_await withTimeLimit(api.searchLexiconFull(q, course), milliseconds(limitMs));
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

DictionaryController::DictionaryController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services) {
    // The page opens on the primary course from the settings.
    m_state.course = services.settings().settings().primaryCourse();
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    // Each keystroke restarts the single-shot timer, so only text left unchanged for kDebounceMs
    // reaches suggest.
    connect(&m_debounce, &QTimer::timeout, this, [this] { detach(suggest(m_debounced), "suggestions"); });
    Notifiers& notifiers = services.notifiers();
    connect(&notifiers, &Notifiers::focusSearchTickChanged, this, &DictionaryController::focusSearch);
    connect(&notifiers, &Notifiers::favoritesChanged, this, &DictionaryController::reloadFavourites);
    connect(&notifiers, &Notifiers::deckChanged, this, &DictionaryController::redraw);
    connect(&services.inbox(), &Inbox::dictTagRequestChanged, this, &DictionaryController::takeTagRequest);
    // The meaning-language menu loses Russian when the settings switch it off.
    connect(&notifiers, &Notifiers::settingsChanged, this, [this] {
        // If Russian was the chosen meaning language and it is no longer offered, the choice falls
        // back to Portuguese.
        if (!meaningLangs().contains(m_state.meaningLang)) m_state.meaningLang = u"pt"_s;
        redraw();
    });
}

const L10n& DictionaryController::l10n() const {
    return m_services.l10n();
}

QString DictionaryController::ui() const {
    return m_services.settings().settings().ui;
}

void DictionaryController::redraw() {
    // The cache is marked stale before changed is emitted, so any listener that reads listed()
    // gets a fresh list.
    m_listedValid = false;
    emit changed();
}

// ---- pure

QString DictionaryController::fold(const QString& text) {
    // The text is lowercased, apostrophe-like marks are dropped and accented letters become plain
    // ones: "Pão" gives "pao" and "d'água" gives "dagua". The result is used both for queries and
    // for the texts they are matched against.
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        switch (c.unicode()) {
        case u'\'': case u'\u2019': case u'`': case u'\u00B4': break;
        case u'á': case u'à': case u'â': case u'ã': case u'ä': out += u'a'; break;
        case u'é': case u'ê': case u'è': out += u'e'; break;
        case u'í': case u'ì': out += u'i'; break;
        case u'ó': case u'ô': case u'õ': case u'ò': out += u'o'; break;
        case u'ú': case u'ù': case u'ü': out += u'u'; break;
        case u'ç': out += u'c'; break;
        case u'ñ': out += u'n'; break;
        default: out += c;
        }
    }
    return out;
}

// Lower is better. A whole word of the term scores 0, a whole word of the meanings 1, a prefix of
// the term 2, a word start in the term or meanings 3, and a tag prefix 4. q must already be
// folded. For example, "cas" against the term "casa" scores 2.
int DictionaryController::score(const DeckCard& card, const QString& q) {
    const QString term = fold(card.term);
    if (term == q || foundAtBoundary(term, q, true)) return 0;
    // The English and Russian meanings are joined with a space so that a single boundary search
    // covers both. A card with no Russian only adds a trailing space.
    const QString trans = fold(card.trans) + u' ' + fold(card.transRu.value_or(QString()));
    if (foundAtBoundary(trans, q, true)) return 1;
    if (term.startsWith(q)) return 2;
    if (foundAtBoundary(term, q, false) || foundAtBoundary(trans, q, false)) return 3;
    for (const QString& tag : card.tags)
        if (fold(tag).startsWith(q)) return 4;
    return kNotListed;
}

QString DictionaryController::unitOf(const DeckCard& card) {
    // Cards without a unit are grouped under "other", both in filters and in the unit list.
    return card.unit.value_or(u"other"_s);
}

QList<int> DictionaryController::listCards(const QList<DeckCard>& deck, const QString& query,
                                           const std::optional<QString>& unit, const std::optional<QString>& tag,
                                           bool favOnly, const QStringList& favIds) {
    // The favourite, unit and tag filters apply before any scoring. With an empty query, every
    // card that passes them is returned in deck order.
    const QSet<QString> favourites(favIds.cbegin(), favIds.cend());
    const QString q = fold(query.trimmed());
    struct Scored {
        int index;
        int score;
        int freq;
    };
    QList<Scored> scored;
    QList<int> out;
    for (int i = 0; i < deck.size(); ++i) {
        const DeckCard& card = deck.at(i);
        if (favOnly && !favourites.contains(card.id)) continue;
        if (unit && unitOf(card) != *unit) continue;
        if (tag && !card.tags.contains(*tag)) continue;
        if (q.isEmpty()) {
            out.append(i);
            continue;
        }
        const int s = score(card, q);
        if (s < kNotListed) scored.append({i, s, card.freq});
    }
    if (q.isEmpty()) return out;
    // Results are sorted by score, then by ascending freq. The sort is stable, so cards with equal
    // scores and freq keep their deck order.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.score != b.score ? a.score < b.score : a.freq < b.freq;
    });
    out.reserve(scored.size());
    for (const Scored& s : scored) out.append(s.index);
    return out;
}

QStringList DictionaryController::unitsOf(const QList<DeckCard>& deck, const QString& course) {
    QSet<QString> present;
    for (const DeckCard& card : deck) present.insert(unitOf(card));
    QStringList out;
    for (const QString& unit : unitOrder(course))
        if (present.remove(unit)) out.append(unit);
    QStringList rest(present.cbegin(), present.cend());
    std::sort(rest.begin(), rest.end());
    return out + rest;
}

QStringList DictionaryController::tagsInView(const QList<DeckCard>& deck, const std::optional<QString>& unit) {
    QHash<QString, int> counts;
    for (const DeckCard& card : deck) {
        if (unit && unitOf(card) != *unit) continue;
        for (const QString& tag : card.tags) ++counts[tag];
    }
    // The most common tags come first and ties are sorted alphabetically. At most kMaxTags are
    // kept.
    QStringList tags = counts.keys();
    std::sort(tags.begin(), tags.end(), [&counts](const QString& a, const QString& b) {
        const int ca = counts.value(a), cb = counts.value(b);
        return ca != cb ? ca > cb : a < b;
    });
    return tags.mid(0, kMaxTags);
}

// The test covers the whole Cyrillic block from U+0400 to U+04FF, uppercase included. It decides
// the query language and whether suggest may try the other course.
bool DictionaryController::hasCyrillic(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

// ---- the page's deck

const QList<DeckCard>& DictionaryController::deck() const {
    // The empty list is returned while the course's deck is not in the cache yet.
    static const QList<DeckCard> none;
    for (const DeckStore::CourseDeck& deck : m_services.decks().deckCache())
        if (deck.course == m_state.course) return deck.cards;
    return none;
}

const QList<int>& DictionaryController::listed() const {
    // m_listed and m_listedValid can change in this const method; they are a cache that redraw()
    // invalidates.
    if (!m_listedValid) {
        m_listed = listCards(deck(), m_state.query, m_state.unitFilter, m_state.tagFilter, m_state.favOnly,
                             m_state.favIds);
        m_listedValid = true;
    }
    return m_listed;
}

QList<DeckCard> DictionaryController::recentCards() const {
    const QList<DeckCard>& cards = deck();
    QList<DeckCard> out;
    // The cards follow the history's order, and ids no longer in the deck are skipped.
    for (const QString& id : m_state.recentIds) {
        const auto it = std::find_if(cards.cbegin(), cards.cend(), [&id](const DeckCard& c) { return c.id == id; });
        if (it != cards.cend()) out.append(*it);
    }
    return out;
}

DictionaryController::Empty DictionaryController::empty() const {
    // The cases are checked in order. Cards listed gives none. An empty deck with no query gives
    // noDeck. A query with no deck matches hands over to the suggestions. Otherwise the filters
    // matched nothing.
    if (!listed().isEmpty()) return Empty::none;
    const bool noQuery = m_state.query.trimmed().isEmpty();
    if (deck().isEmpty() && noQuery) return Empty::noDeck;
    if (!noQuery) return Empty::suggestions;
    return Empty::nothingMatches;
}

DictionaryController::Suggestions DictionaryController::suggestions() const {
    const QString q = m_state.query.trimmed();
    // While a download or look-up is busy, progress shows. When the hits answer a different text,
    // progress shows only if the current text is the one awaiting an answer.
    if (m_state.busy) return Suggestions::progress;
    if (m_state.hitsQuery != q) return m_state.pendingQuery == q ? Suggestions::progress : Suggestions::nothing;
    return m_state.hits.isEmpty() ? Suggestions::noHits : Suggestions::hits;
}

// ---- texts

QString DictionaryController::cardGloss(const DeckCard& card) const {
    return l10n().gloss(card.trans, card.transRu);
}

QString DictionaryController::cardLabels(const DeckCard& card) const {
    QStringList parts;
    if (card.pos && !card.pos->isEmpty()) parts.append(*card.pos);
    if (card.gender && !card.gender->isEmpty()) parts.append(*card.gender);
    return parts.join(u" · "_s);
}

QString DictionaryController::recentLine(const DeckCard& card) const {
    // Cards from other courses show their gloss. English cards show the English meaning, then the
    // second line built from their Portuguese and Russian.
    if (card.course != u"en") return cardGloss(card);
    QStringList parts;
    if (!card.trans.isEmpty()) parts.append(card.trans);
    if (const std::optional<QString> second = l10n().enSecondLine(card.transPt, card.transRu)) parts.append(*second);
    return parts.join(u"  ·  "_s);
}

QString DictionaryController::hitTagline(const LexHit& hit) const {
    QStringList parts;
    if (hit.gender && !hit.gender->isEmpty()) parts.append(u"("_s + *hit.gender + u")"_s);
    if (hit.pos && !hit.pos->isEmpty()) parts.append(*hit.pos);
    return parts.join(u"  "_s);
}

QString DictionaryController::hitMeaning(const LexHit& hit) const {
    // For the English course, the Russian meaning is shown when Russian is chosen and present,
    // otherwise the Portuguese one, and the English meaning always follows.
    if (m_state.course == u"en") {
        QStringList parts;
        if (m_state.meaningLang == u"ru" && hit.transRu && !hit.transRu->isEmpty())
            parts.append(u"🇷🇺 "_s + *hit.transRu);
        else if (hit.transPt && !hit.transPt->isEmpty())
            parts.append(u"🇵🇹 "_s + *hit.transPt);
        if (!hit.trans.isEmpty()) parts.append(hit.trans);
        return parts.join(u"  ·  "_s);
    }
    // A hit is matched to a deck card by its folded term without the article, so the hit "o pão"
    // finds the card "pão".
    const QString key = fold(withoutArticle(hit.term));
    const DeckCard* card = nullptr;
    for (const DeckCard& c : deck())
        if (fold(withoutArticle(c.term)) == key) {
            card = &c;
            break;
        }
    const auto pick = [](const QString& first, const OptText& second) {
        return first.isEmpty() ? trimmedOr(second) : first;
    };
    // For each language, the deck card's text comes first and the hit's text is used only when the
    // card's is empty or there is no card.
    const QString pt = pick(card ? trimmedOr(card->transPt) : QString(), hit.transPt);
    const QString ru = pick(card ? trimmedOr(card->transRu) : QString(), hit.transRu);
    const QString en = pick(card ? card->trans.trimmed() : QString(), OptText(hit.trans));
    const auto firstOf = [](std::initializer_list<QString> texts) {
        for (const QString& text : texts)
            if (!text.isEmpty()) return text;
        return QString();
    };
    // The chosen meaning language comes first, then the others in a fixed order, skipping any that
    // are empty.
    if (m_state.meaningLang == u"ru") return firstOf({ru, en, pt});
    if (m_state.meaningLang == u"en") return firstOf({en, pt, ru});
    return firstOf({pt, en, ru});
}

QString DictionaryController::hitsHeader() const {
    // Without a form note the header is a plain one. Otherwise it shows the typed form and the
    // word it leads to, and any unknown kind is shown as the closest spelling.
    if (!m_state.formNote) return l10n().t(u"Not taught by the deck — found in the dictionary:"_s);
    const LexForm& form = *m_state.formNote;
    QString kind;
    if (form.kind == u"verb")
        kind = u"verb form"_s;
    else if (form.kind == u"plural")
        kind = u"plural"_s;
    else if (form.kind == u"feminine")
        kind = u"feminine"_s;
    else
        kind = u"closest spelling"_s;
    return u"«"_s + form.form + u"» → "_s + form.word + u" · "_s + l10n().t(kind);
}

bool DictionaryController::showsTranslation() const {
    // The translation tile shows only while the query is still the text that was translated.
    return m_state.mtText && m_state.mtQuery == m_state.query.trimmed();
}

std::optional<DictionaryController::PackOfferText> DictionaryController::packOffer() const {
    const OfflineDict& dict = m_services.dictionary();
    const QString q = m_state.query.trimmed();
    const bool russian = hasRussianLetter(q);
    const auto info = [&dict](const QString& id) {
        for (const PackInfo& pack : dict.packCatalogue())
            if (pack.id == id) return pack;
        // A pack missing from the catalogue gets its id as its name and zero for its size and
        // entries.
        return PackInfo{id, id, 0, 0};
    };
    const QString lang = ui();
    // The English pack is offered first, unless the query is Russian and the Russian forms are
    // missing. For example, a Russian query without ru_forms skips to the second offer, a Latin
    // query offers English if it is not installed, and with both installed there is no offer.
    if ((!russian || dict.installed(u"ru_forms"_s)) && !dict.installed(u"en"_s)) {
        const PackInfo pack = info(u"en"_s);
        return PackOfferText{
            pack.id,
            l10n::fill(l10n().t(u"Add the English dictionary ({size} MB)"_s), {{u"size", l10n::decimal(pack.megabytes, lang)}}),
            l10n::fill(l10n().t(u"{count} more headwords with Portuguese and Russian, offline."_s),
                       {{u"count", l10n::count(pack.entries, lang)}})};
    }
    if (russian && !dict.installed(u"ru_forms"_s)) {
        const PackInfo pack = info(u"ru_forms"_s);
        return PackOfferText{
            pack.id,
            l10n::fill(l10n().t(u"Add Russian word forms ({size} MB)"_s), {{u"size", l10n::decimal(pack.megabytes, lang)}}),
            l10n().t(u"Russian in any case form, offline: «кошкой» finds «кошка»."_s)};
    }
    return std::nullopt;
}

bool DictionaryController::hasRecording(const DeckCard& card) const {
    return card.audioUrl(m_services.serviceUrl()).has_value();
}

// ---- actions

void DictionaryController::start() {
    ensureDeck();
    m_state.recentIds = m_services.lookups().lookupHistory();
    m_state.favIds = m_services.favorites().favorites();
    redraw();
    // The pack offers depend on what is installed.
    QPointer<DictionaryController> self(this);
    // self is passed by value so that it lives in the coroutine frame; the page is redrawn only if
    // the controller still exists after the scan.
    auto scanned = [](QPointer<DictionaryController> self, OfflineDict& dict) -> QCoro::Task<> {
        co_await dict.scan();
        if (self) self->redraw();
    };
    detach(scanned(self, m_services.dictionary()), "pack scan");
    // A tag sent before the page was made.
    takeTagRequest();
}

void DictionaryController::ensureDeck() {
    // The cached deck is loaded only when the course has no entry in the cache yet.
    for (const DeckStore::CourseDeck& d : m_services.decks().deckCache())
        if (d.course == m_state.course) return;
    m_services.decks().loadCachedDeck(m_state.course);
}

void DictionaryController::setTimeLimits(int serverMs, int lookupMs, int translateMs) {
    m_serverLimitMs = serverMs;
    m_lookupLimitMs = lookupMs;
    m_translateLimitMs = translateMs;
}

void DictionaryController::reloadFavourites() {
    m_state.favIds = m_services.favorites().favorites();
    redraw();
}

void DictionaryController::takeTagRequest() {
    Inbox& inbox = m_services.inbox();
    if (!inbox.dictTagRequest()) return;
    const QString tag = *inbox.takeDictTagRequest();
    QSet<QString> units;
    // Units come from the Portuguese deck, and the tag matches either a unit or the unit with an
    // "s" added. For example, the tag "verbo" with a unit "verbos" filters to that unit and to the
    // tag.
    for (const DeckCard& card : m_services.decks().loadCachedDeck(u"pt"_s))
        if (card.unit) units.insert(*card.unit);
    std::optional<QString> unit;
    if (units.contains(tag))
        unit = tag;
    else if (units.contains(tag + u's'))
        unit = tag + u's';
    // The timer is stopped so that a pending suggestion for the old text cannot fire after the
    // query is cleared.
    m_debounce.stop();
    m_courseFromQuery = false;
    m_state.course = u"pt"_s;
    m_state.queryLang = u"pt"_s;
    m_state.unitFilter = unit;
    m_state.tagFilter = tag;
    m_state.query.clear();
    redraw();
}

void DictionaryController::onTyped(const QString& text) {
    // A change of script switches the query language, and either switch puts the page on the
    // Portuguese course.
    if (!text.trimmed().isEmpty()) {
        const bool cyrillic = hasCyrillic(text);
        if (cyrillic && m_state.queryLang != u"ru") {
            m_state.queryLang = u"ru"_s;
            m_state.course = u"pt"_s;
        } else if (!cyrillic && m_state.queryLang == u"ru") {
            m_state.queryLang = u"pt"_s;
            m_state.course = u"pt"_s;
        }
        ensureDeck();
    }
    // Clearing the text goes back to the primary course if a query had moved the page off it.
    if (text.trimmed().isEmpty()) leaveQueryCourse();
    m_state.query = text;
    redraw();
    // The trimmed text waits for the debounce; each call restarts the timer.
    m_debounced = text.trimmed();
    m_debounce.start();
}

void DictionaryController::clearQuery() {
    m_debounce.stop();
    leaveQueryCourse();
    m_state.query.clear();
    redraw();
}

void DictionaryController::leaveQueryCourse() {
    // This only acts when suggest switched the course to the one its hits came from.
    if (!m_courseFromQuery) return;
    m_courseFromQuery = false;
    m_state.course = m_services.settings().settings().primaryCourse();
    m_state.queryLang = u"pt"_s;
    ensureDeck();
}

void DictionaryController::pickUnit(const std::optional<QString>& unit) {
    m_state.unitFilter = unit;
    // Choosing a unit clears the tag filter, because the tag chips are counted within the current
    // unit.
    m_state.tagFilter.reset();
    redraw();
}

void DictionaryController::pickTag(const QString& tag) {
    // Picking the active tag again turns it off.
    if (m_state.tagFilter == tag)
        m_state.tagFilter.reset();
    else
        m_state.tagFilter = tag;
    redraw();
}

void DictionaryController::toggleFavOnly() {
    m_state.favOnly = !m_state.favOnly;
    redraw();
}

QStringList DictionaryController::meaningLangs() const {
    QStringList langs{u"pt"_s, u"en"_s};
    if (m_services.settings().settings().ruEnabled) langs.append(u"ru"_s);
    return langs;
}

void DictionaryController::pickMeaningLang(const QString& lang) {
    if (lang == m_state.meaningLang) return;
    m_state.meaningLang = lang;
    redraw();
}

void DictionaryController::clearRecent() {
    m_services.lookups().clearLookupHistory();
    m_state.recentIds.clear();
    redraw();
}

void DictionaryController::remember(const QString& id) {
    m_services.lookups().rememberLookup(id);
    m_state.recentIds = m_services.lookups().lookupHistory();
    redraw();
}

void DictionaryController::openCard(const DeckCard& card) {
    emit openEntry(card);
    remember(card.id);
}

void DictionaryController::playCard(const DeckCard& card) {
    if (const std::optional<QString> url = card.audioUrl(m_services.serviceUrl()))
        detach(m_services.audio().playAudio(*url), "play");
}

void DictionaryController::speakHit(int index) {
    // An index outside the current hits is ignored.
    if (index < 0 || index >= m_state.hits.size()) return;
    detach(m_services.audio().speak(m_state.hits.at(index).term, m_state.course, false), "speak");
}

QCoro::Task<> DictionaryController::downloadDeck() {
    // Only one download runs at a time. While it runs, busy also makes the suggestions show
    // progress.
    if (m_state.busy) co_return;
    QPointer<DictionaryController> self(this);
    m_state.busy = true;
    redraw();
    co_await m_services.decks().syncDecks();
    // If the controller was destroyed during the sync, nothing more is done.
    if (!self) co_return;
    m_state.busy = false;
    redraw();
}

QCoro::Task<> DictionaryController::offerPack(QWidget* page, PackOfferText offer) {
    QPointer<DictionaryController> self(this);
    co_await lg::offerPack(page, m_services, offer.packId, offer.blurb);
    if (self) self->redraw();
}

// ---- suggestions

QCoro::Task<QList<LexHit>> DictionaryController::packSource(QString course, QString q) {
    OfflineDict& dict = m_services.dictionary();
    try {
        co_await dict.scan();
        // A missing pack gives no hits, and suggest then asks the service.
        if (!dict.installed(course)) co_return QList<LexHit>();
        co_return co_await dict.search(q, course);
    } catch (const std::exception& error) {
        qCWarning(lgOffline) << "pack search failed:" << error.what();
    } catch (...) {
        qCWarning(lgOffline) << "pack search failed";
    }
    // Failures are logged and count as no hits.
    co_return QList<LexHit>();
}

QCoro::Task<> DictionaryController::suggest(QString q) {
    // An empty text is never looked up; onTyped passes trimmed text.
    if (q.isEmpty()) co_return;
    QPointer<DictionaryController> self(this);
    AppServices& services = m_services;
    const int serverLimit = m_serverLimitMs;
    // Each request takes a new number, and only the answer to the latest number is applied.
    const int seq = ++m_state.requestSeq;
    m_state.pendingQuery = q;
    redraw();

    QString course = m_state.course;
    QString lang = m_state.queryLang;
    std::optional<LexForm> form;
    QList<LexHit> hits = co_await packSource(course, q);
    // offline is true only when the installed pack answered.
    bool offline = !hits.isEmpty();
    bool unanswered = false; // the service was to be asked and could not be
    if (hits.isEmpty()) {
        const std::optional<LexiconResult> answer = co_await serverSource(services.api(), course, q, serverLimit);
        unanswered = !answer;
        if (answer) {
            hits = answer->hits;
            form = answer->form;
        }
    }
    // With no hits and no Cyrillic, the other course is tried in the same way, pack first and then
    // the service. The other course is English for Portuguese and Portuguese for any other course.
    if (hits.isEmpty() && !hasCyrillic(q) && self) {
        const QString other = course == u"pt" ? u"en"_s : u"pt"_s;
        QList<LexHit> hits2 = co_await self->packSource(other, q);
        const bool offline2 = !hits2.isEmpty();
        std::optional<LexForm> form2;
        if (hits2.isEmpty()) {
            const std::optional<LexiconResult> answer = co_await serverSource(services.api(), other, q, serverLimit);
            unanswered = unanswered || !answer;
            if (answer) {
                hits2 = answer->hits;
                form2 = answer->form;
            }
        }
        if (!hits2.isEmpty()) {
            course = other;
            lang = other;
            hits = hits2;
            form = form2;
            offline = offline2;
            // The other course's deck is loaded, because the page is about to switch to it.
            services.decks().loadCachedDeck(other);
        }
    }
    // An answer is dropped if the controller is gone or a newer request started while this one
    // waited.
    if (!self || self->m_state.requestSeq != seq) co_return;
    State& s = self->m_state;
    // The course is marked as chosen by the query, so clearing the text restores the primary
    // course.
    if (course != s.course) self->m_courseFromQuery = true;
    // A Portuguese query has no translation tile; one left from the same text typed in another
    // language is not its own.
    if (lang == u"pt") s.mtText.reset();
    s.course = course;
    s.queryLang = lang;
    s.hits = hits;
    s.formNote = form;
    s.hitsQuery = q;
    s.pendingQuery.reset();
    s.hitsOffline = offline;
    // The service counts as unanswered only when nothing was found anywhere.
    s.serverUnanswered = unanswered && hits.isEmpty();
    self->redraw();
    // The translation is awaited after the hits are shown, so they do not wait for it.
    if (lang != u"pt") co_await self->translateQuery(q, lang);
}

QCoro::Task<> DictionaryController::translateQuery(QString q, QString lang) {
    QPointer<DictionaryController> self(this);
    Translation result;
    try {
        result = co_await withTimeLimit(m_services.api().translate(q, lang + u"->pt"_s, ui()),
                                        milliseconds(m_translateLimitMs));
    } catch (...) {
        co_return;
    }
    // The translation is dropped if it is empty, if it echoes the query, or if the controller is
    // gone or the query changed while it waited.
    const QString text = result.translation.trimmed();
    // A word the translator does not know comes back as written: no tile for that.
    if (text.isEmpty() || text.compare(q, Qt::CaseInsensitive) == 0 || !self ||
        self->m_state.query.trimmed() != q)
        co_return;
    self->m_state.mtText = text;
    self->m_state.mtQuery = q;
    self->redraw();
}

// ---- look-up

QCoro::Task<std::optional<DeckCard>> DictionaryController::offlineArticle(QString word) {
    OfflineDict& dict = m_services.dictionary();
    const QString course = m_state.course;
    QList<LexHit> hits;
    try {
        co_await dict.scan();
        if (dict.installed(course)) hits = co_await dict.search(word, course);
    } catch (const std::exception& error) {
        qCWarning(lgOffline) << "pack search failed:" << error.what();
    }
    if (hits.isEmpty()) co_return std::nullopt;
    const QString key = fold(word);
    // The first hit is the default, but an exact folded match or a term starting with the word and
    // a space wins. For example, "casa" picks "casa de banho" over an earlier "casarão".
    const LexHit* chosen = &hits.first();
    for (const LexHit& hit : hits) {
        const QString term = fold(hit.term);
        if (term == key || term.startsWith(key + u' ')) {
            chosen = &hit;
            break;
        }
    }
    DeckCard card;
    // The id is "lex:", then the term, "|" and the part of speech, so two hits with the same term
    // but different parts of speech get different ids.
    card.id = u"lex:"_s + chosen->term + u'|' + chosen->pos.value_or(QString());
    card.course = course;
    card.term = chosen->term;
    card.trans = chosen->trans;
    card.transRu = chosen->transRu;
    card.transPt = chosen->transPt;
    card.pos = chosen->pos;
    card.gender = chosen->gender;
    card.freq = 0;
    co_return card;
}

QCoro::Task<> DictionaryController::lookUpTranslation() {
    if (!m_state.mtText) co_return;
    static const QRegularExpression cut(u"[,;/]"_s);
    // Only the first piece before a comma, semicolon or slash is looked up: "cat, kitten" gives
    // "cat".
    const QString first = m_state.mtText->split(cut).value(0).trimmed();
    if (!first.isEmpty()) co_await lookUp(first);
}

QCoro::Task<> DictionaryController::lookUp(QString word) {
    QPointer<DictionaryController> self(this);
    AppServices& services = m_services;
    m_state.busy = true;
    redraw();

    std::optional<DeckCard> card;
    std::optional<QString> error;
    try {
        card = co_await withTimeLimit(services.api().lookupWord(word), milliseconds(m_lookupLimitMs));
    } catch (const ApiException& failure) {
        // Status 0 means no connection. Any other status shows the service's message, and any
        // other exception is reported as a slow server.
        error = failure.status == 0 ? services.l10n().t(u"No connection"_s) : failure.message;
    } catch (...) {
        error = services.l10n().t(u"The server took too long"_s);
    }
    // The offline pack is tried whenever the service gave no card, whether it failed or simply had
    // none.
    if (!card && self) card = co_await self->offlineArticle(word);
    if (!self) co_return;
    m_state.busy = false;
    redraw();
    const L10n& l = l10n();
    // Without a card, the notice says whether the word is simply unknown or the service also
    // failed.
    if (!card) {
        if (!error)
            emit notice(l.t(u"No entry for"_s) + u" «"_s + word + u"»."_s, 3000);
        else
            emit notice(*error + u" — "_s + l.t(u"and the word is not in the offline dictionary"_s) + u"."_s, 3000);
        co_return;
    }
    // openCard also records the id in the look-up history.
    openCard(*card);
    // After the sheet opens, so the notice shows above it.
    if (error)
        emit notice(*error + u" — "_s + l.t(u"showing the offline article"_s) + u"."_s, kOfflineNoticeMs);
}

} // namespace lg
