#pragma once
// A lock for coroutines on one thread: whoever holds it runs alone, the others wait in the order
// they asked and take it over one by one. Used where an operation must never overlap itself
// (one flush of the answer queue at a time).

#include <QObject>
#include <coroutine>
#include <deque>
#include <utility>

namespace lg {

class AsyncLock {
public:
    class Guard;

    AsyncLock() = default;
    AsyncLock(const AsyncLock&) = delete;
    AsyncLock& operator=(const AsyncLock&) = delete;

    // co_await lock.acquire() gives a Guard; the lock is released when the Guard goes.
    class Acquire {
    public:
        explicit Acquire(AsyncLock& lock) : m_lock(lock) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Guard await_resume() noexcept;

    private:
        AsyncLock& m_lock;
    };

    class Guard {
    public:
        explicit Guard(AsyncLock* lock) : m_lock(lock) {}
        Guard(Guard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (m_lock) m_lock->release();
        }

    private:
        AsyncLock* m_lock;
    };

    [[nodiscard]] Acquire acquire() { return Acquire(*this); }
    [[nodiscard]] bool isHeld() const { return m_held; }

private:
    void release();

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
    // Waiters resume from the event loop, not inside the releasing coroutine (which may be
    // unwinding); if the lock is gone first, they are simply never resumed.
    QObject m_context;
};

} // namespace lg
