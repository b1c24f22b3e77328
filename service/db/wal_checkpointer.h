#pragma once
// SQLite copies its write-ahead log back into the database file now and then, and flushes both
// to disk. Done by whichever connection commits, that copy stalls a request for milliseconds;
// here one thread with its own connection does it, and the serving connections never do.

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lg::service {

class WalCheckpointer {
  public:
    // Starts the thread on a connection of its own to `spec` ("sqlite:PATH"); false with `error`
    // when that cannot be opened.
    bool start(const QString& spec, QString* error);
    ~WalCheckpointer();

  private:
    void run(const QString& spec);
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace lg::service
