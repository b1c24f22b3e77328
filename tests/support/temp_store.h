#pragma once
// A store in a temporary directory with an in-memory secure store that can be told to fail.

#include "data/store/secure_store.h"
#include "data/store/storage.h"
#include "data/store/token_store.h"

#include <QHash>
#include <QTemporaryDir>
#include <memory>

namespace lg::test {

class FakeSecureStore final : public SecureStore {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    bool failReads = false;
    bool slowReads = false; // reads fail as a keychain that does not answer in time
    bool failWrites = false;
    bool failRemoves = false;
    QHash<QString, QString> values;
    int reads = 0;
};

struct TempStore {
    TempStore();
    [[nodiscard]] QString path(const QString& name) const { return dir.filePath(name); }
    // Raw file content, or an empty array when the file does not exist.
    [[nodiscard]] QByteArray fileText(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& content) const;

    QTemporaryDir dir;
    Storage storage;
    FakeSecureStore secure;
    std::unique_ptr<TokenStore> tokens;
};

} // namespace lg::test
