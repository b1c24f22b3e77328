#include "ui/entry_controller.h"

#include "core/study/study_sets.h"
#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "data/store/due_schedule.h"
#include "services/app_services.h"
#include "services/vision/vision.h"
#include "ui/links_config.h"

#include <QPointer>

#include <algorithm>

namespace lg {

using namespace Qt::StringLiterals;

const QList<TenseGroup>& tenseGroups() {
    static const QList<TenseGroup> groups{
        {u"Past"_s, {u"pps"_s, u"imperfeito"_s, u"ppc"_s, u"mais_que_perfeito"_s, u"imperfeito_conj"_s}},
        {u"Present"_s, {u"presente"_s, u"presente_conj"_s, u"condicional"_s, u"imperativo"_s}},
        {u"Future"_s, {u"futuro_prox"_s, u"futuro"_s, u"futuro_conj"_s}},
    };
    return groups;
}

QString corpusTagLine(const L10n& l10n, const QString& tag) {
    QStringList parts;
    for (const QString& part : tag.split(u',')) {
        const QString p = part.trimmed();
        if (p == u"pre-reform")
            parts.append(l10n.t(u"pre-1911 spelling"_s));
        else if (p == u"br")
            parts.append(l10n.t(u"Brazilian usage"_s));
        else if (!p.isEmpty())
            parts.append(p);
    }
    return parts.join(u", "_s);
}

QString conjugationVerb(const QString& term) {
    QString verb = term.trimmed();
    if (verb.endsWith(u"-se")) verb.chop(3);
    return verb.trimmed();
}

EntryController::EntryController(AppServices& services, DeckCard card, QObject* parent)
    : QObject(parent), m_services(services), m_card(std::move(card)) {
    m_picker = [](bool camera) { return pickPhoto(camera); };
    connect(&m_services.l10n(), &L10n::languageChanged, this, &EntryController::changed);
    // The star follows the favourites, also when another sheet changes them.
    connect(&m_services.notifiers(), &Notifiers::favoritesChanged, this, [this] {
        const bool favourite = m_services.favorites().isFavorite(m_card.id);
        if (favourite == m_favourite) return;
        m_favourite = favourite;
        emit changed();
    });
}

const L10n& EntryController::l10n() const {
    return m_services.l10n();
}

bool EntryController::hasRecording() const {
    return m_card.audioUrl(m_services.serviceUrl()).has_value();
}

QString EntryController::language() const {
    return m_services.l10n().language();
}

bool EntryController::needsArticle() const {
    if (isOwnCard()) return false;
    return !m_card.entry || language() == u"ru";
}

bool EntryController::isOwnCard() const {
    return m_card.unit == kMineSet || m_card.id.startsWith(u"mine-");
}

bool EntryController::inDeck() const {
    return isOwnCard() || m_learned || m_services.due().localDue().contains(m_card.id);
}

bool EntryController::isVerb() const {
    return m_card.pos && m_card.pos->toLower().startsWith(u"verb");
}

void EntryController::start() {
    if (needsArticle()) detach(loadArticle(), "entry article");
    m_favourite = m_services.favorites().isFavorite(m_card.id);
    if (isVerb()) detach(loadConjugation(), "entry conjugation");
    m_picture = cardImage(m_services.storage(), m_card.id);
    detach(loadWiki(), "entry encyclopedia");
    emit changed();
}

QCoro::Task<> EntryController::loadArticle() {
    QPointer<EntryController> self(this);
    // The services outlive the sheet; the controller may be gone after the wait.
    const L10n& l10n = m_services.l10n();
    const int run = ++m_articleRun;
    m_loading = true;
    m_error.reset();
    emit changed();

    // Articles are written in English unless the reader reads Russian.
    const QString lang = language() == u"ru" ? u"ru"_s : u"en"_s;
    const QString id = m_card.id;
    std::optional<Entry> entry;
    std::optional<QString> failure;
    bool retryable = false;
    try {
        entry = co_await m_services.api().fetchEntry(id, lang);
    } catch (const std::exception& error) {
        failure = articleFailure(l10n, error);
        // No reply or a failure of the service may pass; a refusal (4xx) will not.
        const auto* api = dynamic_cast<const ApiException*>(&error);
        retryable = !api || api->status == 0 || api->status >= 500;
    }
    if (!self || run != m_articleRun) co_return;
    m_loading = false;
    m_retryable = retryable;
    if (failure) {
        m_error = failure;
    } else if (!entry) {
        m_error = l10n.t(u"Nothing to add for this one."_s);
    } else if (lang != u"ru") {
        // Only English articles are kept: a Russian one would greet the next English reader.
        const auto stored = m_services.decks().attachEntry(id, *entry);
        m_card = stored ? *stored : m_card.withEntry(*entry);
    } else {
        m_card = m_card.withEntry(*entry);
    }
    emit changed();
}

QString EntryController::articleFailure(const L10n& l10n, const std::exception& error) {
    if (const auto* api = dynamic_cast<const ApiException*>(&error)) {
        if (api->status != 0) return api->message;
        return l10n.t(u"No connection — the article needs one the first time."_s);
    }
    return l10n.t(u"The server took too long — the article can be retried."_s);
}

QCoro::Task<> EntryController::loadConjugation() {
    QPointer<EntryController> self(this);
    const QString verb = conjugationVerb(m_card.term);
    if (verb.isEmpty()) co_return;
    std::optional<Conjugation> result;
    try {
        result = co_await m_services.api().fetchConjugation(verb);
    } catch (const std::exception&) {
        co_return; // the section falls back to the article's own table
    }
    if (!self || !result) co_return;
    m_conjugation = std::move(result);
    emit changed();
}

QCoro::Task<> EntryController::loadWiki() {
    QPointer<EntryController> self(this);
    const QString id = m_card.id;
    std::optional<WikiPair> pair;
    try {
        pair = co_await m_services.api().fetchWiki(id);
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    if (pair) {
        m_wikiPt = pair->pt;
        m_wikiEn = pair->en;
    }
    m_wikiLoaded = true;
    emit changed();
}

void EntryController::toggleFavourite() {
    m_favourite = m_services.favorites().toggleFavorite(m_card.id);
    emit changed();
}

void EntryController::selectTenseGroup(const QString& group) {
    if (group == m_tenseGroup) return;
    m_tenseGroup = group;
    emit changed();
}

void EntryController::play(bool slow) {
    if (const auto url = m_card.audioUrl(m_services.serviceUrl()))
        detach(m_services.audio().playAudio(*url, slow), "entry recording");
}

void EntryController::openWiki(const WikiEntry& wiki) {
    if (!wiki.url.isEmpty() && !m_services.openUrl(QUrl(wiki.url)))
        emit notice(m_services.l10n().t(u"No program could open the link"_s) + u": "_s + wiki.url);
}

QCoro::Task<> EntryController::learn() {
    QPointer<EntryController> self(this);
    const L10n& l10n = m_services.l10n();
    const QString id = m_card.id;
    QString message;
    try {
        const bool added = co_await m_services.api().learnCard(id);
        message = added ? l10n.t(u"Added — it comes back for review"_s) : l10n.t(u"Already in your deck"_s);
        if (self) m_learned = true;
    } catch (const ApiException& error) {
        message = error.message;
    }
    if (!self) co_return;
    emit notice(message);
    emit changed();
}

QCoro::Task<> EntryController::openWord(QString word) {
    QPointer<EntryController> self(this);
    const L10n& l10n = m_services.l10n();
    std::optional<DeckCard> found;
    QString message;
    try {
        found = co_await m_services.api().lookupWord(word);
    } catch (const ApiException& error) {
        message = error.message;
    }
    if (!self) co_return;
    if (found) {
        emit openCard(*found);
        co_return;
    }
    emit notice(message.isEmpty() ? l10n.t(u"No article for this word."_s) : message);
}

QCoro::Task<> EntryController::attachPicture(bool camera) {
    QPointer<EntryController> self(this);
    const L10n& l10n = m_services.l10n();
    std::optional<QString> picked;
    try {
        picked = co_await m_picker(camera);
    } catch (const PhotoError& error) {
        if (self) emit notice(l10n.t(u"Camera unavailable"_s) + u": "_s + QString::fromStdString(error.what()));
        co_return;
    } catch (const std::exception& error) {
        if (self) emit notice(l10n.t(u"Could not attach"_s) + u": "_s + QString::fromStdString(error.what()));
        co_return;
    }
    if (!self || !picked) co_return;
    // A failed copy leaves no picture rather than a stale one.
    m_picture = saveCardImage(m_services.storage(), m_card.id, *picked);
    ++m_pictureRevision;
    emit changed();
}

void EntryController::removePicture() {
    removeCardImage(m_services.storage(), m_card.id);
    m_picture.reset();
    ++m_pictureRevision;
    emit changed();
}

QString EntryController::translation() const {
    if (m_card.course == u"en") return m_card.trans;
    return m_services.l10n().gloss(m_card.trans, m_card.transRu);
}

std::optional<QString> EntryController::secondLine() const {
    if (m_card.course != u"en") return std::nullopt;
    return m_services.l10n().enSecondLine(m_card.transPt, m_card.transRu);
}

QString EntryController::copyText() const {
    return m_card.term + u" — "_s + m_services.l10n().gloss(m_card.trans, m_card.transRu);
}

QString EntryController::shareText() const {
    QString text = copyText();
    if (m_card.exT) text += u'\n' + *m_card.exT;
    // The word is worth sending on its own; the address only when others can open it.
    if (m_services.siteUrl().isEmpty()) return text;
    return text + u"\n\n🇵🇹 "_s + m_services.siteUrl();
}

QList<QPair<QString, QStringList>> EntryController::conjugationTables() const {
    const auto hasForms = [](const QStringList& forms) {
        return std::any_of(forms.begin(), forms.end(),
                           [](const QString& f) { return !f.trimmed().isEmpty(); });
    };
    QList<QPair<QString, QStringList>> tables;
    if (m_conjugation) {
        for (const TenseGroup& group : tenseGroups()) {
            if (group.name != m_tenseGroup) continue;
            for (const QString& key : group.keys) {
                for (const auto& [tense, forms] : m_conjugation->tenses) {
                    if (tense == key && hasForms(forms)) {
                        tables.append({key, forms});
                        break;
                    }
                }
            }
        }
        return tables;
    }
    if (m_card.entry)
        for (const auto& [tense, forms] : m_card.entry->conjugation)
            if (hasForms(forms)) tables.append({tense, forms});
    return tables;
}

} // namespace lg
