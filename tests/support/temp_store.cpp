#include "temp_store.h"

#include <QFile>

namespace lg::test {

QCoro::Task<SecureStore::ReadResult> FakeSecureStore::read(QString key) {
    ++reads;
    if (slowReads)
        co_return ReadResult::failed(QStringLiteral("keychain did not answer"), true);
    if (failReads)
        co_return ReadResult::failed(QStringLiteral("no keychain in this test"));
    if (!values.contains(key))
        co_return ReadResult::absent();
    co_return ReadResult::found(values.value(key));
}

QCoro::Task<SecureStore::WriteResult> FakeSecureStore::write(QString key, QString value) {
    if (failWrites)
        co_return WriteResult{false, QStringLiteral("no keychain in this test")};
    values.insert(key, value);
    co_return WriteResult{true, {}};
}

QCoro::Task<bool> FakeSecureStore::remove(QString key) {
    if (failRemoves)
        co_return false;
    values.remove(key);
    co_return true;
}

TempStore::TempStore()
    : storage([this] { return dir.path(); }), tokens(std::make_unique<TokenStore>(storage, secure)) {}

QByteArray TempStore::fileText(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TempStore::writeFile(const QString& name, const QByteArray& content) const {
    QFile file(path(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

} // namespace lg::test
