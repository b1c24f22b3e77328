#include "data/store/async_lock.h"

namespace lg {

bool AsyncLock::Acquire::await_ready() noexcept {
    if (m_lock.m_held)
        return false;
    m_lock.m_held = true;
    return true;
}

void AsyncLock::Acquire::await_suspend(std::coroutine_handle<> waiter) {
    m_lock.m_waiters.push_back(waiter);
}

AsyncLock::Guard AsyncLock::Acquire::await_resume() noexcept {
    return Guard(&m_lock);
}

void AsyncLock::release() {
    if (m_waiters.empty()) {
        m_held = false;
        return;
    }
    // Handed straight to the next waiter: the lock stays held, so nobody can slip in between.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(&m_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace lg
