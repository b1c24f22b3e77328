#include "data/offline/pack_catalogue.h"

#include "data/offline/offline_log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace lg {

const PackCatalogue& fallbackPackCatalogue() {
    static const PackCatalogue catalogue{
        {u"pt"_s, u"Portuguese dictionary"_s, 110133, 6.1},
        {u"en"_s, u"English dictionary"_s, 31424, 2.8},
        {u"examples"_s, u"Example sentences (Tatoeba)"_s, 181083, 5.6},
        {u"ru_forms"_s, u"Russian word forms"_s, 464478, 2.0},
    };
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
        const QJsonObject record = element.toObject();
        const QJsonValue entries = record.value(u"entries");
        const QJsonValue megabytes = record.value(u"megabytes");
        const double count = entries.toDouble(-1);
        const double size = megabytes.toDouble(-1);
        const bool figures = entries.isDouble() && megabytes.isDouble() && count >= 0 &&
                             std::isfinite(size) && count <= std::numeric_limits<int>::max() &&
                             std::trunc(count) == count && size >= 0;
        const QString id = record.value(u"id").toString();
        for (PackInfo& info : catalogue) {
            if (info.id != id) continue;
            if (figures) {
                info.entries = int(count);
                info.megabytes = size;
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
