#include "data/store/answer_queue.h"

#include "data/api/api.h"
#include "data/log.h"
#include "data/store/due_schedule.h"
#include "data/store/storage.h"

#include <QJsonArray>

namespace lg {

AnswerQueue::AnswerQueue(Storage& storage, Api& api, DueSchedule& due, Clock now)
    : m_storage(storage), m_api(api), m_due(due), m_now(std::move(now)) {}

QList<PendingAnswer> AnswerQueue::pendingAnswers() {
    if (!m_loaded) {
        m_loaded = true;
        const auto stored = m_storage._readJson(QString::fromLatin1(kFile));
        if (stored && stored->isArray()) {
            for (const QJsonValue& element : stored->toArray()) {
                if (!element.isObject())
                    continue;
                if (auto answer = PendingAnswer::fromJson(element.toObject()))
                    m_queue.append(std::move(*answer));
            }
        }
    }
    return m_queue;
}

void AnswerQueue::_saveQueue() {
    QList<QByteArray> elements;
    elements.reserve(m_queue.size());
    for (const PendingAnswer& answer : std::as_const(m_queue))
        elements.append(answer.toJsonText());
    m_storage._writeJsonText(QString::fromLatin1(kFile), jsonArrayText(elements));
}

QCoro::Task<bool> AnswerQueue::submitAnswer(QString cardId, int grade, QString exercise) {
    pendingAnswers();
    // One time for both: the due time counts from the answer, and a replay carries the same "at".
    const QDateTime answeredAt = m_now();
    const QString at = isoLocalTime(answeredAt);
    m_due.bumpLocalDueFrom(cardId, grade, answeredAt);

    bool queue = false;
    try {
        co_await flushQueue(); // older answers first
        co_await m_api.postAnswer(cardId, grade, exercise, at);
    } catch (const ApiException& e) {
        if (e.isUnpaired())
            throw; // not linked: the caller's business, and nothing to replay later
        qCDebug(lgStore) << "answer queued:" << e.status << e.message;
        queue = true;
    }
    if (!queue)
        co_return true;
    m_queue.append(PendingAnswer{cardId, grade, exercise, at});
    _saveQueue();
    co_return false;
}

QCoro::Task<int> AnswerQueue::flushQueue() {
    const AsyncLock::Guard guard = co_await m_flushLock.acquire();
    pendingAnswers();
    if (m_queue.isEmpty())
        co_return 0;

    int delivered = 0;
    // The queue is looked at afresh each time, so answers queued meanwhile go out in this flush.
    while (!m_queue.isEmpty()) {
        const PendingAnswer answer = m_queue.first();
        try {
            co_await m_api.postAnswer(answer.cardId, answer.grade, answer.exercise, answer.at);
        } catch (const ApiException& e) {
            qCDebug(lgStore) << "queue flush stopped:" << e.status << e.message;
            break;
        } catch (const std::exception& e) {
            qCDebug(lgStore) << "queue flush stopped:" << e.what();
            break;
        }
        // Only a flush removes answers and only one flush runs, so the front is still this one.
        m_queue.removeFirst();
        ++delivered;
    }
    _saveQueue();
    co_return delivered;
}

} // namespace lg
