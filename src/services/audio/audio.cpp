#include "services/audio/audio.h"

#include "data/api/http_exchange.h"
#include "services/audio/audio_log.h"
#include "services/audio/qt_audio_output.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lgAudio, "lingrove.audio")

using namespace Qt::StringLiterals;

namespace lg {

namespace {

bool isPresent(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// QSaveFile: a half-written file would otherwise count as a recording until someone cleared it.
bool writeCacheFile(const QString& path, const QByteArray& body) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The text after the last "/"; the query, if any, is part of it.
QString lastSegment(const QString& url) {
    return url.mid(url.lastIndexOf(u'/') + 1);
}

// Cache files are the only files of ours here whose names start so; other programs' or Qt's own
// cache files in the same directory are never counted or deleted.
bool isCacheEntry(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink() && info.fileName().startsWith(u"audio_"_s);
}

QList<QFileInfo> cacheEntries(const QString& dir) {
    QList<QFileInfo> out;
    if (dir.isEmpty())
        return out;
    const QDir directory(dir);
    if (!directory.exists())
        return out;
    const QFileInfoList all = directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : all)
        if (isCacheEntry(info))
            out.append(info);
    return out;
}

// Where a long sentence with no usable space is cut: never between the halves of a surrogate pair.
qsizetype hardCut(const QString& text, qsizetype limit) {
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

} // namespace

struct Audio::Private {
    AudioConfig config;
    OutputFactory makeOutput;
    QNetworkAccessManager nam;
    AudioOutput* out = nullptr;
    std::optional<QString> cacheDir;
    // Every play gets a number; a completion marks everything started so far as done. A waiter
    // thus sees a completion even when the output reports it from inside play().
    quint64 playSerial = 0;
    quint64 finishedSerial = 0;
    bool failing = false;     // the last sound did not play; playbackFailed() was raised for it
    bool playFailed = false;  // the output reported the current source as failed

    AudioOutput* output(Audio* owner) {
        if (!out) {
            out = makeOutput ? makeOutput(owner) : nullptr;
            if (!out)
                out = new QtAudioOutput(owner);
            QObject::connect(out, &AudioOutput::finished, owner, [this] {
                finishedSerial = playSerial;
                if (!playFailed) failing = false; // played through: a later failure is news again
                playFailed = false;
            });
            QObject::connect(out, &AudioOutput::failed, owner, [this, owner] {
                playFailed = true;
                owner->settle(false);
            });
        }
        return out;
    }

    const QString& directory() {
        if (!cacheDir)
            cacheDir = config.cacheDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                                 : config.cacheDir;
        return *cacheDir;
    }

    // Empty when no cache file can be made for the name.
    QString cachePath(const QString& name) {
        const QString& dir = directory();
        if (dir.isEmpty() || name.isEmpty())
            return {};
        return dir + u'/' + cacheFileName(name);
    }

    // A new sound always cuts off the one that plays.
    bool _playAtRate(Audio* owner, const QString& source, double rate) {
        AudioOutput* player = output(owner);
        player->stop();
        ++playSerial;
        return player->play(source, rate);
    }
};

Audio::Audio(AudioConfig config, OutputFactory makeOutput, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->config = std::move(config);
    d->makeOutput = std::move(makeOutput);
}

Audio::~Audio() = default;

bool Audio::settle(bool played) {
    if (played || d->failing) return played;
    d->failing = true;
    emit playbackFailed();
    return false;
}

QString Audio::cacheFileName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool keep = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                          c == u'.' || c == u'_' || c == u'-';
        safe.append(keep ? c : u'_');
        // A character outside the basic plane is one character: one "_", not two.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
    }
    return u"audio_"_s + safe;
}

QString Audio::speechName(const QString& text, const QString& course) {
    return u"tts_"_s + course + u'_' + QString::number(textHash(text)) + u".mp3"_s;
}

qint64 Audio::textHash(const QString& text) {
    // 64-bit FNV-1a over the UTF-16 code units, kept non-negative so the name has no sign.
    quint64 hash = 14695981039346656037ULL;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        hash ^= static_cast<quint64>(unit & 0xff);
        hash *= 1099511628211ULL;
        hash ^= static_cast<quint64>(unit >> 8);
        hash *= 1099511628211ULL;
    }
    return static_cast<qint64>(hash & 0x7fffffffffffffffULL);
}

QStringList Audio::splitLong(const QString& text) {
    static const QRegularExpression sentenceEnd(u"(?<=[.!?…])\\s+|\\n+"_s,
                                                QRegularExpression::UseUnicodePropertiesOption);
    QStringList pieces;
    QString piece;
    const QStringList parts = text.split(sentenceEnd);
    for (const QString& part : parts) {
        const QString sentence = part.trimmed();
        if (sentence.isEmpty())
            continue;
        if (sentence.size() <= kPieceLimit) {
            if (!piece.isEmpty() && piece.size() + 1 + sentence.size() > kPieceLimit) {
                pieces.append(piece);
                piece.clear();
            }
            piece = piece.isEmpty() ? sentence : piece + u' ' + sentence;
            continue;
        }
        if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
        QString rest = sentence;
        while (rest.size() > kPieceLimit) {
            const qsizetype space = rest.lastIndexOf(u' ', kPieceLimit);
            if (space <= 0) {
                const qsizetype cut = hardCut(rest, kPieceLimit);
                pieces.append(rest.left(cut));
                rest = rest.mid(cut);
            } else {
                pieces.append(rest.left(space));
                rest = rest.mid(space + 1);
            }
        }
        piece = rest;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

QCoro::Task<> Audio::initAudio() {
    QString error;
    if (!d->output(this)->configure(&error))
        qCDebug(lgAudio).noquote() << u"audio session not configured: "_s + error;
    co_return;
}

QCoro::Task<bool> Audio::playAudio(QString url, bool slow) {
    const double rate = slow ? kSlowRate : kNormalRate;
    const QString path = d->cachePath(lastSegment(url));
    if (!path.isEmpty() && isPresent(path))
        co_return settle(d->_playAtRate(this, path, rate));

    QPointer<Audio> self(this);
    HttpLimits limits;
    limits.limit = d->config.playLimit;
    const HttpOutcome reply =
        co_await httpExchange(d->nam, QNetworkRequest(QUrl(url)), u"GET"_s, QByteArray(), limits);
    if (!self)
        co_return false;
    if (!reply.replied || reply.status != 200 || reply.body.isEmpty()) {
        qCDebug(lgAudio).noquote() << u"recording not fetched: "_s + url + u" -> "_s +
                                          (reply.replied ? QString::number(reply.status) : reply.failure);
        co_return settle(false);
    }
    // Without a cache file the address itself still plays: the download just showed it works.
    if (!path.isEmpty() && writeCacheFile(path, reply.body))
        co_return settle(d->_playAtRate(this, path, rate));
    if (!path.isEmpty())
        qCDebug(lgAudio).noquote() << u"recording not cached: "_s + path;
    co_return settle(d->_playAtRate(this, url, rate));
}

QCoro::Task<bool> Audio::speak(QString text, QString course, bool slow) {
    const double rate = slow ? kSlowRate : kNormalRate;
    const QString path = d->cachePath(speechName(text, course));
    if (path.isEmpty())
        co_return settle(false); // speech is only ever played from its file
    if (isPresent(path))
        co_return settle(d->_playAtRate(this, path, rate));

    QJsonObject body;
    body.insert(u"text"_s, text);
    body.insert(u"course"_s, course);
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkRequest request(QUrl(d->config.baseUrl + u"/api/tts"_s));
    request.setRawHeader("content-type", "application/json");
    HttpLimits limits;
    limits.limit = d->config.ttsLimit;

    QPointer<Audio> self(this);
    const HttpOutcome reply = co_await httpExchange(d->nam, request, u"POST"_s, json, limits);
    if (!self)
        co_return false;
    if (!reply.replied || reply.status != 200 || reply.body.isEmpty()) {
        qCDebug(lgAudio).noquote() << u"speech not fetched: "_s +
                                          (reply.replied ? QString::number(reply.status) : reply.failure);
        co_return settle(false);
    }
    if (!writeCacheFile(path, reply.body)) {
        qCDebug(lgAudio).noquote() << u"speech not cached: "_s + path;
        co_return settle(false);
    }
    co_return settle(d->_playAtRate(this, path, rate));
}

QCoro::Task<> Audio::speakLong(QString text) {
    QPointer<Audio> self(this);
    const QStringList pieces = splitLong(text);
    for (const QString& piece : pieces) {
        const bool played = co_await speak(piece, u"pt"_s, false);
        if (!self || !played)
            co_return;
        // Any completion after this piece started moves on, also that of a sound that cut it off.
        const quint64 mine = d->playSerial;
        QPointer<AudioOutput> player(d->out);
        while (self && player && d->finishedSerial < mine)
            co_await qCoro(player.data(), &AudioOutput::finished);
        if (!self || !player)
            co_return;
    }
}

QCoro::Task<int> Audio::prefetchAudio(QStringList urls) {
    QPointer<Audio> self(this);
    int fetched = 0;
    for (const QString& url : urls) {
        const QString path = d->cachePath(lastSegment(url));
        if (path.isEmpty() || isPresent(path))
            continue;
        HttpLimits limits;
        limits.limit = d->config.prefetchLimit;
        const HttpOutcome reply =
            co_await httpExchange(d->nam, QNetworkRequest(QUrl(url)), u"GET"_s, QByteArray(), limits);
        if (!self)
            co_return int(fetched);
        // Without a connection every further URL would fail the same way, each after its wait.
        if (!reply.replied) {
            qCDebug(lgAudio).noquote() << u"prefetch stopped: "_s + url + u" -> "_s + reply.failure;
            co_return int(fetched);
        }
        if (reply.status != 200 || reply.body.isEmpty())
            continue;
        if (!writeCacheFile(path, reply.body)) {
            qCDebug(lgAudio).noquote() << u"prefetch stopped, not written: "_s + path;
            co_return int(fetched);
        }
        ++fetched;
    }
    co_return int(fetched);
}

QCoro::Task<qint64> Audio::audioCacheBytes() {
    qint64 total = 0;
    const QList<QFileInfo> entries = cacheEntries(d->directory());
    for (const QFileInfo& info : entries)
        total += info.size();
    co_return qint64(total);
}

QCoro::Task<> Audio::clearAudioCache() {
    const QList<QFileInfo> entries = cacheEntries(d->directory());
    for (const QFileInfo& info : entries) {
        if (!QFile::remove(info.filePath())) {
            qCDebug(lgAudio).noquote() << u"audio cache not cleared: "_s + info.filePath();
            co_return;
        }
    }
}

} // namespace lg
