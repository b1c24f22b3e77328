#pragma once

// Runs a coroutine to completion from a plain test function. QCoro::waitFor
// never returns when the task throws, and a stuck task must fail the test
// rather than hang it, so this keeps its own event loop and timeout.

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace lg::test {

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool timedOut = false;

    bool ok() const { return value.has_value() && !error && !timedOut; }

    // A copy of the thrown exception when it is (or derives from) E.
    template <typename E> std::optional<E> errorAs() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {

// Shared between runTask and its wrapper coroutine: after a timeout runTask has
// returned, and the wrapper may still resume later; it must only touch this.
template <typename T> struct RunState {
    Outcome<T> outcome;
    bool done = false;
    QEventLoop* loop = nullptr; // set only while runTask is waiting
};

template <typename T, typename V>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<RunState<V>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->outcome.value.emplace();
        } else {
            state->outcome.value.emplace(co_await task);
        }
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->done = true;
    if (state->loop) state->loop->quit();
}

template <typename V, typename T> Outcome<V> run(QCoro::Task<T> task, int timeoutMs) {
    auto state = std::make_shared<RunState<V>>();
    // The wrapper's frame owns the task; if we give up waiting, dropping the
    // wrapper lets its frame free itself whenever the task finally ends.
    QCoro::Task<void> wrapper = drive<T, V>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        state->loop = &loop;
        timer.start(timeoutMs);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        Outcome<V> timedOut;
        timedOut.timedOut = true;
        return timedOut;
    }
    return std::move(state->outcome);
}

} // namespace detail

template <typename T>
requires(!std::is_void_v<T>) Outcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    return detail::run<T>(std::move(task), timeoutMs);
}

inline Outcome<std::monostate> runTask(QCoro::Task<void> task, int timeoutMs = 10000) {
    return detail::run<std::monostate>(std::move(task), timeoutMs);
}

// Awaits two tasks in turn: two presses before the first one's work has finished.
inline QCoro::Task<> twice(QCoro::Task<> first, QCoro::Task<> second) {
    co_await first;
    co_await second;
}

} // namespace lg::test
