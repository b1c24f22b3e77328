#pragma once
// The offline dictionary: the pack directory with its four packs, their download and removal,
// the rows parsed from them (kept for the life of the process) and the searches over them.
// The program's one is made by AppServices over its storage directory; tests and tools make their
// own on a directory of their choosing.
//
// Everything is driven from the interface thread. Reading and parsing a pack, the search walk and
// the file writes run on worker threads and are awaited, so no call stalls a frame; the caches are
// only touched on the interface thread.

#include "core/wire/reading.h"
#include "data/offline/examples.h"
#include "data/offline/pack_catalogue.h"
#include "data/offline/pack_row.h"
#include "lang/pack/forms_map.h"
#include "lang/pack/pack_format.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lg {

struct OfflineDictConfig {
    // The pack directory; an empty result means it cannot be had (tried again at the next use).
    std::function<QString()> packDir;
    QString serviceUrl;    // packs download from serviceUrl + "/packs/<id>.json.gz"
    QString builtInPack;   // the "pt" pack shipped with the program
    QString cataloguePath; // the generated catalogue; empty or absent: the built-in figures
    QNetworkAccessManager* network = nullptr; // not owned; a private one when none is given
    // A download that receives nothing for this long fails.
    std::chrono::milliseconds stallLimit{30000};
    qint64 maxPackBytes = kMaxPackBytes; // per file, compressed and unpacked

    // The user's storage directory, the service of this run, and the assets beside the program.
    [[nodiscard]] static OfflineDictConfig defaults();
    // "<storage directory>/packs".
    [[nodiscard]] static std::function<QString()> packDirIn(std::function<QString()> storageDir);
    // <program dir>/<relative>, else <program dir>/../<relative>; empty when neither exists.
    [[nodiscard]] static QString findBesideProgram(const QString& relative);
};

// One reading of a pack file, converted on the worker that read it.
template <typename T> struct PackLoad {
    PackState state = PackState::Missing;
    std::shared_ptr<const T> data;
    QString error; // a conversion failure, raised on the interface thread
};

class OfflineDict : public QObject {
    Q_OBJECT
    Q_PROPERTY(int changes READ changes NOTIFY changesChanged)

  public:
    explicit OfflineDict(OfflineDictConfig config, QObject* parent = nullptr);
    ~OfflineDict() override;

    [[nodiscard]] const PackCatalogue& packCatalogue() const { return m_catalogue; }
    // Raised by one on every change of pack state or download progress.
    [[nodiscard]] int changes() const { return m_changes; }
    // The fraction received, for each pack being downloaded.
    [[nodiscard]] const QMap<QString, double>& downloadProgress() const { return m_progress; }
    [[nodiscard]] const QSet<QString>& installedPacks() const { return m_installed; }
    [[nodiscard]] bool installed(const QString& id) const { return m_installed.contains(id); }
    // The pack's file is there but its last reading gave nothing usable (not gzip, too large, not
    // JSON, not the expected document, or rows of the wrong type).
    [[nodiscard]] bool unreadable(const QString& id) const { return m_unreadable.contains(id); }
    // Where the pack of a catalogue id lies (whether or not it is installed).
    [[nodiscard]] std::optional<QString> packPath(const QString& id);

    // What the program offered of the packs in this run: the ones turned down (not offered again
    // until the next start) and the ones whose offer is on screen (not offered twice at once).
    struct Offers {
        QSet<QString> declined;
        QSet<QString> open;
    };
    [[nodiscard]] Offers& offers() { return m_offers; }

    // Copies the built-in "pt" pack once per release, or not at all after the user removed it.
    // Never fails; failures are logged and the next start tries again.
    QCoro::Task<> seedBuiltInPack();
    // Finds the installed packs; looks at the disk once per object.
    QCoro::Task<> scan();
    // Downloads a pack of the catalogue and puts it in place; throws PackError (an "HTTP <status>"
    // reply, a lost connection, a file that could not be written, an id outside the catalogue)
    // and then leaves the earlier file and state as they were.
    QCoro::Task<> install(QString id);
    // Deletes a pack of the catalogue and forgets its rows; other ids are ignored.
    QCoro::Task<> remove(QString id);

    // At most 25 hits for a Portuguese or English headword, or an English or Russian meaning in
    // any case, from the dictionary pack of the course ("pt" or "en"). Throws PackError when the
    // pack's rows hold values of the wrong type.
    QCoro::Task<QList<LexHit>> search(QString query, QString course = QStringLiteral("pt"));
    // At most four short sentences of the pair ("pt-en", "pt-ru") that use the word. Throws
    // PackError when the examples pack is not a list of rows.
    QCoro::Task<QList<ExamplePair>> examples(QString word, QString pair);

    // The pack's decoded JSON; none when missing or unreadable.
    QCoro::Task<std::optional<QJsonValue>> _readPack(QString id);
    QCoro::Task<> _ensureRows(QString id);
    QCoro::Task<> _ensureExamples();
    // The word-form pack; null when missing or not a JSON object.
    QCoro::Task<std::shared_ptr<const FormsMap>> _readFormsMap();
    // The pack directory, created when missing; throws PackError when it cannot be had.
    [[nodiscard]] QString _dir();

  signals:
    void changesChanged(int changes);

  private:
    // A reading in progress, shared by every caller that asks before it ends.
    template <typename T> struct Pending {
        bool active = false;
        quint64 epoch = 0;
        QFuture<PackLoad<T>> future;
    };

    template <typename T>
    QCoro::Task<PackLoad<T>> load(QString id, Pending<T>* pending, PackLoad<T> (*convert)(PackContent));

    QCoro::Task<RowsPtr> rowsFor(QString id);
    QCoro::Task<ExamplesPtr> exampleRows();
    QCoro::Task<QByteArray> download(QString id);
    QNetworkAccessManager& network();
    void setProgress(const QString& id, double fraction);
    // The pack's file changed: its cached rows are stale and readings in progress are too old.
    void forget(const QString& id);
    void bump();

    OfflineDictConfig m_config;
    PackCatalogue m_catalogue;
    QNetworkAccessManager* m_ownNetwork = nullptr;

    int m_changes = 0;
    QMap<QString, double> m_progress;
    QSet<QString> m_installed;
    QSet<QString> m_unreadable;
    bool m_scanned = false;
    Offers m_offers;

    std::map<QString, RowsPtr> m_rowCache;
    ExamplesPtr m_exampleRows;
    std::shared_ptr<const FormsMap> m_formsMap;

    std::map<QString, quint64> m_epoch; // raised whenever a pack file is replaced or removed
    std::map<QString, Pending<RowTable>> m_rowLoads;
    Pending<ExampleTable> m_exampleLoad;
    Pending<FormsMap> m_formsLoad;
};

} // namespace lg
