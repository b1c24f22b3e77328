#include "data/store/secure_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

// Runs a keychain job to its end, or gives up after the limit. The job deletes itself.
QCoro::Task<bool> runJob(QKeychain::Job* job, std::chrono::milliseconds limit, QString* error) {
    job->setAutoDelete(true);
    QPointer<QKeychain::Job> guard(job);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, limit);
    if (!finished || !guard) {
        if (error)
            *error = u"keychain did not answer"_s;
        co_return false;
    }
    if (job->error() != QKeychain::NoError) {
        if (error)
            *error = job->errorString();
        co_return false;
    }
    co_return true;
}

} // namespace

KeychainStore::KeychainStore(QString service, std::chrono::milliseconds limit)
    : m_service(std::move(service)), m_limit(limit) {}

QCoro::Task<SecureStore::ReadResult> KeychainStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    // Keep the job alive until we have read its value.
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, m_limit);
    ReadResult result;
    if (!finished || !guard)
        result = ReadResult::failed(u"keychain did not answer"_s, true);
    else if (job->error() == QKeychain::NoError)
        result = ReadResult::found(job->textData());
    else if (job->error() == QKeychain::EntryNotFound)
        result = ReadResult::absent();
    else
        result = ReadResult::failed(job->errorString());
    if (guard)
        job->deleteLater();
    co_return result;
}

QCoro::Task<SecureStore::WriteResult> KeychainStore::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    WriteResult result;
    result.ok = co_await runJob(job, m_limit, &result.error);
    co_return result;
}

QCoro::Task<bool> KeychainStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_return co_await runJob(job, m_limit, nullptr);
}

} // namespace lg
