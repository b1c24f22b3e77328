#pragma once
// "Start without waiting": the task runs on by itself; a failure is logged and goes no further.
// QCoro lets a task outlive its handle, so dropping the handle is safe.

#include "data/log.h"

#include <QCoroTask>

#include <exception>

namespace lg {

namespace detail {
template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qCDebug(lgApi) << what << "failed:" << error.what();
    } catch (...) {
        qCDebug(lgApi) << what << "failed";
    }
}
} // namespace detail

template <typename T>
void detach(QCoro::Task<T>&& task, const char* what) {
    detail::runDetached(std::move(task), what);
}

} // namespace lg
