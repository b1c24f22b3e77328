#include "app/sync.h"

#include "data/detach.h"
#include "data/notifiers.h"
#include "data/update_check.h"
#include "services/app_services.h"

#include <QPointer>

namespace lg {

QCoro::Task<> runStartupTasks(AppServices& services) {
    co_await services.audio().initAudio();
    co_await services.dictionary().seedBuiltInPack();
    detach(checkForUpdate(services.network(), services.serviceUrl(), services.notifiers()), "update check");
}

Synchroniser::Synchroniser(AppServices& services, std::function<bool()> shown, QObject* parent)
    : QObject(parent), m_services(services), m_shown(std::move(shown)) {}

void Synchroniser::loadLocal() {
    detach(m_services.dictionary().scan(), "pack scan");
    const QStringList courses = m_services.notifiers().settings().courses;
    for (const QString& course : courses)
        m_services.decks().loadCachedDeck(course);
}

QCoro::Task<> Synchroniser::_sync() {
    // A sync asked for while one runs is folded into one more round after it, so a return to the
    // foreground during a slow refresh still catches what happened meanwhile, without piling up.
    if (m_running) {
        m_again = true;
        co_return;
    }
    m_running = true;
    QPointer<Synchroniser> self(this);
    try {
        do {
            m_again = false;
            co_await syncLoop();
            if (!self) co_return;
        } while (m_again);
    } catch (...) {
        if (self) m_running = false;
        throw;
    }
    m_running = false;
    emit synced();
}

QCoro::Task<> Synchroniser::syncLoop() {
    QPointer<Synchroniser> self(this);
    const std::optional<QString> token = co_await m_services.tokens().deviceToken();
    if (!self) co_return;
    if (token) {
        try {
            co_await m_services.queue().flushQueue();
        } catch (const std::exception& error) {
            qCDebug(lgApi) << "queue flush failed:" << error.what();
        }
        if (!self) co_return;
    }
    co_await m_services.decks().syncDecks();
    if (!self || !m_shown()) co_return;
    detach(m_services.audio().prefetchAudio(prefetchList()), "audio prefetch");
    if (m_services.notifiers().settings().notify && token)
        detach(m_services.reminders().rescheduleReminders(), "reminders");
}

QStringList Synchroniser::prefetchList() {
    QStringList urls;
    for (const QString& course : m_services.notifiers().settings().courses) {
        int taken = 0;
        for (const DeckCard& card : m_services.decks().loadCachedDeck(course)) {
            if (taken == kPrefetchPerCourse) break;
            if (const auto url = card.audioUrl(m_services.serviceUrl())) {
                urls.append(*url);
                ++taken;
            }
        }
    }
    return urls;
}

void Synchroniser::onResumed() { detach(_sync(), "sync"); }

} // namespace lg
