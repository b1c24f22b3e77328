#include "data/offline/offline_dict.h"

#include "core/text/search_fold.h"
#include "data/api/http_exchange.h"
#include "data/api/service_url.h"
#include "data/offline/offline_log.h"
#include "data/offline/pack_error.h"
#include "data/offline/pack_files.h"
#include "data/offline/search.h"
#include "data/store/storage.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace lg {

// ---- configuration ----

std::function<QString()> OfflineDictConfig::packDirIn(std::function<QString()> storageDir) {
    return [storageDir = std::move(storageDir)] {
        const QString dir = storageDir ? storageDir() : QString();
        return dir.isEmpty() ? dir : dir + u"/packs"_s;
    };
}

QString OfflineDictConfig::findBesideProgram(const QString& relative) {
    const QString base = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {base + u'/' + relative, base + u"/../"_s + relative})
        if (QFile::exists(candidate)) return QDir::cleanPath(candidate);
    return {};
}

OfflineDictConfig OfflineDictConfig::defaults() {
    OfflineDictConfig config;
    config.packDir = packDirIn(Storage::defaultResolver());
    config.serviceUrl = resolveServiceUrl();
    config.builtInPack = findBesideProgram(u"assets/packs/pt.json.gz"_s);
    config.cataloguePath = findBesideProgram(u"assets/packs/"_s + QLatin1StringView(kCatalogueFileName));
    return config;
}

// ---- the object ----

OfflineDict::OfflineDict(OfflineDictConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_catalogue(loadPackCatalogue(m_config.cataloguePath)) {}

OfflineDict::~OfflineDict() = default;

void OfflineDict::bump() {
    emit changesChanged(++m_changes);
}

void OfflineDict::setProgress(const QString& id, double fraction) {
    m_progress.insert(id, fraction);
    bump();
}

void OfflineDict::forget(const QString& id) {
    ++m_epoch[id];
    m_rowCache.erase(id);
    m_unreadable.remove(id);
    if (id == u"examples") m_exampleRows.reset();
}

QString OfflineDict::_dir() {
    const QString dir = m_config.packDir ? m_config.packDir() : QString();
    if (dir.isEmpty()) throw PackError(0, u"the application data directory is not available"_s);
    if (!QDir().mkpath(dir)) throw PackError(0, u"cannot create "_s + dir);
    return dir;
}

std::optional<QString> OfflineDict::packPath(const QString& id) {
    // Only catalogue ids become file names, so no id can lead outside the pack directory.
    if (!catalogueHas(m_catalogue, id)) return std::nullopt;
    try {
        return _dir() + u'/' + packFileName(id);
    } catch (const PackError& e) {
        qCDebug(lgOffline) << "no pack directory:" << e.message;
        return std::nullopt;
    }
}

QNetworkAccessManager& OfflineDict::network() {
    if (m_config.network) return *m_config.network;
    if (!m_ownNetwork) m_ownNetwork = new QNetworkAccessManager(this);
    return *m_ownNetwork;
}

// ---- finding and seeding ----

QCoro::Task<> OfflineDict::scan() {
    if (m_scanned) co_return;
    m_scanned = true;
    try {
        const QString dir = _dir();
        for (const PackInfo& info : m_catalogue)
            if (QFile::exists(dir + u'/' + packFileName(info.id))) m_installed.insert(info.id);
    } catch (const PackError& e) {
        qCDebug(lgOffline).noquote() << u"no pack directory: "_s + e.message;
    }
    bump();
}

QCoro::Task<> OfflineDict::seedBuiltInPack() {
    co_await scan();
    QString dir;
    try {
        dir = _dir();
    } catch (const PackError& e) {
        qCDebug(lgOffline).noquote() << u"built-in pack not copied: "_s + e.message;
    }
    if (dir.isEmpty()) co_return;
    const bool ptInstalled = installed(u"pt"_s);
    auto seeding = QtConcurrent::run([dir, source = m_config.builtInPack, ptInstalled] {
        return seedPackFiles(dir, source, ptInstalled);
    });
    const SeedOutcome outcome = co_await seeding;
    // The file on disk is what counts: a copied pack is in place even if its marker then failed.
    if (outcome.packWritten) {
        forget(u"pt"_s);
        m_installed.insert(u"pt"_s);
        bump();
    }
    if (!outcome.error.isEmpty())
        qCDebug(lgOffline).noquote() << u"built-in pack not copied: "_s + outcome.error;
}

// ---- download and removal ----

QCoro::Task<QByteArray> OfflineDict::download(QString id) {
    QNetworkRequest request(QUrl(m_config.serviceUrl + u"/packs/"_s + packFileName(id)));
    // The file is stored exactly as served: no transparent decompression on the way.
    request.setRawHeader("Accept-Encoding", "identity");
    HttpLimits limits;
    limits.limit = std::chrono::milliseconds(0); // a large pack may take long; only a stall ends it
    limits.stall = m_config.stallLimit;
    limits.maxBodyBytes = m_config.maxPackBytes;
    QPointer<OfflineDict> self(this);
    limits.onProgress = [self, id](qint64 received, qint64 total) {
        if (total >= 1 && self) self->setProgress(id, std::min(1.0, double(received) / double(total)));
    };
    const HttpOutcome outcome = co_await httpExchange(network(), request, u"GET"_s, {}, limits);

    if (outcome.replied && outcome.status != 200)
        throw PackError(outcome.status, u"HTTP "_s + QString::number(outcome.status));
    if (outcome.failure == QLatin1StringView(kFailureTooLarge))
        throw PackError(0, u"the pack is larger than "_s + QString::number(m_config.maxPackBytes) + u" bytes"_s);
    if (outcome.failure == QLatin1StringView(kFailureStalled))
        throw PackError(0, u"the download stalled"_s); // nothing arrived within the stall limit
    if (!outcome.replied)
        throw PackError(0, outcome.detail.isEmpty() ? outcome.failure : outcome.detail);
    co_return outcome.body;
}

QCoro::Task<> OfflineDict::install(QString id) {
    if (!catalogueHas(m_catalogue, id)) throw PackError(0, u"unknown pack: "_s + id);
    setProgress(id, 0.0);
    try {
        const QByteArray body = co_await download(id);
        const QString path = _dir() + u'/' + packFileName(id);
        // Written only now that the whole body is here, so a broken download leaves the old file.
        auto writing = QtConcurrent::run([path, body] { return writeFileWhole(path, body); });
        const QString failure = co_await writing;
        if (!failure.isEmpty()) throw PackError(PackError::kNotSaved, failure);
    } catch (...) {
        m_progress.remove(id);
        bump();
        throw;
    }
    m_installed.insert(id);
    forget(id);
    if (id == u"ru_forms") m_formsMap.reset(); // a new word-form pack replaces the map read from the old one
    m_progress.remove(id);
    bump();
}

QCoro::Task<> OfflineDict::remove(QString id) {
    const std::optional<QString> path = packPath(id);
    if (!path) co_return;
    if (QFile::exists(*path) && !QFile::remove(*path)) {
        qCDebug(lgOffline) << "cannot remove pack:" << *path;
        co_return; // still on disk, so still installed
    }
    m_installed.remove(id);
    forget(id); // a loaded word-form map stays: it is only used while its pack is installed
    bump();
}

// ---- reading ----

namespace {

PackLoad<RowTable> convertRows(PackContent content) {
    PackLoad<RowTable> out{content.state, {}, {}};
    if (content.state != PackState::Read || !content.value.isArray()) return out;
    try {
        out.data = std::make_shared<const RowTable>(rowsFromJson(content.value.toArray()));
    } catch (const PackError& e) {
        out.error = e.message;
    }
    return out;
}

PackLoad<ExampleTable> convertExamples(PackContent content) {
    PackLoad<ExampleTable> out{content.state, {}, {}};
    if (content.state != PackState::Read) return out;
    try {
        out.data = std::make_shared<const ExampleTable>(examplesFromJson(content.value));
    } catch (const PackError& e) {
        out.error = e.message;
    }
    return out;
}

PackLoad<FormsMap> convertForms(PackContent content) {
    PackLoad<FormsMap> out{content.state, {}, {}};
    if (content.state != PackState::Read) return out;
    if (std::optional<FormsMap> map = FormsMap::fromJson(content.value))
        out.data = std::make_shared<const FormsMap>(std::move(*map));
    return out;
}

} // namespace

template <typename T>
QCoro::Task<PackLoad<T>> OfflineDict::load(QString id, Pending<T>* pending,
                                           PackLoad<T> (*convert)(PackContent)) {
    const quint64 epoch = m_epoch[id];
    // Callers that ask while a reading of the same file runs wait for that one.
    if (!pending->active || pending->epoch != epoch) {
        const std::optional<QString> path = packPath(id);
        if (!path) co_return PackLoad<T>();
        const qint64 cap = m_config.maxPackBytes;
        pending->future =
            QtConcurrent::run([file = *path, cap, convert] { return convert(readPackFile(file, cap)); });
        pending->epoch = epoch;
        pending->active = true;
    }
    QFuture<PackLoad<T>> future = pending->future;
    PackLoad<T> result = co_await future;
    if (pending->epoch == epoch) pending->active = false;
    // A reading of a file replaced meanwhile says nothing about the new one.
    if (m_epoch[id] == epoch) {
        if (result.state != PackState::Missing && !result.data)
            m_unreadable.insert(id);
        else
            m_unreadable.remove(id);
    } else {
        result.data.reset();
        result.error.clear();
    }
    co_return result;
}

QCoro::Task<std::optional<QJsonValue>> OfflineDict::_readPack(QString id) {
    const std::optional<QString> path = packPath(id);
    if (!path) co_return std::optional<QJsonValue>();
    const qint64 cap = m_config.maxPackBytes;
    auto reading = QtConcurrent::run([file = *path, cap] { return readPackFile(file, cap); });
    const PackContent content = co_await reading;
    if (content.state != PackState::Read) co_return std::optional<QJsonValue>();
    co_return std::optional<QJsonValue>(content.value);
}

QCoro::Task<RowsPtr> OfflineDict::rowsFor(QString id) {
    if (const auto cached = m_rowCache.find(id); cached != m_rowCache.end())
        co_return RowsPtr(cached->second);
    if (!installed(id)) co_return RowsPtr();
    const quint64 epoch = m_epoch[id];
    PackLoad<RowTable> loaded = co_await load<RowTable>(id, &m_rowLoads[id], &convertRows);
    if (!loaded.error.isEmpty()) throw PackError(0, loaded.error);
    // Nothing is kept from an unreadable file, so the next search reads it again.
    if (loaded.data && m_epoch[id] == epoch && installed(id)) m_rowCache[id] = loaded.data;
    co_return RowsPtr(loaded.data);
}

QCoro::Task<> OfflineDict::_ensureRows(QString id) {
    co_await rowsFor(id);
}

QCoro::Task<ExamplesPtr> OfflineDict::exampleRows() {
    if (m_exampleRows && !m_exampleRows->empty()) co_return ExamplesPtr(m_exampleRows);
    const QString id = u"examples"_s;
    if (!installed(id)) co_return ExamplesPtr();
    const quint64 epoch = m_epoch[id];
    PackLoad<ExampleTable> loaded = co_await load<ExampleTable>(id, &m_exampleLoad, &convertExamples);
    if (!loaded.error.isEmpty()) throw PackError(0, loaded.error);
    if (loaded.data && m_epoch[id] == epoch && installed(id)) m_exampleRows = loaded.data;
    co_return ExamplesPtr(loaded.data);
}

QCoro::Task<> OfflineDict::_ensureExamples() {
    co_await exampleRows();
}

QCoro::Task<std::shared_ptr<const FormsMap>> OfflineDict::_readFormsMap() {
    PackLoad<FormsMap> loaded = co_await load<FormsMap>(u"ru_forms"_s, &m_formsLoad, &convertForms);
    co_return std::shared_ptr<const FormsMap>(loaded.data);
}

// ---- searching ----

QCoro::Task<QList<LexHit>> OfflineDict::search(QString query, QString course) {
    co_await scan();
    if (!installed(course)) co_return QList<LexHit>();
    const RowsPtr rows = co_await rowsFor(course);
    QString q = fold(query);
    if (!rows || rows->empty() || q.size() < 2) co_return QList<LexHit>();
    // A Russian word in another case is looked up by its dictionary form when the forms are known.
    if (hasCyrillic(q) && installed(u"ru_forms"_s)) {
        if (!m_formsMap)
            m_formsMap = co_await _readFormsMap(); // stays unloaded when unreadable: tried again later
        if (m_formsMap) {
            if (const std::optional<QString> base = m_formsMap->value(q)) q = fold(*base);
        }
    }
    auto walking = QtConcurrent::run([rows, q] { return searchRows(*rows, q); });
    co_return co_await walking;
}

QCoro::Task<QList<ExamplePair>> OfflineDict::examples(QString word, QString pair) {
    co_await scan();
    if (!installed(u"examples"_s)) co_return QList<ExamplePair>();
    const ExamplesPtr rows = co_await exampleRows();
    if (!rows || fold(word).size() < 2) co_return QList<ExamplePair>();
    auto walking = QtConcurrent::run([rows, word, pair] { return findExamples(*rows, word, pair); });
    co_return co_await walking;
}

} // namespace lg
