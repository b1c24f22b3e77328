#include "packs/dictd.h"

#include "lang/pack/gzip.h"
#include "packs/text_clean.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace lg::packs {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// "headword /ipa/ /ipa/ <pos>" → headword and pos.
std::pair<QString, QString> splitHeader(QString line) {
    QString pos;
    static const QRegularExpression posAtEnd(QStringLiteral("\\s*<([^<>]*)>\\s*$"));
    if (const auto match = posAtEnd.match(line); match.hasMatch()) {
        pos = match.captured(1).trimmed();
        line.truncate(match.capturedStart());
    }
    static const QRegularExpression ipa(QStringLiteral("\\s*/[^/]*/"));
    line.remove(ipa);
    return {line.trimmed(), pos};
}

} // namespace

std::optional<qint64> dictdNumber(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        const ushort u = c.unicode();
        int digit = -1;
        if (u >= 'A' && u <= 'Z')
            digit = u - 'A';
        else if (u >= 'a' && u <= 'z')
            digit = u - 'a' + 26;
        else if (u >= '0' && u <= '9')
            digit = u - '0' + 52;
        else if (u == '+')
            digit = 62;
        else if (u == '/')
            digit = 63;
        if (digit < 0 || value > (qint64(1) << 56)) return std::nullopt;
        value = value * 64 + digit;
    }
    return value;
}

DictdEntry parseDictdEntry(const QString& indexHeadword, const QString& text) {
    DictdEntry entry;
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty()) return entry;

    const auto [header, pos] = splitHeader(lines.takeFirst());
    // The index lower-cases headwords; the header keeps the real spelling of the same word.
    entry.headword = header.compare(indexHeadword, Qt::CaseInsensitive) == 0 ? header : indexHeadword;
    entry.pos = pos;

    static const QRegularExpression numbered(QStringLiteral("^\\s*(\\d+)\\.\\s*(.*)$"));
    // A renderer quirk leaves the next sense's number at the end of a line: "anarquismo 2.".
    static const QRegularExpression trailingNumber(QStringLiteral("\\s+\\d+\\.$"));
    bool expectTranslation = true; // the first line of each sense holds its translations
    for (QString line : lines) {
        bool startsNext = false;
        if (const auto match = trailingNumber.match(line); match.hasMatch()) {
            line.truncate(match.capturedStart());
            startsNext = true;
        }
        if (const auto match = numbered.match(line); match.hasMatch()) {
            line = match.captured(2);
            expectTranslation = true;
        }
        line = line.trimmed();
        if (expectTranslation && !line.isEmpty()) {
            expectTranslation = false;
            if (!line.startsWith(QLatin1Char('('))) {
                const QStringList sense = splitSynonyms(cleanGloss(line));
                if (!sense.isEmpty()) entry.senses.append(sense);
            }
        }
        if (startsNext) expectTranslation = true;
    }
    return entry;
}

QList<DictdEntry> parseDictd(const QByteArray& index, const QByteArray& body) {
    QList<DictdEntry> entries;
    QSet<QString> seen; // the same headword may be listed twice for one body
    const QList<QByteArray> lines = index.split('\n');
    entries.reserve(lines.size());
    for (const QByteArray& raw : lines) {
        const QList<QByteArray> fields = raw.split('\t');
        if (fields.size() < 3) continue;
        const QString headword = QString::fromUtf8(fields[0]);
        if (headword.startsWith(QLatin1String("00database")) ||
            headword.startsWith(QLatin1String("00-database")))
            continue;
        const auto offset = dictdNumber(QString::fromLatin1(fields[1].trimmed()));
        const auto length = dictdNumber(QString::fromLatin1(fields[2].trimmed()));
        if (!offset || !length || *offset + *length > body.size()) continue;
        const QString key = headword + QLatin1Char('\t') + QString::fromLatin1(fields[1]);
        if (seen.contains(key)) continue;
        seen.insert(key);
        DictdEntry entry = parseDictdEntry(headword, QString::fromUtf8(body.mid(*offset, *length)));
        if (!entry.headword.isEmpty() && !entry.senses.isEmpty()) entries.append(std::move(entry));
    }
    return entries;
}

std::optional<QList<DictdEntry>> readDictd(const QString& dir, const QString& name) {
    const QByteArray index = readAll(dir + QLatin1Char('/') + name + QLatin1String(".index"));
    if (index.isEmpty()) return std::nullopt;
    QByteArray body = readAll(dir + QLatin1Char('/') + name + QLatin1String(".dict"));
    if (body.isEmpty()) {
        const auto unpacked = gunzip(readAll(dir + QLatin1Char('/') + name + QLatin1String(".dict.dz")));
        if (!unpacked) return std::nullopt;
        body = *unpacked;
    }
    return parseDictd(index, body);
}

} // namespace lg::packs
