/*
 * Loads the two authored JSON tables. readArray turns each file into an array, or into an empty
 * one plus a reason. load keeps only the entries whose two sides are both present and differ
 * beyond letter case.
 */
#include "lang/correct/correction_tables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace lg {

namespace {

QJsonArray readArray(const QString& path, QStringList* problems) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problems) problems->append(path + QStringLiteral(": missing"));
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Both unparsable bytes and a valid document whose top level is not an array take this branch.
    if (!doc.isArray()) {
        if (problems) problems->append(path + QStringLiteral(": not a JSON array (") + error.errorString() + u')');
        return {};
    }
    return doc.array();
}

// A missing key or a non-string value gives an empty string, which load treats as an absent side.
QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().trimmed(); }

} // namespace

CorrectionTables CorrectionTables::load(const QString& dir, QStringList* problems) {
    CorrectionTables tables;
    for (const QJsonValue& v : readArray(dir + QStringLiteral("/br_diff.json"), problems)) {
        const QJsonObject o = v.toObject();
        BrPair pair{text(o, "pt"), text(o, "br"), text(o, "en"), text(o, "ru")};
        // An entry whose two sides differ only in case, such as "Comboio" against "comboio", is
        // dropped because it would correct nothing.
        if (!pair.pt.isEmpty() && !pair.br.isEmpty() && pair.pt.toLower() != pair.br.toLower())
            tables.brazil.append(pair);
    }
    for (const QJsonValue& v : readArray(dir + QStringLiteral("/learner_errors.json"), problems)) {
        const QJsonObject o = v.toObject();
        LearnerError e{text(o, "wrong"), text(o, "right"), text(o, "en"), text(o, "pt"), text(o, "ru")};
        if (!e.wrong.isEmpty() && !e.right.isEmpty() && e.wrong.toLower() != e.right.toLower())
            tables.learner.append(e);
    }
    return tables;
}

} // namespace lg
