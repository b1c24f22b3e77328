#include "wal_checkpointer.h"

#include "database.h"

#include <future>

namespace lg::service {

namespace {

constexpr std::chrono::milliseconds kPeriod(200);

} // namespace

bool WalCheckpointer::start(const QString& spec, QString* error) {
    std::promise<QString> opened;
    std::future<QString> result = opened.get_future();
    m_thread = std::thread([this, spec, opened = std::move(opened)]() mutable {
        QString failure;
        auto db = Database::open(spec, &failure);
        opened.set_value(db ? QString() : failure);
        if (!db) return;
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, kPeriod, [this] { return m_stopping; })) {
            lock.unlock();
            try {
                // PASSIVE: copies what no reader still needs and waits for nobody.
                db->run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            } catch (const DatabaseError&) {
                // Logged; the next round tries again, and the log only grows meanwhile.
            }
            lock.lock();
        }
    });
    const QString failure = result.get();
    if (failure.isEmpty()) return true;
    m_thread.join();
    if (error) *error = failure;
    return false;
}

WalCheckpointer::~WalCheckpointer() {
    if (!m_thread.joinable()) return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

} // namespace lg::service
