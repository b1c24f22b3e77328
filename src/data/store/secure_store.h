#pragma once
// Secure key-value storage for one text value per key (the device token). The platform's
// keychain is one implementation; tests inject their own.

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace lg {

class SecureStore {
public:
    struct WriteResult {
        bool ok = false;
        QString error;
    };

    struct ReadResult {
        enum class Status { found, absent, failed };
        Status status = Status::failed;
        QString value;         // when found
        bool timedOut = false; // failed because the store did not answer in time
        QString error;         // when failed

        [[nodiscard]] static ReadResult found(QString value) { return {Status::found, std::move(value), false, {}}; }
        [[nodiscard]] static ReadResult absent() { return {Status::absent, {}, false, {}}; }
        [[nodiscard]] static ReadResult failed(QString error, bool timedOut = false) {
            return {Status::failed, {}, timedOut, std::move(error)};
        }
    };

    virtual ~SecureStore() = default;
    // The stored value, or that there is none, or that the store could not tell.
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<WriteResult> write(QString key, QString value) = 0;
    // True when the entry is gone.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// The desktop keychain (Secret Service or KWallet on Linux, Credential Manager on Windows).
// A keychain that does not answer within the limit counts as failed.
class KeychainStore final : public SecureStore {
public:
    explicit KeychainStore(QString service = QStringLiteral("lingrove"),
                           std::chrono::milliseconds limit = std::chrono::seconds(5));
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_limit;
};

} // namespace lg
