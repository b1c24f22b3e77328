#pragma once
// Answers go to the service when it takes them and wait in a queue when it cannot, to be
// uploaded later in the order they were given. The local due time moves on either way.

#include "core/wire/study.h"
#include "data/store/async_lock.h"
#include "data/store/local_time.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace lg {

class Api;
class DueSchedule;
class Storage;

class AnswerQueue {
public:
    AnswerQueue(Storage& storage, Api& api, DueSchedule& due, Clock now = systemClock());

    // True when the service took the answer, false when it was queued. Not being linked
    // (ApiException 401/403) and anything that is not an ApiException reach the caller.
    QCoro::Task<bool> submitAnswer(QString cardId, int grade, QString exercise);
    // Oldest first; read from its file on the first call only.
    QList<PendingAnswer> pendingAnswers();
    // Delivers queued answers in order until the first failure; the number delivered.
    // Never overlaps itself: a second call waits for the running one, then runs its own loop.
    QCoro::Task<int> flushQueue();

    static constexpr auto kFile = "lg_queue.json";

private:
    void _saveQueue();

    Storage& m_storage;
    Api& m_api;
    DueSchedule& m_due;
    Clock m_now;
    QList<PendingAnswer> m_queue;
    bool m_loaded = false;
    AsyncLock m_flushLock;
};

} // namespace lg
