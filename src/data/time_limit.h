#pragma once
// Waits for a task at most a given time. The task itself runs on after the limit (QCoro lets a
// task outlive its handle); its late answer is dropped.

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lg {

class TimeLimitExceeded : public std::runtime_error {
  public:
    TimeLimitExceeded() : std::runtime_error("time limit exceeded") {}
};

namespace detail {

template <typename T> struct LimitState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QTimer timer; // fires at the limit, or at once when the task ends first
};

template <typename T> QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<LimitState<T>> state) {
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->timer.start(0);
}

} // namespace detail

// The task's answer, or TimeLimitExceeded when it has none after `limit`.
template <typename T> QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto state = std::make_shared<detail::LimitState<T>>();
    state->timer.setSingleShot(true);
    state->timer.setInterval(limit);
    state->timer.start();
    detail::runInto(std::move(task), state);
    if (!state->done) co_await qCoro(&state->timer).waitForTimeout();
    if (!state->done) throw TimeLimitExceeded();
    if (state->error) std::rethrow_exception(state->error);
    co_return T(std::move(*state->value));
}

} // namespace lg
