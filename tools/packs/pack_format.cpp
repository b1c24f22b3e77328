#include "packs/pack_format.h"

#include "packs/gzip.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <cmath>

namespace lg::packs {

namespace {

bool saveBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = path + QLatin1String(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

QJsonObject DictRow::toJson() const {
    QJsonObject o;
    o.insert(QLatin1String("t"), t);
    if (!p.isEmpty()) o.insert(QLatin1String("p"), p);
    if (!g.isEmpty()) o.insert(QLatin1String("g"), g);
    if (r != kNoRank) o.insert(QLatin1String("r"), r);
    if (!e.isEmpty()) o.insert(QLatin1String("e"), e);
    if (!ru.isEmpty()) o.insert(QLatin1String("ru"), ru);
    if (!pt.isEmpty()) o.insert(QLatin1String("pt"), pt);
    if (!d.isEmpty()) o.insert(QLatin1String("d"), d);
    return o;
}

double PackInfo::megabytes() const {
    return std::round(static_cast<double>(bytes) / 100'000.0) / 10.0;
}

QList<std::pair<QString, QString>> packTitles() {
    return {
        {QStringLiteral("pt"), QStringLiteral("Portuguese dictionary")},
        {QStringLiteral("en"), QStringLiteral("English dictionary")},
        {QStringLiteral("examples"), QStringLiteral("Example sentences (Tatoeba)")},
        {QStringLiteral("ru_forms"), QStringLiteral("Russian word forms")},
    };
}

std::optional<PackInfo> writePack(const QString& dir, const QString& id, const QJsonDocument& doc,
                                  qint64 entries, QString* error) {
    if (!QDir().mkpath(dir)) {
        if (error) *error = dir + QLatin1String(": cannot create the directory");
        return std::nullopt;
    }
    const QByteArray packed = gzip(doc.toJson(QJsonDocument::Compact));
    const QString path = dir + QLatin1Char('/') + id + QLatin1String(".json.gz");
    if (!saveBytes(path, packed, error)) return std::nullopt;
    PackInfo info;
    info.id = id;
    for (const auto& [packId, title] : packTitles())
        if (packId == id) info.title = title;
    info.entries = entries;
    info.bytes = QFileInfo(path).size();
    return info;
}

QJsonDocument catalogueJson(const QList<PackInfo>& packs) {
    QJsonArray list;
    for (const PackInfo& pack : packs) {
        QJsonObject o;
        o.insert(QLatin1String("id"), pack.id);
        o.insert(QLatin1String("title"), pack.title);
        o.insert(QLatin1String("entries"), pack.entries);
        o.insert(QLatin1String("megabytes"), pack.megabytes());
        list.append(o);
    }
    return QJsonDocument(list);
}

bool writeCatalogue(const QString& dir, const QList<PackInfo>& packs, QString* error) {
    if (!QDir().mkpath(dir)) {
        if (error) *error = dir + QLatin1String(": cannot create the directory");
        return false;
    }
    return saveBytes(dir + QLatin1String("/catalogue.json"),
                     catalogueJson(packs).toJson(QJsonDocument::Indented), error);
}

} // namespace lg::packs
