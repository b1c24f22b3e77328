#include "data/store/answer_queue.h"

#include "core/wire/readers.h"
#include "data/api/api.h"
#include "data/l10n.h"
#include "data/log.h"
#include "data/store/due_schedule.h"
#include "data/store/storage.h"
#include "data/store/token_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

// Another process holds the lock only while it rewrites a small file.
constexpr int kLockWaitMs = 5000;

// One process at a time changes the queue files. On Unix the lock is the kernel's (flock), so a
// process killed while holding it leaves nothing behind to wait for or to guess about.
class FilesLock {
public:
    explicit FilesLock(const QString& path) {
#ifdef Q_OS_UNIX
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > kLockWaitMs)
                return;
            QThread::msleep(2);
        }
        m_locked = true;
#else
        m_lock.emplace(path);
        m_locked = m_lock->tryLock(kLockWaitMs);
#endif
    }
    ~FilesLock() {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
#endif
    }
    FilesLock(const FilesLock&) = delete;
    FilesLock& operator=(const FilesLock&) = delete;
    [[nodiscard]] bool locked() const { return m_locked; }

private:
    bool m_locked = false;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::optional<QLockFile> m_lock;
#endif
};

// One answer, whatever device link it was later given: a card is never answered twice in one "at".
QString keyOf(const PendingAnswer& answer) {
    return answer.cardId + u'\n' + answer.at;
}

// A refusal of this very answer, which no retry will change. Not being linked (401, and 403 which
// the program reads the same way), a time-out (408) and the quota (429) pass; so does a page from
// something between us and the service that only borrows a 4xx status.
bool refusedForGood(const ApiException& e) {
    return e.fromService && e.status >= 400 && e.status < 500 && e.status != 401 && e.status != 403 &&
           e.status != 408 && e.status != 429;
}

// The same time one microsecond later. Qt keeps milliseconds, so the last three digits are ours.
QString microsecondLater(const QString& at) {
    bool ok = false;
    const int micro = at.right(3).toInt(&ok);
    if (at.size() < 3 || !ok || micro >= 999)
        return at;
    return at.left(at.size() - 3) + QString::number(micro + 1).rightJustified(3, u'0');
}

// The array a store file holds. A file that exists with content that is not an array is damaged.
QJsonArray readArray(Storage& storage, const QString& name, bool* damaged) {
    const auto path = storage._file(name);
    if (!path || !QFile::exists(*path))
        return {};
    const auto stored = storage._readJson(name);
    if (stored && stored->isArray())
        return stored->toArray();
    if (damaged && QFileInfo(*path).isFile() && QFileInfo(*path).size() > 0)
        *damaged = true;
    return {};
}

// A damaged file is kept beside the new one rather than overwritten: it may hold answers.
void keepDamaged(Storage& storage, const QString& name, const QDateTime& now) {
    const auto path = storage._file(name);
    if (!path)
        return;
    const QString kept = path->left(path->size() - 5) + u".damaged-"_s + now.toString(u"yyyyMMdd-HHmmss-zzz"_s) +
                         u".json"_s;
    if (QFile::rename(*path, kept))
        qCWarning(lgStore).noquote() << u"damaged file kept as "_s + kept;
}

QList<PendingAnswer> answersIn(const QJsonArray& array) {
    QList<PendingAnswer> out;
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        if (auto answer = PendingAnswer::fromJson(element.toObject()))
            out.append(std::move(*answer));
    }
    return out;
}

bool containsKey(const QList<PendingAnswer>& list, const QString& key) {
    return std::any_of(list.cbegin(), list.cend(), [&key](const PendingAnswer& a) { return keyOf(a) == key; });
}

// The answers on disk, then this process's answers that the file does not hold yet.
QList<PendingAnswer> merged(QList<PendingAnswer> onDisk, const QList<PendingAnswer>& unsaved) {
    QList<PendingAnswer> out = std::move(onDisk);
    for (const PendingAnswer& answer : unsaved)
        if (!containsKey(out, keyOf(answer)))
            out.append(answer);
    return out;
}

} // namespace

// ---- SetAsideAnswer

std::optional<SetAsideAnswer> SetAsideAnswer::fromJson(const QJsonObject& object) {
    auto answer = PendingAnswer::fromJson(object);
    if (!answer)
        return std::nullopt;
    return SetAsideAnswer{std::move(*answer), textOr(object.value(u"set_aside_at")),
                          intOr(object.value(u"status"), 0), textOr(object.value(u"reason"))};
}

QByteArray SetAsideAnswer::toJsonText() const {
    JsonFields fields = answer.toFields();
    fields.append({u"set_aside_at"_s, when});
    fields.append({u"status"_s, status});
    fields.append({u"reason"_s, reason});
    return fieldsToJsonText(fields);
}

// ---- AnswerQueue

AnswerQueue::AnswerQueue(Storage& storage, Api& api, TokenStore& tokens, DueSchedule& due, Clock now)
    : m_storage(storage), m_api(api), m_tokens(tokens), m_due(due), m_now(std::move(now)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_context, [this] { saveOnQuit(); });
}

AnswerQueue::~AnswerQueue() {
    saveOnQuit();
}

QString AnswerQueue::accountOf(const QString& token) {
    const QByteArray digest =
        QCryptographicHash::hash("lingrove answer queue\n" + token.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

QList<PendingAnswer> AnswerQueue::readQueue(bool* damaged) {
    return answersIn(readArray(m_storage, QString::fromLatin1(kFile), damaged));
}

QList<PendingAnswer> AnswerQueue::pendingAnswers() {
    return merged(readQueue(nullptr), m_unsaved);
}

QList<SetAsideAnswer> AnswerQueue::setAsideAnswers() {
    QList<SetAsideAnswer> out;
    for (const QJsonValue& element : readArray(m_storage, QString::fromLatin1(kSetAsideFile), nullptr))
        if (element.isObject())
            if (auto answer = SetAsideAnswer::fromJson(element.toObject()))
                out.append(std::move(*answer));
    return out;
}

bool AnswerQueue::edit(const Change& change) {
    std::optional<FilesLock> lock;
    if (const auto lockPath = m_storage._file(QString::fromLatin1(kLockFile))) {
        lock.emplace(*lockPath);
        if (!lock->locked())
            qCWarning(lgStore) << "answer queue: the lock was not taken, going on without it";
    }
    bool damaged = false;
    const QList<PendingAnswer> onDisk = readQueue(&damaged);
    QList<PendingAnswer> queue = merged(onDisk, m_unsaved);
    QList<SetAsideAnswer> setAside;
    if (!change(queue, setAside))
        return true;

    if (!setAside.isEmpty()) {
        // Stored before the queue drops them: a kill in between leaves an answer in both files,
        // and the next flush sets it aside again without a second copy.
        bool asideDamaged = false;
        const QString asideName = QString::fromLatin1(kSetAsideFile);
        QList<QByteArray> texts;
        QSet<QString> keys;
        for (const QJsonValue& element : readArray(m_storage, asideName, &asideDamaged))
            if (element.isObject())
                if (auto kept = SetAsideAnswer::fromJson(element.toObject())) {
                    keys.insert(keyOf(kept->answer));
                    texts.append(kept->toJsonText());
                }
        for (const SetAsideAnswer& added : std::as_const(setAside)) {
            if (keys.contains(keyOf(added.answer)))
                continue;
            keys.insert(keyOf(added.answer));
            texts.append(added.toJsonText());
        }
        if (asideDamaged)
            keepDamaged(m_storage, asideName, m_now());
        if (!m_storage._writeJsonText(asideName, jsonArrayText(texts)))
            return false;
        for (const SetAsideAnswer& added : std::as_const(setAside))
            qCWarning(lgStore).noquote() << u"answer set aside (%1 at %2): %3"_s.arg(added.answer.cardId,
                                                                                   added.answer.at, added.reason);
    }

    if (damaged)
        keepDamaged(m_storage, QString::fromLatin1(kFile), m_now());
    QList<QByteArray> texts;
    texts.reserve(queue.size());
    for (const PendingAnswer& answer : std::as_const(queue))
        texts.append(answer.toJsonText());
    if (m_storage._writeJsonText(QString::fromLatin1(kFile), jsonArrayText(texts))) {
        m_unsaved.clear();
        return true;
    }
    // Kept in memory, merged into every later reading, and tried again by every later change.
    m_unsaved.clear();
    for (const PendingAnswer& answer : std::as_const(queue))
        if (!containsKey(onDisk, keyOf(answer)))
            m_unsaved.append(answer);
    return false;
}

void AnswerQueue::saveOnQuit() {
    if (!m_unsaved.isEmpty())
        edit([](QList<PendingAnswer>&, QList<SetAsideAnswer>&) { return true; });
}

void AnswerQueue::record(const PendingAnswer& answer, Submitted outcome) {
    const QString key = keyOf(answer);
    if (m_awaited.contains(key))
        m_outcomes.insert(key, std::move(outcome));
}

AnswerQueue::Submitted AnswerQueue::outcomeOf(const PendingAnswer& answer, const FlushReport& report) {
    const QString key = keyOf(answer);
    if (m_outcomes.contains(key))
        return m_outcomes.value(key);
    if (containsKey(m_unsaved, key))
        return {Outcome::queued, report.stoppedBy, false};
    if (containsKey(readQueue(nullptr), key))
        return {Outcome::queued, report.stoppedBy, true};
    // Not ours to tell: another process (the window, lingrove-cli) took it out of the queue.
    for (const SetAsideAnswer& aside : setAsideAnswers())
        if (keyOf(aside.answer) == key)
            return {Outcome::setAside, aside.reason, true};
    return {Outcome::delivered, {}, true};
}

QCoro::Task<bool> AnswerQueue::submitAnswer(QString cardId, int grade, QString exercise) {
    const Submitted submitted = co_await answer(std::move(cardId), grade, std::move(exercise));
    co_return submitted.outcome == Outcome::delivered;
}

QCoro::Task<AnswerQueue::Submitted> AnswerQueue::answer(QString cardId, int grade, QString exercise) {
    // One time for both: the due time counts from the answer, and a replay carries the same "at".
    const QDateTime answeredAt = m_now();
    m_due.bumpLocalDueFrom(cardId, grade, answeredAt); // the local schedule moves on whatever happens next

    const TokenRead read = co_await m_tokens.readToken();
    if (!read.token && !read.unknown)
        throw m_api.notPaired(); // no account to give it to
    // While the keychain cannot be read the answer waits without its link; the flush that reads the
    // token gives it the link (nothing can be paired meanwhile).
    PendingAnswer given{cardId, grade, exercise, isoLocalTime(answeredAt),
                        read.token ? accountOf(*read.token) : QString()};
    edit([this, &given](QList<PendingAnswer>& queue, QList<SetAsideAnswer>&) {
        while (m_lastAt.value(given.cardId) == given.at || containsKey(queue, keyOf(given))) {
            const QString later = microsecondLater(given.at);
            if (later == given.at)
                break;
            given.at = later;
        }
        queue.append(given);
        return true;
    });
    m_lastAt.insert(given.cardId, given.at);

    const QString key = keyOf(given);
    m_awaited.insert(key);
    FlushReport report;
    try {
        report = co_await flush();
    } catch (...) {
        m_awaited.remove(key);
        m_outcomes.remove(key);
        throw;
    }
    Submitted out = outcomeOf(given, report);
    m_awaited.remove(key);
    m_outcomes.remove(key);
    if (out.outcome == Outcome::queued) {
        qCDebug(lgStore) << "answer queued:" << out.reason;
        // Not linked: the caller's business (a pairing prompt); the answer stays in the queue.
        if (report.error && report.error->isUnpaired())
            throw ApiException(*report.error);
    }
    co_return out;
}

QCoro::Task<int> AnswerQueue::flushQueue() {
    const FlushReport report = co_await flush();
    co_return report.delivered;
}

QCoro::Task<AnswerQueue::FlushReport> AnswerQueue::flush() {
    const AsyncLock::Guard guard = co_await m_flushLock.acquire();
    FlushReport report;
    // The queue is read afresh for every answer, so answers queued meanwhile go out in this flush.
    for (;;) {
        const TokenRead read = co_await m_tokens.readToken();
        if (!read.token) {
            report.stoppedBy = read.unknown ? u"the device token cannot be read from the keychain just now"_s
                                            : u"this device is not linked"_s;
            break;
        }
        const QString account = accountOf(*read.token);
        const QString now = isoLocalTime(m_now());

        // Answers without a link are the current link's (older queues; the keychain was slow);
        // answers of another link are set aside, never credited to this one.
        std::optional<PendingAnswer> next;
        QList<PendingAnswer> foreign;
        const bool sorted = edit([&](QList<PendingAnswer>& queue, QList<SetAsideAnswer>& setAside) {
            bool changed = false;
            QList<PendingAnswer> ours;
            for (PendingAnswer answer : std::as_const(queue)) {
                if (answer.account.isEmpty()) {
                    answer.account = account;
                    changed = true;
                }
                if (answer.account == account) {
                    ours.append(answer);
                } else {
                    setAside.append({answer, now, 0, u"given under another device link"_s});
                    foreign.append(answer);
                    changed = true;
                }
            }
            queue = ours;
            if (!queue.isEmpty())
                next = queue.first();
            return changed;
        });
        if (sorted) {
            report.setAside += int(foreign.size());
            for (const PendingAnswer& answer : std::as_const(foreign))
                record(answer, {Outcome::setAside, u"given under another device link"_s, true});
        }
        if (!next)
            break;

        const auto takeOut = [this, &next](std::optional<SetAsideAnswer> setAsideAs) {
            return edit([&](QList<PendingAnswer>& queue, QList<SetAsideAnswer>& setAside) {
                const QString key = keyOf(*next);
                const auto at = std::find_if(queue.begin(), queue.end(),
                                             [&key](const PendingAnswer& a) { return keyOf(a) == key; });
                if (at == queue.end())
                    return false; // another process took it out already
                queue.erase(at);
                if (setAsideAs)
                    setAside.append(*setAsideAs);
                return true;
            });
        };
        std::optional<QString> serviceDue;
        try {
            serviceDue = co_await m_api.postAnswer(next->cardId, next->grade, next->exercise, next->at);
        } catch (const ApiException& e) {
            if (!refusedForGood(e)) {
                report.error = e;
                report.stoppedBy = e.message;
                break;
            }
            if (!takeOut(SetAsideAnswer{*next, now, e.status, e.message})) {
                report.error = e;
                report.stoppedBy = u"the refused answer could not be set aside (the files cannot be written)"_s;
                break;
            }
            ++report.setAside;
            record(*next, {Outcome::setAside, e.message, true});
            continue;
        } catch (const std::exception& e) {
            report.stoppedBy = QString::fromUtf8(e.what());
            break;
        }
        ++report.delivered;
        record(*next, {Outcome::delivered, {}, true});
        // The service's schedule is the authority; the local guess stands only while offline.
        if (serviceDue)
            if (const auto due = parseIsoTime(*serviceDue))
                m_due.setDue(next->cardId, *due);
        if (!takeOut(std::nullopt) && containsKey(readQueue(nullptr), keyOf(*next))) {
            // Delivered, but still in the file: going on would send it again and again.
            report.stoppedBy = u"the queue file cannot be written"_s;
            break;
        }
    }
    report.waiting = int(pendingAnswers().size());
    if (report.waiting == 0)
        report.stoppedBy.clear();
    co_return report;
}

} // namespace lg
