#include "data/offline/pack_files.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lg {

SeedOutcome seedPackFiles(const QString& packDir, const QString& builtInPack, bool ptInstalled) {
    const QString markerPath = packDir + u'/' + QLatin1StringView(kSeedMarkerName);
    QString marker;
    QFile markerFile(markerPath);
    if (markerFile.exists()) {
        if (!markerFile.open(QIODevice::ReadOnly))
            return {SeedStep::Current, false, u"cannot read "_s + markerPath};
        marker = QString::fromUtf8(markerFile.readAll()).trimmed();
    }
    const QByteArray current(kSeedMarkerValue);
    if (marker == QLatin1StringView(kSeedMarkerValue)) return {SeedStep::Current, false, {}};
    if (!marker.isEmpty() && !ptInstalled)
        return {SeedStep::MarkedOnly, false, writeFileWhole(markerPath, current)};

    QFile source(builtInPack);
    if (builtInPack.isEmpty() || !source.open(QIODevice::ReadOnly))
        return {SeedStep::Copied, false, u"built-in pack not found: "_s + builtInPack};
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return {SeedStep::Copied, false, u"cannot read "_s + builtInPack + u": "_s + source.errorString()};
    if (QString error = writeFileWhole(packDir + u'/' + packFileName(u"pt"_s), bytes); !error.isEmpty())
        return {SeedStep::Copied, false, error};
    return {SeedStep::Copied, true, writeFileWhole(markerPath, current)};
}

} // namespace lg
