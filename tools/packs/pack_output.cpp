#include "packs/pack_output.h"

#include <QDir>
#include <QFileInfo>

namespace lg::packs {

namespace {

bool makeDir(const QString& dir, QString* error) {
    if (QDir().mkpath(dir)) return true;
    if (error) *error = dir + QLatin1String(": cannot create the directory");
    return false;
}

bool save(const QString& path, const QByteArray& bytes, QString* error) {
    const QString failure = writeFileWhole(path, bytes);
    if (failure.isEmpty()) return true;
    if (error) *error = failure;
    return false;
}

} // namespace

std::optional<PackInfo> writePack(const QString& dir, const QString& id, const QJsonDocument& doc,
                                  qint64 entries, QString* error) {
    if (!makeDir(dir, error)) return std::nullopt;
    const QString path = dir + QLatin1Char('/') + packFileName(id);
    if (!save(path, encodePack(doc), error)) return std::nullopt;
    PackInfo info;
    info.id = id;
    for (const auto& [packId, title] : packTitles())
        if (packId == id) info.title = title;
    info.entries = entries;
    info.bytes = QFileInfo(path).size();
    return info;
}

bool writeCatalogue(const QString& dir, const QList<PackInfo>& packs, QString* error) {
    if (!makeDir(dir, error)) return false;
    QList<CatalogueRecord> records;
    for (const PackInfo& pack : packs)
        records.append(pack.record());
    return save(dir + QLatin1Char('/') + QLatin1String(kCatalogueFileName),
                catalogueJson(records).toJson(QJsonDocument::Indented), error);
}

} // namespace lg::packs
