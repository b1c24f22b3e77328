// The sound service: the file cache, speech requests, long texts and prefetching, against a real
// HTTP peer on loopback and a fake player.

#include "services/audio/audio.h"
#include "services/audio/qt_audio_output.h"
#include "support/await.h"
#include "support/fake_devices.h"
#include "support/scripted_server.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty body instead of aborting the check.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the current test if the file cannot be created; the parent directory must already exist.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A mono 16-bit PCM WAV of silence.
QByteArray silentWav(int ms) {
    // At 8000 samples a second and 2 bytes a sample, 100 ms gives 8000*2*100/1000 = 1600 data
    // bytes behind a 44-byte header, 1644 bytes in all.
    const quint32 rate = 8000;
    const quint32 data = rate * 2 * ms / 1000;
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.writeRawData("RIFF", 4);
    // The RIFF size counts everything after its own field: the 36 header bytes that follow plus
    // the samples.
    stream << quint32(36 + data);
    stream.writeRawData("WAVEfmt ", 8);
    // A 16-byte fmt chunk: PCM format 1, one channel, the sample rate, bytes per second, 2-byte
    // frames and 16 bits per sample.
    stream << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    stream.writeRawData("data", 4);
    stream << data;
    // The samples are zero bytes, which is silence for signed 16-bit PCM.
    return out + QByteArray(int(data), '\0');
}

// Members are built in declaration order, so the temporary directory exists before the constructor
// picks the cache path. They are destroyed in reverse, so the Audio goes before the server and the
// directory.
struct Fixture {
    // With no argument the cache lies in a subdirectory of the fixture's own temporary directory,
    // and it is not created here.
    explicit Fixture(std::optional<QString> cacheDir = std::nullopt) {
        server = std::make_unique<ScriptedServer>();
        server->listen();
        base = server->baseUrl();
        cache = cacheDir.value_or(tmp.path() + u"/cache"_s);
        AudioConfig config;
        config.baseUrl = base;
        config.cacheDir = cache;
        // The 300 ms limits keep the time-out cases short, and a reply marked never has to outlast
        // them.
        config.ttsLimit = 300ms;
        config.playLimit = 300ms;
        config.prefetchLimit = 300ms;
        // Audio calls this factory to make its player. The fixture keeps a raw pointer, and the
        // object is parented to whatever Audio passes in.
        audio = std::make_unique<Audio>(config, [this](QObject* parent) {
            out = new FakeAudioOutput(parent);
            return out;
        });
    }
    // Speech echoes the request so each text gets its own bytes; anything else is a recording.
    void answerSpeech() {
        server->setHandler([](const RecordedRequest& r) {
            ScriptedReply reply;
            // For example, a speech request whose body is some JSON comes back as "MP3" followed
            // by that JSON. A request for /lingrove/audio/x.mp3 comes back as "ID3
            // /lingrove/audio/x.mp3".
            reply.body = r.path == "/api/tts" ? "MP3" + r.body : "ID3 " + r.path;
            return reply;
        });
    }
    // The player is made on first use, so there is none before the first sound.
    qsizetype plays() const { return out ? out->played.size() : 0; }
    // The source and rate of the latest sound.
    QPair<QString, double> lastPlay() const { return {out->played.last(), out->rates.last()}; }
    // Recordings live under /lingrove/audio/ on the test server, the same prefix the prefetch test
    // expects in requested paths.
    QString recording(const QString& tail) const { return base + u"/lingrove/audio/"_s + tail; }
    QString cached(const QString& name) const { return cache + u'/' + name; }
    // Gives the server's request paths in arrival order, decoded as UTF-8.
    QStringList requestedPaths() const {
        QStringList out;
        for (const RecordedRequest& r : server->requests())
            out.append(QString::fromUtf8(r.path));
        return out;
    }

    QTemporaryDir tmp;
    QString cache;
    std::unique_ptr<ScriptedServer> server;
    QString base;
    FakeAudioOutput* out = nullptr;
    std::unique_ptr<Audio> audio;
};

// Builds the cache file name the way Audio itself does, so the tests follow its hashing instead of
// hard-coding names.
QString ttsFile(const QString& text, const QString& course) {
    return Audio::cacheFileName(Audio::speechName(text, course));
}

} // namespace

class AudioTest : public QObject {
    Q_OBJECT

  private slots:
    void speechIsFetchedOncePerTextAndCourse() {
        Fixture f;
        f.answerSpeech();
        const QString text = u"Bom dia, tudo bem?"_s;

        // Nothing is cached yet, so this call must post to the speech service, write the reply to
        // the cache and play that file at normal rate.
        QCOMPARE(runTask(f.audio->speak(text, u"pt"_s)).value, true);
        QCOMPARE(f.server->requestCount(), 1);
        const RecordedRequest request = f.server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/tts"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        // Speech requests go without a device token header.
        QVERIFY(request.header("x-device-token").isEmpty());
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(sent.value("text").toString(), text);
        QCOMPARE(sent.value("course").toString(), u"pt"_s);

        const QString ptFile = f.cached(ttsFile(text, u"pt"_s));
        QVERIFY(QFileInfo(ptFile).fileName().startsWith(u"audio_tts_pt_"_s));
        // The cached file holds the reply body exactly: "MP3" plus the JSON that was sent.
        QCOMPARE(readFile(ptFile), "MP3" + request.body);
        QCOMPARE(f.lastPlay(), qMakePair(ptFile, 1.0));

        // Another course is another voice: its own request and file.
        QCOMPARE(runTask(f.audio->speak(text, u"en"_s)).value, true);
        QCOMPARE(f.server->requestCount(), 2);
        const QString enFile = f.cached(ttsFile(text, u"en"_s));
        QVERIFY(enFile != ptFile);
        QVERIFY(QFileInfo(enFile).size() > 0);

        // Heard once, it plays again without the service, slowly when asked.
        f.server.reset();
        // With the server destroyed any request would fail, so success can only come from the
        // cached pt file. The third argument asks for slow playback.
        QCOMPARE(runTask(f.audio->speak(text, u"pt"_s, true)).value, true);
        QCOMPARE(f.lastPlay(), qMakePair(ptFile, Audio::kSlowRate));
        // There are three plays: pt, en, then pt again from the cache.
        QCOMPARE(f.out->played.size(), 3);
        QCOMPARE(f.out->stops, 3); // every new sound cuts off the one before
    }

    void textHashIsStable() {
        // The file names must survive a restart: fixed values, not just equal within one run.
        QCOMPARE(Audio::textHash(QString()), qint64(0x4bf29ce484222325LL));
        // Equal input gives an equal hash, and a change of one letter (á against a) gives a
        // different one. The result is non-negative.
        QCOMPARE(Audio::textHash(u"olá"_s), Audio::textHash(u"olá"_s));
        QVERIFY(Audio::textHash(u"olá"_s) != Audio::textHash(u"ola"_s));
        QVERIFY(Audio::textHash(u"olá"_s) >= 0);
    }

    // Each row is one way speech can fail. never keeps the reply from arriving within the 300 ms
    // limit, and noServer destroys the server so nothing answers. cacheIsAFile points the cache at
    // an ordinary file, so no directory can be made there.
    void failedSpeechPlaysNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("never");
        QTest::addColumn<bool>("noServer");
        QTest::addColumn<bool>("cacheIsAFile");
        QTest::newRow("server error") << 500 << QByteArray("MP3") << false << false << false;
        QTest::newRow("empty body") << 200 << QByteArray() << false << false << false;
        QTest::newRow("time-out") << 200 << QByteArray("MP3") << true << false << false;
        QTest::newRow("no connection") << 200 << QByteArray("MP3") << false << true << false;
        QTest::newRow("no cache file possible") << 200 << QByteArray("MP3") << false << false << true;
    }
    void failedSpeechPlaysNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, never);
        QFETCH(bool, noServer);
        QFETCH(bool, cacheIsAFile);
        QTemporaryDir blocker;
        // This ordinary file's path is later given as the cache directory, so no path under it can
        // ever be created.
        const QString fileAsDir = blocker.path() + u"/file"_s;
        writeFile(fileAsDir, "x");
        Fixture f(cacheIsAFile ? std::optional<QString>(fileAsDir) : std::nullopt);
        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        reply.never = never;
        // The fallback answers every request, the speech request included.
        f.server->setFallback(reply);
        if (noServer)
            f.server.reset();

        QCOMPARE(runTask(f.audio->speak(u"Olá"_s, u"pt"_s)).value, false);
        // The player may never have been made, so a missing player counts as nothing played.
        QVERIFY(!f.out || f.out->played.isEmpty());
        // A failure leaves no file under the speech name.
        QVERIFY(!QFileInfo(f.cached(ttsFile(u"Olá"_s, u"pt"_s))).exists());
    }

    // The cache name is "audio_" plus the text after the last slash. Characters such as á, %, ?
    // and = each become one underscore, the escape is not decoded and the query is kept. Example:
    // "olá%20x.mp3?v=2" gives "ol", "_" for á, "_" for %, "20x.mp3", "_" for ?, "v", "_" for =,
    // and "2".
    void recordingsAreCachedUnderTheirLastSegment_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << u"bom_dia-1.mp3"_s << u"audio_bom_dia-1.mp3"_s;
        QTest::newRow("query and escapes") << u"olá%20x.mp3?v=2"_s << u"audio_ol__20x.mp3_v_2"_s;
    }
    void recordingsAreCachedUnderTheirLastSegment() {
        QFETCH(QString, tail);
        QFETCH(QString, fileName);
        Fixture f;
        f.server->setFallback(ScriptedReply{.body = "ID3 recording"});

        QCOMPARE(runTask(f.audio->playAudio(f.recording(tail))).value, true);
        const QString file = f.cached(fileName);
        QCOMPARE(readFile(file), QByteArray("ID3 recording"));
        QCOMPARE(f.lastPlay(), qMakePair(file, 1.0));

        // With the server gone, the slow replay has to come from the cached file.
        f.server.reset();
        QCOMPARE(runTask(f.audio->playAudio(f.recording(tail), true)).value, true);
        QCOMPARE(f.lastPlay(), qMakePair(file, Audio::kSlowRate));
    }

    // A zero-byte file under the right name is treated as missing, so it is fetched again and
    // overwritten.
    void emptyCacheFileIsFetchedAgain() {
        Fixture f;
        f.server->setFallback(ScriptedReply{.body = "ID3 fresh"});
        QVERIFY(QDir().mkpath(f.cache));
        writeFile(f.cached(u"audio_casa.mp3"_s), QByteArray());

        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"casa.mp3"_s))).value, true);
        QCOMPARE(f.server->requestCount(), 1);
        QCOMPARE(readFile(f.cached(u"audio_casa.mp3"_s)), QByteArray("ID3 fresh"));
    }

    // For recordings, not found, an empty body and a refused connection all count as failure, just
    // as they do for speech.
    void failedRecordingPlaysNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("noServer");
        QTest::newRow("not found") << 404 << QByteArray("gone") << false;
        QTest::newRow("empty body") << 200 << QByteArray() << false;
        QTest::newRow("no connection") << 200 << QByteArray("ID3") << true;
    }
    void failedRecordingPlaysNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, noServer);
        Fixture f;
        f.server->setFallback(ScriptedReply{.status = status, .body = body});
        const QString url = f.recording(u"casa.mp3"_s);
        if (noServer)
            f.server.reset();

        QCOMPARE(runTask(f.audio->playAudio(url)).value, false);
        QVERIFY(!f.out || f.out->played.isEmpty());
        QVERIFY(!QFileInfo(f.cached(u"audio_casa.mp3"_s)).exists());
    }

    // A failure is told once per run of failures, whether the sound was not fetched or the player
    // could not play it; only a sound played through makes the next failure news again.
    void failuresAreToldOncePerRun() {
        Fixture f;
        // gone.mp3 gets a 404, and any other path gets a playable body.
        f.server->setHandler([](const RecordedRequest& r) {
            if (r.path.endsWith("gone.mp3")) return ScriptedReply{.status = 404, .body = "gone"};
            return ScriptedReply{.body = "ID3 " + r.path};
        });
        QSignalSpy told(f.audio.get(), &Audio::playbackFailed);
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"gone.mp3"_s))).value, false);
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"gone.mp3"_s))).value, false);
        // Two fetch failures in a row make one run, so there is one signal.
        QCOMPARE(told.size(), 1);

        // Started, but the device fails it: still the same run.
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"casa.mp3"_s))).value, true);
        // fail() and finish() on the fake stand for the device reporting an error or the end of
        // the sound.
        f.out->fail();
        QCOMPARE(told.size(), 1);

        // One that plays through ends the run.
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"casa.mp3"_s))).value, true);
        f.out->finish();
        QCOMPARE(told.size(), 1);
        // The finish above ended the run, so this device failure signals again (2). The fetch
        // failure that follows belongs to that same run and stays silent.
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"casa.mp3"_s))).value, true);
        f.out->fail();
        QCOMPARE(told.size(), 2);
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"gone.mp3"_s))).value, false);
        QCOMPARE(told.size(), 2);
    }

    void withoutCacheTheAddressItselfPlays() {
        QTemporaryDir blocker;
        const QString fileAsDir = blocker.path() + u"/file"_s;
        writeFile(fileAsDir, "x");
        // The cache path is an ordinary file, so nothing can be cached, and the player is given
        // the remote URL itself instead of a local file.
        Fixture f(fileAsDir);
        f.server->setFallback(ScriptedReply{.body = "ID3"});
        const QString url = f.recording(u"casa.mp3"_s);

        QCOMPARE(runTask(f.audio->playAudio(url)).value, true);
        QCOMPARE(f.lastPlay(), qMakePair(url, 1.0));
    }

    // Pieces hold at most 280 characters. Whitespace runs collapse to one space, and the ends are
    // trimmed.
    void splitLong_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        const QString a700(700, u'a');
        // There is no space to cut at, so the 700 characters are cut hard at 280 and 560, giving
        // pieces of 280, 280 and 140.
        QTest::newRow("one sentence without spaces") << a700 << QStringList{a700.left(280), a700.mid(280, 280), a700.mid(560)};
        QTest::newRow("two short sentences") << u"Olá.   Tudo bem?"_s << QStringList{u"Olá. Tudo bem?"_s};
        QTest::newRow("line breaks and ellipsis") << u"  Espera…\tSim\n\n\nNão!  "_s << QStringList{u"Espera… Sim Não!"_s};
        // A full stop with no whitespace after it ends no sentence.
        QTest::newRow("no break inside a sentence") << u"Dr.Silva diz a.b sim"_s << QStringList{u"Dr.Silva diz a.b sim"_s};
        QTest::newRow("nothing to say") << u" \n \n"_s << QStringList{};

        // 70 words of 4 letters: the last space at or before 280 is at 279.
        QStringList words;
        for (int i = 0; i < 70; ++i)
            words.append(u"abcd"_s);
        // Joined, the words give 70*5-1 = 349 characters. Word i starts at 5i, so the space after
        // word 55 is at 279, and the first piece is words 0 to 55 (56 words) without that space.
        const QString longSentence = words.join(u' ');
        QTest::newRow("long sentence cut at the last space")
            << longSentence + u" Fim."_s
            << QStringList{words.mid(0, 56).join(u' '), words.mid(56).join(u' ') + u" Fim."_s};

        // s200 plus a space plus s80 is 281, which is over 280. So s200 is closed alone, and the
        // two s80 share a piece of 161.
        const QString s200 = QString(199, u'b') + u'.';
        const QString s80 = QString(79, u'c') + u'.';
        QTest::newRow("a piece that would overflow is closed")
            << s200 + u' ' + s80 + u' ' + s80 << QStringList{s200, s80 + u' ' + s80};
        // "Sim." is closed before the 300-character sentence, which is then cut hard into 280 and
        // 20.
        QTest::newRow("a long sentence closes the piece before it")
            << u"Sim. "_s + a700.left(300) << QStringList{u"Sim."_s, a700.left(280), a700.left(20)};
    }
    void splitLong() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(Audio::splitLong(text), pieces);
    }

    void speakLongWaitsForEachPieceAndStopsOnFailure() {
        Fixture f;
        // Each sentence is 200 characters, so no two fit in one 280 piece, and each needs its own
        // request.
        const QString s1 = QString(199, u'a') + u'.';
        const QString s2 = QString(199, u'b') + u'.';
        const QString s3 = QString(199, u'c') + u'.';
        int seen = 0;
        f.server->setHandler([&seen](const RecordedRequest& r) {
            ScriptedReply reply;
            // The third speech request fails with 500.
            reply.status = ++seen == 3 ? 500 : 200;
            reply.body = "MP3" + r.body;
            return reply;
        });

        // The task is kept instead of awaited, so the test can end each piece by hand while the
        // reading runs.
        QCoro::Task<> reading = f.audio->speakLong(s1 + u' ' + s2 + u' ' + s3);
        QTRY_COMPARE(f.plays(), 1);
        // This pause is long enough for an early second fetch to have reached the server.
        QTest::qWait(100);
        QCOMPARE(f.server->requestCount(), 1); // the second piece waits for the first to end
        f.out->finish();
        QTRY_COMPARE(f.plays(), 2);
        f.out->finish();
        // After the second piece ends, the third fetch gets a 500. The reading then stops without
        // an error, having played two pieces.
        const auto done = runTask(std::move(reading), 5000);
        QVERIFY(done.ok());
        QCOMPARE(f.out->played.size(), 2);

        QStringList spoken;
        for (const RecordedRequest& r : f.server->requests()) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // speakLong is given no course here, and it sends pt for every piece.
            QCOMPARE(body.value("course").toString(), u"pt"_s);
            spoken.append(body.value("text").toString());
        }
        // All three texts were requested in order, the failed third one included.
        QCOMPARE(spoken, (QStringList{s1, s2, s3}));
        QCOMPARE(f.out->played.at(1), f.cached(ttsFile(s2, u"pt"_s)));
    }

    void speakLongMovesOnWhenAnotherSoundEnds() {
        Fixture f;
        f.answerSpeech();
        const QString s1 = QString(199, u'a') + u'.';
        const QString s2 = QString(199, u'b') + u'.';

        QCoro::Task<> reading = f.audio->speakLong(s1 + u' ' + s2);
        QTRY_COMPARE(f.plays(), 1);
        // A word tapped meanwhile cuts the piece off; its end lets the reading go on.
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"casa.mp3"_s))).value, true);
        // The recording is the second play, and it cuts off the first piece.
        QCOMPARE(f.out->played.size(), 2);
        // The end of the recording counts as the end the reading waits for. So the second piece is
        // fetched and played as the third sound.
        f.out->finish();
        QTRY_COMPARE(f.plays(), 3);
        // Ending the last piece completes the reading.
        f.out->finish();
        QVERIFY(runTask(std::move(reading), 5000).ok());
    }

    // A 404 is skipped and the next URL is tried. A time-out, a refused connection or a failed
    // write ends prefetching. Files already cached with content are neither requested nor counted,
    // while empty ones are fetched again.
    void prefetchFillsTheCacheAndStopsAtTheFirstError_data() {
        QTest::addColumn<QStringList>("tails");       // "dead/" prefix: on an address where nothing listens
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("requested");
        // have.mp3 is cached, so it is not requested. a.mp3 counts, gone.mp3 gets a 404 and is
        // skipped, empty.mp3 is fetched again and counts, and b.mp3 counts: 3 in all.
        QTest::newRow("counts, skips present and non-200")
            << QStringList{u"have.mp3"_s, u"a.mp3"_s, u"gone.mp3"_s, u"empty.mp3"_s, u"b.mp3"_s} << 3
            << QStringList{u"a.mp3"_s, u"gone.mp3"_s, u"empty.mp3"_s, u"b.mp3"_s};
        // a.mp3 counts, then slow.mp3 never answers within 300 ms, so b.mp3 is never asked for: 1.
        QTest::newRow("time-out ends it") << QStringList{u"a.mp3"_s, u"slow.mp3"_s, u"b.mp3"_s} << 1
                                          << QStringList{u"a.mp3"_s, u"slow.mp3"_s};
        // The dead address is not this server, so only a.mp3 shows among its requests.
        QTest::newRow("no connection ends it") << QStringList{u"a.mp3"_s, u"dead/x.mp3"_s, u"b.mp3"_s} << 1
                                               << QStringList{u"a.mp3"_s};
        QTest::newRow("no connection at once") << QStringList{u"dead/x.mp3"_s, u"b.mp3"_s} << 0 << QStringList{};
        // The cache path for blocked.mp3 is a directory, so the write fails after the request, and
        // b.mp3 is never requested.
        QTest::newRow("failed write ends it") << QStringList{u"blocked.mp3"_s, u"b.mp3"_s} << 0
                                              << QStringList{u"blocked.mp3"_s};
    }
    void prefetchFillsTheCacheAndStopsAtTheFirstError() {
        QFETCH(QStringList, tails);
        QFETCH(int, expected);
        QFETCH(QStringList, requested);
        Fixture f;
        QVERIFY(QDir().mkpath(f.cache));
        writeFile(f.cached(u"audio_have.mp3"_s), "ID3 old");
        writeFile(f.cached(u"audio_empty.mp3"_s), QByteArray());
        QVERIFY(QDir().mkpath(f.cached(u"audio_blocked.mp3"_s))); // a directory where the file should go
        f.server->setHandler([](const RecordedRequest& r) {
            ScriptedReply reply;
            reply.body = "ID3 " + r.path;
            if (r.path.endsWith("gone.mp3"))
                reply.status = 404;
            reply.never = r.path.endsWith("slow.mp3");
            return reply;
        });
        const QString dead = deadAddress();
        QStringList urls;
        for (const QString& tail : tails)
            urls.append(tail.startsWith(u"dead/"_s) ? dead + u'/' + tail.mid(5) : f.recording(tail));

        QCOMPARE(runTask(f.audio->prefetchAudio(urls)).value, expected);
        QStringList expectedPaths;
        for (const QString& tail : requested)
            expectedPaths.append(u"/lingrove/audio/"_s + tail);
        QCOMPARE(f.requestedPaths(), expectedPaths);
        // A cached file with content is never overwritten.
        QCOMPARE(readFile(f.cached(u"audio_have.mp3"_s)), QByteArray("ID3 old"));
        // Fetched files hold the handler's body, which is "ID3 " plus the request path.
        for (const QString& tail : requested)
            if (tail == u"a.mp3" || tail == u"b.mp3" || tail == u"empty.mp3")
                QCOMPARE(readFile(f.cached(u"audio_"_s + tail)), "ID3 /lingrove/audio/" + tail.toUtf8());
        QVERIFY(!f.out); // prefetching never plays
    }

    void cacheSizeAndClearingTouchOnlyCacheFiles() {
        Fixture f;
        f.server->setFallback(ScriptedReply{.body = "ID3 again"});
        // Before any sound the cache directory does not exist, and the size comes back as 0
        // instead of an error.
        QCOMPARE(runTask(f.audio->audioCacheBytes()).value, qint64(0)); // no directory yet
        QVERIFY(QDir().mkpath(f.cached(u"audio_sub"_s)));
        writeFile(f.cached(u"audio_a.mp3"_s), "abc");
        writeFile(f.cached(u"audio_tts_pt_1.mp3"_s), "defgh");
        writeFile(f.cached(u"other.bin"_s), "1234567");
        writeFile(f.cached(u"audio_sub/audio_deep.mp3"_s), "12345678901");

        // Only top-level files named audio_ count: 3 bytes of audio_a.mp3 plus 5 of
        // audio_tts_pt_1.mp3 make 8. other.bin (7) and the file inside audio_sub (11) are left
        // out.
        QCOMPARE(runTask(f.audio->audioCacheBytes()).value, qint64(8));
        QVERIFY(runTask(f.audio->clearAudioCache()).ok());
        QCOMPARE(runTask(f.audio->audioCacheBytes()).value, qint64(0));
        // Clearing removes only what was counted, so other files and the subdirectory's contents
        // remain.
        QVERIFY(QFile::exists(f.cached(u"other.bin"_s)));
        QVERIFY(QFile::exists(f.cached(u"audio_sub/audio_deep.mp3"_s)));

        // The cleared recording has to be fetched again, hence one request.
        QCOMPARE(runTask(f.audio->playAudio(f.recording(u"a.mp3"_s))).value, true);
        QCOMPARE(f.server->requestCount(), 1);
    }

    void refusedAudioContextIsOnlyLogged() {
        // The refusal is logged at debug level with the device's reason appended, and the message
        // must match exactly.
        QTest::ignoreMessage(QtDebugMsg, "audio session not configured: no mixer");
        Audio audio(AudioConfig{}, [](QObject* parent) {
            auto* out = new FakeAudioOutput(parent);
            out->refusal = u"no mixer"_s;
            return out;
        });
        // initAudio still completes when the device refuses.
        QVERIFY(runTask(audio.initAudio()).ok());
    }

    void desktopPlayerReportsTheEnd_data() {
        QTest::addColumn<QByteArray>("bytes");
        // 4096 bytes that no decoder can read force the error path, while the silent WAV plays
        // through.
        QTest::newRow("not audio") << QByteArray(4096, 'z');
        QTest::newRow("short silence") << silentWav(100);
    }
    void desktopPlayerReportsTheEnd() {
        // Played through, or failed for want of a device or decoder: either way the end must come,
        // or a long reading waits forever.
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.path() + u"/audio_sound"_s;
        writeFile(file, bytes);
        // This is the real desktop player, not the fake.
        QtAudioOutput player;
        QSignalSpy ended(&player, &AudioOutput::finished);
        // play() returning false means there is no media backend here, so the test is skipped
        // instead of failed.
        if (!player.play(file, Audio::kSlowRate))
            QSKIP("no media backend on this machine");
        // The test allows up to 10 s for the single end, whether it comes from playing through or
        // from an error.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        // This extra wait gives a second finished signal time to show up.
        QTest::qWait(200);
        QCOMPARE(ended.size(), 1); // one end per sound
    }
};

QTEST_GUILESS_MAIN(AudioTest)
#include "test_audio.moc"
