#include "safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace lg::service {

bool isSafeFileName(const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,200}$"));
    return allowed.match(name).hasMatch() && !name.contains(QStringLiteral("..")) && !name.startsWith(u'.');
}

std::optional<QString> fileInside(const QString& dir, const QString& name) {
    if (!isSafeFileName(name))
        return std::nullopt;
    const QString root = QFileInfo(dir).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo file(root + u'/' + name);
    const QString resolved = file.canonicalFilePath(); // empty when missing
    if (resolved.isEmpty() || !file.isFile() || !resolved.startsWith(root + u'/'))
        return std::nullopt;
    return resolved;
}

} // namespace lg::service
