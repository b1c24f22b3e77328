/*
 * Runs posted jobs on a pool of threads, each with its own database connection and a
 * ServiceContext built from it plus the inline context's configuration, clock and answering. start
 * launches the threads one at a time and waits on a promise until each reports whether its
 * connection opened; any failure stops the whole pool. post queues a job under the mutex and wakes
 * one thread, or runs it at once on the caller's thread when no thread is running. stop sets the
 * stopping flag, wakes every thread and joins them all.
 */
#include "workers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lgWorkers, "lingrove.service.workers")

namespace lg::service {

Workers::~Workers() {
    stop();
}

bool Workers::start(int count, const QString& dbSpec, QString* error) {
    for (int i = 0; i < count; ++i) {
        std::promise<QString> opened;
        std::future<QString> result = opened.get_future();
        m_threads.emplace_back([this, dbSpec, opened = std::move(opened)]() mutable { run(dbSpec, opened); });
        // Blocks until run sets the promise, so a thread is only counted as started once its
        // connection is known; a thread that failed has already returned by then.
        const QString failure = result.get();
        if (!failure.isEmpty()) {
            if (error) *error = failure;
            // Joins the failed thread and those started before it, so none keeps running.
            stop();
            return false;
        }
    }
    return true;
}

void Workers::post(Job job) {
    if (m_threads.empty()) return job(m_inline);
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Workers::run(const QString& dbSpec, std::promise<QString>& opened) {
    QString error;
    const auto db = Database::open(dbSpec, &error);
    if (!db) {
        opened.set_value(error.isEmpty() ? QStringLiteral("cannot open the database") : error);
        return;
    }
    try {
        // Each connection copies the inline connection's auto-checkpoint setting.
        db->setAutoCheckpoint(m_inline.db.autoCheckpoint());
    } catch (const DatabaseError& e) {
        opened.set_value(QString::fromUtf8(e.what()));
        return;
    }
    ServiceContext ctx{*db, m_inline.config, m_inline.now, m_inline.answering};
    // Set only after the context is built, which lets start go on to the next thread.
    opened.set_value({});
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Threads leave only once the queue is empty, so jobs posted before stop still run.
            if (m_jobs.empty()) return; // stopping, and nothing left to do
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job(ctx);
        } catch (const std::exception& e) {
            // Jobs answer their own failures; this one escaped, and must not end the thread.
            qCWarning(lgWorkers) << "a job failed:" << e.what();
        }
    }
}

void Workers::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    // Cleared after the joins so that start can be called again.
    m_stopping = false;
}

} // namespace lg::service
