#pragma once
// Answers reach the service through a queue kept on disk. Each answer is written to the queue file
// before it is posted and removed once the service has taken it, so a crash or a kill at any moment
// loses none; a replay is harmless, because the service recognises an answer it already has by its
// device, card and time ("at"). Answers go out in the order they were given.
//
// An answer the service refuses for good, and an answer given under a device link that is no longer
// this device's, are moved to a set-aside file (kept, never sent, never deleted) so they cannot
// block the answers behind them nor be credited to another account.
//
// The window and lingrove-cli may use the same files at once: every change is made on what is on
// disk, under a lock file, so neither overwrites the other's answers.

#include "core/wire/study.h"
#include "data/api/api_exception.h"
#include "data/store/async_lock.h"
#include "data/store/local_time.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace lg {

class Api;
class DueSchedule;
class Storage;
class TokenStore;

// An answer taken out of the queue for good, with why.
struct SetAsideAnswer {
    PendingAnswer answer;
    QString when;   // local ISO 8601 time it was set aside
    int status = 0; // the service's refusal; 0 when set aside for its device link
    QString reason;

    [[nodiscard]] static std::optional<SetAsideAnswer> fromJson(const QJsonObject& object);
    [[nodiscard]] QByteArray toJsonText() const;
};

class AnswerQueue {
public:
    enum class Outcome { delivered, queued, setAside };
    struct Submitted {
        Outcome outcome = Outcome::queued;
        QString reason;    // why it waits, or why it was set aside
        bool saved = true; // false: it waits in memory only, the queue file could not be written
    };
    struct FlushReport {
        int delivered = 0;
        int setAside = 0;
        int waiting = 0;   // still queued afterwards
        QString stoppedBy; // why answers still wait; empty when none do
        std::optional<ApiException> error; // the refusal or failure that stopped the flush
    };

    AnswerQueue(Storage& storage, Api& api, TokenStore& tokens, DueSchedule& due, Clock now = systemClock());
    ~AnswerQueue();
    AnswerQueue(const AnswerQueue&) = delete;
    AnswerQueue& operator=(const AnswerQueue&) = delete;

    // Queues the answer (on disk first) and flushes; true when the service took it. Without any
    // device token the answer is not queued and ApiException 401 is raised; when the service says
    // the device is not linked (401/403) that reaches the caller too, with the answer kept queued.
    QCoro::Task<bool> submitAnswer(QString cardId, int grade, QString exercise);
    // The same, telling what became of the answer.
    QCoro::Task<Submitted> answer(QString cardId, int grade, QString exercise);

    // Oldest first, as on disk (and any answer whose write failed).
    [[nodiscard]] QList<PendingAnswer> pendingAnswers();
    [[nodiscard]] QList<SetAsideAnswer> setAsideAnswers();

    // Delivers queued answers in order: the number delivered. Never overlaps itself in this process.
    QCoro::Task<int> flushQueue();
    QCoro::Task<FlushReport> flush();

    // The device link an answer belongs to, derived from its token (the token cannot be read back).
    [[nodiscard]] static QString accountOf(const QString& token);

    static constexpr auto kFile = "lg_queue.json";
    static constexpr auto kSetAsideFile = "lg_queue_set_aside.json";
    static constexpr auto kLockFile = "lg_queue.lock";

private:
    using Change = std::function<bool(QList<PendingAnswer>& queue, QList<SetAsideAnswer>& setAside)>;
    // Applies a change to the queue on disk under the lock; the set-aside answers it adds are
    // stored before the queue is. False when the change could not be stored.
    bool edit(const Change& change);
    [[nodiscard]] QList<PendingAnswer> readQueue(bool* damaged);
    void record(const PendingAnswer& answer, Submitted outcome);
    [[nodiscard]] Submitted outcomeOf(const PendingAnswer& answer, const FlushReport& report);
    void saveOnQuit();

    Storage& m_storage;
    Api& m_api;
    TokenStore& m_tokens;
    DueSchedule& m_due;
    Clock m_now;
    AsyncLock m_flushLock;
    // Answers of this process that the queue file does not hold yet (its last write failed).
    QList<PendingAnswer> m_unsaved;
    // The last "at" given to each card here, so two answers of one card never share one.
    QHash<QString, QString> m_lastAt;
    // What became of the answers that a submit is waiting for.
    QSet<QString> m_awaited;
    QHash<QString, Submitted> m_outcomes;
    QObject m_context;
};

} // namespace lg
