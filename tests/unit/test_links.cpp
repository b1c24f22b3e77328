// The inbox, incoming links, the single running instance and the desktop entry that routes links to it.

#include "data/inbox.h"
#include "services/links/links.h"
#include "services/links/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace lg;

namespace {

// What a later start of the program does: try to become primary, else hand over the message. Runs
// on a worker thread because handing over blocks until the primary, on this thread, confirms.
QFuture<bool> secondStart(const QString& serverName, const QString& message) {
    return QtConcurrent::run([serverName, message] {
        SingleInstance second(serverName);
        if (second.becomePrimary()) return false;
        return second.sendToPrimary(message);
    });
}

QByteArray frameHeader(quint32 length) {
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(length, header.data());
    return header;
}

// One of the inbox's three requests, driven through the same checks.
template <typename T, typename Signal, typename Setter, typename Taker>
void checkRequest(Inbox& box, Signal changed, Setter set, Taker take, const T& value, const T& other) {
    QSignalSpy spy(&box, changed);
    (box.*set)(value);
    (box.*set)(value);
    QCOMPARE(spy.count(), 1); // the same value again is silent
    (box.*set)(other);
    QCOMPARE(spy.count(), 2);
    QCOMPARE((box.*take)(), std::optional<T>(other));
    QCOMPARE(spy.count(), 3); // going back to none is a change too
    QCOMPARE((box.*take)(), std::nullopt);
    QCOMPARE(spy.count(), 3);
}

} // namespace

class LinksTest : public QObject {
    Q_OBJECT

  private slots:
    // --- the inbox ---

    void requestsNotifyOnChangeAndTakeClearsThem() {
        Inbox box;
        QVERIFY(!box.sharedText() && !box.tabRequest() && !box.dictTagRequest());
        checkRequest<QString>(box, &Inbox::sharedTextChanged, &Inbox::setSharedText, &Inbox::takeSharedText,
                              QStringLiteral("olá"), QStringLiteral("bom dia"));
        QVERIFY(!box.sharedText());
        checkRequest<int>(box, &Inbox::tabRequestChanged, &Inbox::setTabRequest, &Inbox::takeTabRequest, 3,
                          0);
        QVERIFY(!box.tabRequest());
        checkRequest<QString>(box, &Inbox::dictTagRequestChanged, &Inbox::setDictTagRequest,
                              &Inbox::takeDictTagRequest, QStringLiteral("frase"), QStringLiteral("frases"));
        QVERIFY(!box.dictTagRequest());
    }

    void listenersSeeTheNewValue() {
        Inbox box;
        std::optional<int> seen = -1;
        connect(&box, &Inbox::tabRequestChanged, this, [&](std::optional<int> index) { seen = index; });
        box.setTabRequest(3);
        QCOMPARE(seen, std::optional<int>(3));
        QCOMPARE(box.takeTabRequest(), std::optional<int>(3));
        QCOMPARE(seen, std::nullopt);
    }

    // --- incoming links ---

    void handleLinkDeliversTrimmedTextOnly_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected"); // empty: the link changes nothing

        QTest::newRow("bare scheme") << "lingrove:?text=casa"
                                     << "casa";
        QTest::newRow("translate host") << "lingrove://translate?text=casa"
                                        << "casa";
        QTest::newRow("any address") << "https://example.org/share/x?text=casa"
                                     << "casa";
        QTest::newRow("blanks trimmed") << "lingrove:?text=%20%20bom%20dia%20"
                                        << "bom dia";
        QTest::newRow("plus is a space") << "lingrove:?text=+bom+dia+"
                                         << "bom dia";
        QTest::newRow("encoded plus stays") << "lingrove:?text=1%2B1"
                                            << "1+1";
        QTest::newRow("encoded ampersand") << "lingrove:?text=p%C3%A3o%26queijo"
                                           << "pão&queijo";
        QTest::newRow("utf-8") << "lingrove:?text=cora%C3%A7%C3%A3o"
                               << "coração";
        QTest::newRow("raw non-ascii") << "lingrove:?text=coração"
                                       << "coração";
        QTest::newRow("raw spaces") << "lingrove:?text= bom dia "
                                    << "bom dia";
        QTest::newRow("tabs and newlines") << "lingrove:?text=%09ol%C3%A1%0A%0D"
                                           << "olá";
        QTest::newRow("inner newline kept") << "lingrove:?text=um%0Adois"
                                            << "um\ndois";
        QTest::newRow("other parameters ignored") << "lingrove://dict/x?page=5&lang=en&text=casa&tab=3"
                                                  << "casa";
        QTest::newRow("first text wins") << "lingrove:?text=um&text=dois"
                                         << "um";
        QTest::newRow("fragment ignored") << "lingrove:?text=casa#text=mesa"
                                          << "casa";
        QTest::newRow("encoded key") << "lingrove:?te%78t=casa"
                                     << "casa";

        QTest::newRow("no query") << "lingrove:"
                                  << "";
        QTest::newRow("no text parameter") << "lingrove://translate?q=casa&page=2"
                                           << "";
        QTest::newRow("empty text") << "lingrove:?text="
                                    << "";
        QTest::newRow("key without value") << "lingrove:?text"
                                           << "";
        QTest::newRow("only blanks") << "lingrove:?text=%20%09+%0A"
                                     << "";
        QTest::newRow("only pluses") << "lingrove:?text=+++"
                                     << "";
        QTest::newRow("similar key") << "lingrove:?texts=casa&Text=mesa&mytext=pao"
                                     << "";
        QTest::newRow("text in the path only") << "lingrove://translate/text=casa"
                                               << "";
        QTest::newRow("empty link") << ""
                                    << "";
        QTest::newRow("not a link") << "just some words"
                                    << "";
    }
    void handleLinkDeliversTrimmedTextOnly() {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        Inbox box;
        QSignalSpy textSpy(&box, &Inbox::sharedTextChanged);
        QSignalSpy tabSpy(&box, &Inbox::tabRequestChanged);

        const bool handled = handleLink(link, box);

        QCOMPARE(handled, !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(box.sharedText(), std::nullopt);
            QCOMPARE(box.tabRequest(), std::nullopt);
            QCOMPARE(textSpy.count() + tabSpy.count(), 0);
        } else {
            QCOMPARE(box.sharedText(), std::optional<QString>(expected));
            QCOMPARE(box.tabRequest(), std::optional<int>(kSharedTextPage));
            QCOMPARE(textSpy.count(), 1);
            QCOMPARE(tabSpy.count(), 1);
        }
    }

    void linkTextTellsAbsentFromEmpty() {
        QCOMPARE(linkText("lingrove:"), std::nullopt);
        QCOMPARE(linkText("lingrove:?q=1"), std::nullopt);
        QCOMPARE(linkText("lingrove:?text="), std::optional<QString>(QString()));
        QCOMPARE(linkText("lingrove:?text=+a+"), std::optional<QString>(" a "));
    }

    void linkReplacesAPendingPageRequestAndLeavesTheTag() {
        Inbox box;
        box.setTabRequest(5);
        box.setDictTagRequest(QStringLiteral("frase"));
        QVERIFY(handleLink("lingrove:?text=casa", box));
        QCOMPARE(box.tabRequest(), std::optional<int>(kSharedTextPage));
        QCOMPARE(box.dictTagRequest(), std::optional<QString>("frase"));
    }

    void blankLinkKeepsEarlierSharedText() {
        Inbox box;
        QVERIFY(handleLink("lingrove:?text=casa", box));
        QCOMPARE(box.takeTabRequest(), std::optional<int>(kSharedTextPage));
        QVERIFY(!handleLink("lingrove:?text=%20", box));
        QCOMPARE(box.sharedText(), std::optional<QString>("casa"));
        QCOMPARE(box.tabRequest(), std::nullopt);
    }

    // --- the single instance ---

    void secondStartHandsItsMessageToTheFirst_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shared"); // what the inbox receives; empty: nothing

        QTest::newRow("link") << "lingrove:?text=+bom+dia+"
                              << "bom dia";
        QTest::newRow("window only") << ""
                                     << "";
        QTest::newRow("blank link") << "lingrove:?text=%20"
                                    << "";
        QTest::newRow("utf-8 across") << "lingrove:?text=cora%C3%A7%C3%A3o&x=ç"
                                      << "coração";
        QTest::newRow("exactly the cap")
            << "lingrove:?text=" + QString(SingleInstance::kMaxMessageBytes - 15, u'a')
            << QString(SingleInstance::kMaxMessageBytes - 15, u'a');
    }
    void secondStartHandsItsMessageToTheFirst() {
        QFETCH(QString, message);
        QFETCH(QString, shared);
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        QVERIFY(first.isPrimary());
        Inbox box;
        connect(&first, &SingleInstance::messageReceived, &box,
                [&box](const QString& m) { handleLink(m, box); });
        QSignalSpy received(&first, &SingleInstance::messageReceived);

        QFuture<bool> handed = secondStart(name, message);

        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.at(0).at(0).toString(), message);
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(handed.result());
        QCOMPARE(box.sharedText().value_or(QString()), shared);
        QCOMPARE(box.tabRequest().has_value(), !shared.isEmpty());
    }

    void severalStartsInARowAllArrive() {
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QList<QFuture<bool>> starts;
        for (int i = 0; i < 4; ++i)
            starts << secondStart(name, QString::number(i));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 4, 10000);
        QStringList messages;
        for (const auto& args : received)
            messages << args.at(0).toString();
        messages.sort();
        QCOMPARE(messages, QStringList({"0", "1", "2", "3"}));
        for (auto& start : starts) {
            QTRY_VERIFY(start.isFinished());
            QVERIFY(start.result());
        }
    }

    void primaryHandsOverOnlyWhenItCloses() {
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        auto first = std::make_unique<SingleInstance>(name);
        SingleInstance second(name);
        QVERIFY(first->becomePrimary());
        QVERIFY(first->becomePrimary()); // asking again changes nothing
        QVERIFY(!second.becomePrimary());
        QVERIFY(!second.isPrimary());
        first.reset();
        QVERIFY(second.becomePrimary());
    }

    void nobodyListeningMeansTheSendFails() {
        QTemporaryDir dir;
        SingleInstance lonely(dir.filePath("instance"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!lonely.sendToPrimary("lingrove:?text=casa"));
        QVERIFY(clock.elapsed() < 2000);
    }

    void staleSocketFromACrashIsRecovered() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        // A bound socket closed without unlinking is what a killed primary leaves behind.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(name));

        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QFuture<bool> handed = secondStart(name, "lingrove:?text=casa");
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(handed.result());
#else
        QSKIP("stale socket files exist only on Unix");
#endif
    }

    void socketIsForItsOwnerOnly() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(name).permissions() & others, QFileDevice::Permissions());
#else
        QSKIP("socket files exist only on Unix");
#endif
    }

    void defaultNameIsPerUser() {
        const QString mine = SingleInstance::defaultServerName();
        QVERIFY(mine.contains("lingrove-"));
        QCOMPARE(SingleInstance::defaultServerName(), mine);
        const QByteArray user = qgetenv("USER");
        qputenv("USER", user + "-somebody-else");
        const QString theirs = SingleInstance::defaultServerName();
        qputenv("USER", user);
        QVERIFY(theirs != mine);
    }

    void senderRefusesWhatTheCapWouldDrop_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("one byte over") << QString(SingleInstance::kMaxMessageBytes + 1, u'a');
        // Under the cap in characters, over it in UTF-8 bytes.
        QTest::newRow("two-byte characters") << QString(SingleInstance::kMaxMessageBytes / 2 + 1, u'ç');
    }
    void senderRefusesWhatTheCapWouldDrop() {
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        QFuture<bool> handed = secondStart(name, message);
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(!handed.result());
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);
    }

    void badFramesAreDroppedAndThePrimaryKeepsServing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hangUp"); // the client closes after writing
        QTest::newRow("oversized announced")
            << frameHeader(quint32(SingleInstance::kMaxMessageBytes + 1)) + QByteArray(1024, 'a') << false;
        QTest::newRow("huge announced") << frameHeader(0xFFFFFFFFu) + QByteArray("abc") << false;
        QTest::newRow("cut short") << frameHeader(10) + QByteArray("abc") << true;
        QTest::newRow("header cut short") << QByteArray(2, '\0') << true;
    }
    void badFramesAreDroppedAndThePrimaryKeepsServing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hangUp);
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        QSignalSpy received(&first, &SingleInstance::messageReceived);

        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(2000));
        client.write(bytes);
        QVERIFY(client.waitForBytesWritten(2000));
        if (hangUp)
            client.disconnectFromServer();
        else // the primary hangs up on a frame it will not read
            QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 2000);
        QTest::qWait(50);
        QCOMPARE(received.count(), 0);

        QFuture<bool> handed = secondStart(name, "lingrove:?text=casa");
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.at(0).at(0).toString(), "lingrove:?text=casa");
        QTRY_VERIFY(handed.isFinished());
        QVERIFY(handed.result());
    }

    void frameArrivingInPiecesIsAssembled() {
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        QVERIFY(first.becomePrimary());
        QSignalSpy received(&first, &SingleInstance::messageReceived);
        const QByteArray payload = QStringLiteral("lingrove:?text=pão").toUtf8();
        const QByteArray frame = frameHeader(quint32(payload.size())) + payload;

        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(2000));
        for (const QByteArray& piece : {frame.left(2), frame.mid(2, 5), frame.mid(7)}) {
            client.write(piece);
            QVERIFY(client.waitForBytesWritten(2000));
            QTest::qWait(30); // let the primary see each piece on its own
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("lingrove:?text=pão"));
        QTRY_COMPARE(client.bytesAvailable(), qint64(1)); // the receipt
    }

    void silentConnectionIsDropped() {
        QTemporaryDir dir;
        const QString name = dir.filePath("instance");
        SingleInstance first(name);
        first.setIdleTimeout(100);
        QVERIFY(first.becomePrimary());
        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(2000));
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
    }

    // --- the desktop entry ---

    void desktopEntryInstallsAndRegistersTheScheme() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString script = QStringLiteral(LINGROVE_SOURCE_DIR "/scripts/install-desktop-entry");
        // A stand-in xdg-mime that records how it was called.
        QVERIFY(QDir(dir.path()).mkpath("bin"));
        const QString fake = dir.filePath("bin/xdg-mime");
        QFile tool(fake);
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\necho \"$@\" >> \"" + QFile::encodeName(dir.filePath("calls")) + "\"\n");
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
        QVERIFY(QDir(dir.path()).mkpath("my build"));
        const QString binary = dir.filePath("my build/lingrove");

        auto run = [&](const QString& dataHome) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_DATA_HOME", dataHome);
            env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
            process.setProcessEnvironment(env);
            process.start("bash", {script, binary});
            return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
                       ? process.exitCode()
                       : -1;
        };

        const QString entryPath = dir.filePath("share/applications/lingrove.desktop");
        QCOMPARE(run(dir.filePath("share")), 0);
        QFile entry(entryPath);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray first = entry.readAll();
        entry.close();
        QVERIFY(first.startsWith("[Desktop Entry]\n"));
        QVERIFY(first.contains("\nMimeType=x-scheme-handler/lingrove;\n"));
        QVERIFY2(first.contains("\nExec=\"" + QFile::encodeName(binary) + "\" %u\n"), first.constData());
        QCOMPARE(run(dir.filePath("share")), 0); // again: the same file, registered again
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(entry.readAll(), first);
        entry.close();
        QFile calls(dir.filePath("calls"));
        QVERIFY(calls.open(QIODevice::ReadOnly));
        QCOMPARE(calls.readAll(),
                 QByteArray("default lingrove.desktop x-scheme-handler/lingrove\n").repeated(2));

        // Where nothing can be written the run still goes on.
        QFile blocker(dir.filePath("not-a-dir"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(run(dir.filePath("not-a-dir")), 0);
#else
        QSKIP("desktop entries are a Unix desktop's");
#endif
    }
};

QTEST_GUILESS_MAIN(LinksTest)
#include "test_links.moc"
