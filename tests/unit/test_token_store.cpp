// The device token: keychain first, a private file only when the keychain refuses.

#include "support/await.h"
#include "support/temp_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace lg;
using namespace lg::test;

namespace {

// Wraps a failed task in a sentinel string, so a QCOMPARE against nullopt or a real token fails
// with a readable value instead of an empty optional; a successful task returns its optional token
// unchanged.
std::optional<QString> tokenOf(TokenStore& tokens) {
    auto out = runTask(tokens.deviceToken());
    return out.ok() ? *out.value : std::optional<QString>(QStringLiteral("<task failed>"));
}

// Reads the fallback file as a JSON object; a missing or unparsable file gives an empty object,
// which is also what a cleared token looks like.
QJsonObject fileObject(const TempStore& store) {
    return QJsonDocument::fromJson(store.fileText("lg_token.json")).object();
}

} // namespace

class TokenStoreTest : public QObject {
    Q_OBJECT

private slots:
    void workingKeychainKeepsNoCopyOnDisk() {
        TempStore store;
        // The surrounding spaces and newline are trimmed before storing, so the keychain holds
        // "abc-123".
        QVERIFY(runTask(store.tokens->setDeviceToken("  abc-123 \n")).ok());
        QCOMPARE(store.secure.values.value("device_token"), QStringLiteral("abc-123"));
        // With a working keychain the file keeps only the marker saying where the token lives,
        // never the token.
        QCOMPARE(fileObject(store), (QJsonObject{{"keychain", true}}));
        QVERIFY(!store.fileText("lg_token.json").contains("abc-123"));
        QCOMPARE(tokenOf(*store.tokens), std::optional<QString>("abc-123"));

        // A new process reads it back from the keychain.
        TokenStore next(store.storage, store.secure);
        // The second store over the same storage and keychain starts with no memory copy, so its
        // answer has to come from the keychain.
        QCOMPARE(tokenOf(next), std::optional<QString>("abc-123"));
    }

    void failingKeychainFallsBackToAPrivateFile() {
        TempStore store;
        // Both reads and writes fail, so the write has to land in the file and the later read has
        // to come from it.
        store.secure.failWrites = true;
        store.secure.failReads = true;
        // ignoreMessage makes the test fail if the fallback is not logged with this prefix.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^keychain unavailable, falling back to a file: "));
        QVERIFY(runTask(store.tokens->setDeviceToken("tok")).ok());
        QCOMPARE(fileObject(store), (QJsonObject{{"token", "tok"}, {"keychain", false}}));
        // The file now holds the token in plain JSON, so other users must not be able to read it.
        QVERIFY(!(QFile(store.path("lg_token.json")).permissions() & QFileDevice::ReadOther));

        TokenStore next(store.storage, store.secure);
        QCOMPARE(tokenOf(next), std::optional<QString>("tok"));
    }

    void clearedTokenStaysClearedUntilRestart() {
        TempStore store;
        QVERIFY(runTask(store.tokens->setDeviceToken("tok")).ok());
        // Removal from the keychain fails, yet clearing still reports success.
        store.secure.failRemoves = true;
        QVERIFY(runTask(store.tokens->clearDeviceToken()).ok());
        // Both the memory copy and the file say there is no token, although the keychain entry is
        // still there.
        QCOMPARE(tokenOf(*store.tokens), std::nullopt);
        QCOMPARE(fileObject(store), QJsonObject{});
        // The keychain kept its entry, so the next start finds it again.
        TokenStore next(store.storage, store.secure);
        QCOMPARE(tokenOf(next), std::optional<QString>("tok"));
    }

    void noTokenAnywhereIsNoneAndIsLookedForAgain() {
        TempStore store;
        QCOMPARE(tokenOf(*store.tokens), std::nullopt);
        // Counts keychain reads so the next steps can show that a miss is not cached as "none".
        const int reads = store.secure.reads;
        store.secure.values.insert("device_token", "late");
        QCOMPARE(tokenOf(*store.tokens), std::optional<QString>("late"));
        // The earlier miss was not remembered: this lookup read the keychain exactly once more.
        QCOMPARE(store.secure.reads, reads + 1);
        // Once found, the memory copy answers without asking the keychain.
        QCOMPARE(tokenOf(*store.tokens), std::optional<QString>("late"));
        QCOMPARE(store.secure.reads, reads + 1);
    }

    // A keychain that does not give the token is not proof that there is none: pairing then
    // would make a second account.
    void unreadableKeychainIsUnknownNotUnlinked_data() {
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("unknown");
        // A slow keychain is always unknown. A failing one is unknown only when the file marks the
        // token as kept in the keychain. An empty object or no file at all means the device is
        // known to be unlinked.
        QTest::newRow("slow, token in the keychain") << true << QByteArray(R"({"keychain":true})") << true;
        QTest::newRow("slow, no file") << true << QByteArray() << true;
        QTest::newRow("failing, token in the keychain") << false << QByteArray(R"({"keychain":true})") << true;
        QTest::newRow("failing, cleared") << false << QByteArray("{}") << false;
        QTest::newRow("failing, no file") << false << QByteArray() << false;
    }
    void unreadableKeychainIsUnknownNotUnlinked() {
        QFETCH(bool, slow);
        QFETCH(QByteArray, file);
        QFETCH(bool, unknown);
        TempStore store;
        store.secure.values.insert("device_token", "tok");
        if (!file.isEmpty())
            store.writeFile("lg_token.json", file);
        (slow ? store.secure.slowReads : store.secure.failReads) = true;
        // readToken reports the token together with whether its absence is certain; in every row
        // the token is nullopt because the keychain did not give it.
        const auto read = runTask(store.tokens->readToken());
        QVERIFY(read.ok());
        QCOMPARE(read.value->token, std::nullopt);
        QCOMPARE(read.value->unknown, unknown);
        QCOMPARE(store.tokens->unknown(), unknown);

        // The next reading asks again.
        store.secure.slowReads = store.secure.failReads = false;
        // Unknown does not stick: once the keychain answers, the lookup finds "tok" and unknown()
        // turns false.
        QCOMPARE(tokenOf(*store.tokens), std::optional<QString>("tok"));
        QVERIFY(!store.tokens->unknown());
    }

    void malformedFallbackFileMeansNoToken_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty token") << QByteArray(R"({"token":"","keychain":false})");
        QTest::newRow("number token") << QByteArray(R"({"token":5})");
        QTest::newRow("not json") << QByteArray("token=abc");
    }
    void malformedFallbackFileMeansNoToken() {
        QFETCH(QByteArray, content);
        TempStore store;
        store.writeFile("lg_token.json", content);
        // An empty string, a number and non-JSON text all read as no token rather than as a failed
        // task.
        QCOMPARE(tokenOf(*store.tokens), std::nullopt);
    }
};

// Nothing here shows windows, so no widget application is needed.
QTEST_GUILESS_MAIN(TokenStoreTest)
#include "test_token_store.moc"
