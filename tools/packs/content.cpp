#include "packs/content.h"

#include "packs/text_clean.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace lg::packs {

namespace {

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString textOf(const QJsonValue& value) {
    if (value.isString()) return value.toString().trimmed();
    if (value.isDouble()) return QString::number(value.toDouble());
    return {};
}

} // namespace

QList<SentencePair> parseSentencePairs(const QString& text) {
    QList<SentencePair> pairs;
    QSet<QString> seen;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2) continue;
        const SentencePair pair{fields[0].simplified(), fields[1].simplified()};
        if (pair.source.isEmpty() || pair.translation.isEmpty()) continue;
        const QString key = pair.source + QLatin1Char('\t') + pair.translation;
        if (seen.contains(key)) continue;
        seen.insert(key);
        pairs.append(pair);
    }
    return pairs;
}

QList<SentencePair> readSentencePairs(const QString& path) {
    return parseSentencePairs(readText(path));
}

QStringList parseWordList(const QString& text) {
    QStringList words;
    QSet<QString> seen;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString word = raw.section(QLatin1Char('\t'), 0, 0).simplified();
        if (word.isEmpty() || word.startsWith(QLatin1Char('#'))) continue;
        const QString key = wordKey(word);
        if (seen.contains(key)) continue;
        seen.insert(key);
        words.append(word);
    }
    return words;
}

QStringList readWordList(const QString& path) {
    return parseWordList(readText(path));
}

QList<DeckWord> readDecks(const QString& contentDir, QStringList* errors) {
    QList<DeckWord> words;
    const QString root = contentDir + QLatin1String("/deck");
    if (!QDir(root).exists()) return words;
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort(); // a stable order whatever the file system lists first
    for (const QString& path : files) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(readText(path).toUtf8(), &parseError);
        QJsonArray cards = doc.isArray() ? doc.array() : doc.object().value(QLatin1String("cards")).toArray();
        if (parseError.error != QJsonParseError::NoError) {
            if (errors) errors->append(path + QLatin1String(": ") + parseError.errorString());
            continue;
        }
        // The course is the folder under deck/ unless the card names it.
        const QString folder = QDir(root).relativeFilePath(path).section(QLatin1Char('/'), 0, 0);
        for (const QJsonValue& value : cards) {
            const QJsonObject card = value.toObject();
            DeckWord word;
            word.term = textOf(card.value(QLatin1String("term")));
            if (word.term.isEmpty()) continue;
            word.course = textOf(card.value(QLatin1String("course")));
            if (word.course.isEmpty()) word.course = folder;
            word.trans = textOf(card.value(QLatin1String("trans")));
            word.transRu = textOf(card.value(QLatin1String("trans_ru")));
            word.transPt = textOf(card.value(QLatin1String("trans_pt")));
            word.pos = textOf(card.value(QLatin1String("pos")));
            word.gender = textOf(card.value(QLatin1String("gender")));
            word.freq = card.value(QLatin1String("freq")).toInt(0);
            words.append(word);
        }
    }
    return words;
}

} // namespace lg::packs
