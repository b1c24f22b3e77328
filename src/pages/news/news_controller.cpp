#include "pages/news/news_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "services/app_services.h"

#include <QPointer>

namespace lg {

using namespace Qt::StringLiterals;

const QStringList& NewsController::levels() {
    static const QStringList list{u"a2"_s, u"b1"_s, u"b2"_s};
    return list;
}

NewsController::NewsController(AppServices& services, QObject* parent) : QObject(parent), m_services(services) {
    connect(&services.l10n(), &L10n::languageChanged, this, &NewsController::changed);
}

const L10n& NewsController::l10n() const {
    return m_services.l10n();
}

QCoro::Task<> NewsController::_load() {
    QPointer<NewsController> self(this);
    AppServices& services = m_services;
    // A level picked while a fetch is on its way starts another; only the newest one is shown, so
    // the bulletin always matches the highlighted level.
    const int ticket = ++m_loadTicket;
    const QString level = m_state.level;
    const QString ui = services.l10n().language();
    m_state.loading = true;
    m_state.error.reset();
    emit changed();

    std::optional<Bulletin> bulletin;
    std::optional<ApiException> failure;
    try {
        bulletin = co_await services.api().fetchBulletin(level, ui);
    } catch (const ApiException& error) {
        failure = error;
    }
    if (!self || self->m_loadTicket != ticket) co_return;
    State& s = self->m_state;
    s.loading = false;
    if (bulletin) {
        s.bulletin = std::move(bulletin);
    } else if (failure) {
        s.error = failure->isOffline() ? self->l10n().t(u"The bulletin needs a connection."_s) : failure->message;
    }
    emit self->changed();
}

QCoro::Task<> NewsController::pickLevel(QString level) {
    if (level == m_state.level || !levels().contains(level)) co_return;
    m_state.level = level;
    co_await _load();
}

QCoro::Task<> NewsController::_keepWords() {
    if (!m_state.bulletin || m_state.bulletin->words.isEmpty() || m_state.adding) co_return;
    QPointer<NewsController> self(this);
    AppServices& services = m_services;
    // A copy: a refresh while the words go out must not change the list being sent.
    const QList<Bulletin::Word> words = m_state.bulletin->words;
    const QString note = l10n().t(u"From the bulletin of"_s) + u' ' + m_state.bulletin->day;
    m_state.adding = true;
    emit changed();

    int count = 0;
    bool failed = false;
    for (const Bulletin::Word& word : words) {
        Api::NewMine card;
        card.term = word.pt;
        card.trans = word.gloss;
        card.note = note;
        try {
            // Only new cards count: a second press finds every word already there.
            const Api::MineAdded added = co_await services.api().addMine(card);
            if (added.added) ++count;
        } catch (const ApiException& error) {
            failed = true;
            if (self)
                emit self->notice(error.isUnpaired() ? self->l10n().t(u"Pair the device first"_s) : error.message);
            break;
        }
    }
    // The deck learns of the new cards only when all of them went in; after a failure the next
    // round of synchronisation brings the ones that did.
    if (!failed) co_await services.decks().syncDecks();
    if (!self) co_return;
    self->m_state.adding = false;
    emit self->changed();
    emit self->notice(count == 0 ? self->l10n().t(u"You already have all of those"_s)
                                 : self->l10n().t(u"Added to your deck"_s) + u": "_s + QString::number(count));
}

void NewsController::listen() {
    if (!m_state.bulletin || m_state.bulletin->text.trimmed().isEmpty()) return;
    detach(m_services.audio().speakLong(m_state.bulletin->text), "speak bulletin");
}

void NewsController::speakWord(int index) {
    if (!m_state.bulletin || index < 0 || index >= m_state.bulletin->words.size()) return;
    detach(m_services.audio().speak(m_state.bulletin->words[index].pt, u"pt"_s), "speak word");
}

QList<Bulletin::Source> NewsController::shownSources() const {
    if (!m_state.bulletin) return {};
    return m_state.bulletin->sources.mid(0, kMaxSources);
}

QStringList NewsController::feedTitles() const {
    QStringList titles;
    if (!m_state.bulletin) return titles;
    // Every source counts, linked or not: the bulletin was written from all of them.
    for (const Bulletin::Source& source : m_state.bulletin->sources) {
        const QString feed = source.feed.trimmed();
        if (!feed.isEmpty() && !titles.contains(feed)) titles.append(feed);
    }
    return titles;
}

std::optional<QUrl> NewsController::sourceUrl(const Bulletin::Source& source) const {
    const QString link = source.link.trimmed();
    if (link.isEmpty()) return std::nullopt;
    // A path of the service's own item pages; "//host" would leave the service, so it stays a path.
    const QUrl url = link.startsWith(u'/') ? QUrl(m_services.serviceUrl() + link) : QUrl(link);
    // Only web pages go to the browser: a file: or script address from a feed must not be opened.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) return std::nullopt;
    return url;
}

void NewsController::openSource(int index) {
    const QList<Bulletin::Source> sources = shownSources();
    if (index < 0 || index >= sources.size()) return;
    if (const std::optional<QUrl> url = sourceUrl(sources[index]); url && !m_services.openUrl(*url))
        emit notice(l10n().t(u"No program could open the link"_s) + u": "_s + url->toString());
}

} // namespace lg
