#include "data/offline/pack_catalogue.h"

#include "data/offline/offline_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace lg {

const PackCatalogue& fallbackPackCatalogue() {
    // Rows and megabytes of each pack, in catalogue order.
    static constexpr std::pair<int, double> kFigures[] = {
        {110133, 6.1}, {31424, 2.8}, {181083, 5.6}, {464478, 2.0}};
    static const PackCatalogue catalogue = [] {
        PackCatalogue out;
        for (const auto& [id, title] : packTitles()) {
            const auto [entries, megabytes] = out.size() < qsizetype(std::size(kFigures))
                                                  ? kFigures[out.size()]
                                                  : std::pair<int, double>{0, 0.0};
            out.append({id, title, entries, megabytes});
        }
        return out;
    }();
    return catalogue;
}

PackCatalogue loadPackCatalogue(const QString& path) {
    PackCatalogue catalogue = fallbackPackCatalogue();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return catalogue;
    // A catalogue is a few hundred bytes; anything big is not one.
    if (file.size() > 64 * 1024) {
        qCDebug(lgOffline) << "catalogue too large:" << path;
        return catalogue;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        qCDebug(lgOffline) << "catalogue unreadable:" << path << error.errorString();
        return catalogue;
    }
    for (const QJsonValue& element : doc.array()) {
        const QJsonObject object = element.toObject();
        const std::optional<CatalogueRecord> record = CatalogueRecord::fromJson(object);
        const QString id = object.value(u"id").toString();
        for (PackInfo& info : catalogue) {
            if (info.id != id) continue;
            if (record) {
                info.entries = int(record->entries);
                info.megabytes = record->megabytes;
            } else {
                qCDebug(lgOffline) << "catalogue record ignored:" << id;
            }
        }
    }
    return catalogue;
}

bool catalogueHas(const PackCatalogue& catalogue, const QString& id) {
    for (const PackInfo& info : catalogue)
        if (info.id == id) return true;
    return false;
}

} // namespace lg
