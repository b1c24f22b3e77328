#pragma once
// Threads for the requests that wait on the database, each with its own connection (Qt's SQL
// connections belong to the thread that opened them) and so its own context, while the HTTP
// thread goes on reading and writing. With no threads, a job runs at once on the caller's
// thread with the caller's context.

#include "service_context.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace lg::service {

class Workers {
  public:
    using Job = std::function<void(ServiceContext&)>;

    // `inlineContext` serves the jobs while no thread is started; its configuration and clock
    // are copied for the threads.
    explicit Workers(ServiceContext& inlineContext) : m_inline(inlineContext) {}
    // Stops the threads once the jobs already posted are done.
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Starts `count` threads, each with a connection to `dbSpec`; false (and none running) when a
    // connection cannot be opened.
    bool start(int count, const QString& dbSpec, QString* error);
    [[nodiscard]] int count() const { return int(m_threads.size()); }

    // Runs the job on the first free thread, in the order posted.
    void post(Job job);

  private:
    void run(const QString& dbSpec, std::promise<QString>& opened);
    void stop();

    ServiceContext& m_inline;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
};

} // namespace lg::service
