// The coach's recorder: where the take goes, which takes count, and a machine without a microphone.

#include "services/voice/voice.h"
#include "support/await.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

void writeBytes(const QString& path, qsizetype size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(size, 'a')), size);
}

} // namespace

class VoiceTest : public QObject {
    Q_OBJECT

    // The take lands in the temporary directory; point that at a directory of our own.
    QTemporaryDir m_temp;

  private slots:
    void initTestCase() {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    void theTakeIsOneFileInTheTemporaryDirectory() {
        QCOMPARE(takePath(), m_temp.path() + u"/coach_take.m4a"_s);
    }

    void keepTake_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("one byte short") << qsizetype(1999) << false;
        QTest::newRow("exactly the minimum") << qsizetype(2000) << true;
        QTest::newRow("empty") << qsizetype(0) << false;
    }

    void keepTake() {
        QFETCH(qsizetype, size);
        QFETCH(bool, kept);
        const QString path = m_temp.filePath(u"take.m4a"_s);
        writeBytes(path, size);
        const auto take = lg::keepTake(path);
        QCOMPARE(take, kept ? std::optional<QString>(path) : std::nullopt);
        QCOMPARE(QFile::exists(path), kept); // a short take is deleted
        QFile::remove(path);
    }

    void missingTakeIsNone() { QCOMPARE(lg::keepTake(m_temp.filePath(u"never.m4a"_s)), std::nullopt); }

    void withoutAMicrophoneNothingIsRecorded() {
        if (!QMediaDevices::defaultAudioInput().isNull()) QSKIP("this machine has a microphone");
        QElapsedTimer clock;
        clock.start();
        const auto started = runTask(startRecording(), 5000);
        QVERIFY(started.ok());
        QCOMPARE(*started.value, false);
        QVERIFY2(clock.elapsed() < 2000, "refusing must not wait for a device");
    }

    void stoppingWithoutARecordingGivesNone() {
        // A take left over from an earlier run is not mistaken for a new one.
        writeBytes(takePath(), 5000);
        const auto stopped = runTask(stopRecording(), 5000);
        QVERIFY(stopped.ok());
        QCOMPARE(*stopped.value, std::nullopt);
    }
};

QTEST_MAIN(VoiceTest)
#include "test_voice.moc"
