#include "deck_import.h"

#include "core/study/study_sets.h"
#include "core/wire/deck_card.h"
#include "study/courses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <climits>

Q_LOGGING_CATEGORY(lgDeck, "lingrove.service.deck")

namespace lg::service {

namespace {

// Part of every digest: raising it re-imports all decks once (when the import rules change).
constexpr char kImportRules[] = "deck-import-1";

struct DeckFile {
    QString unit; // the file's base name, for cards that do not name their unit
    QByteArray bytes;
};

struct Placed {
    DeckCard card;
    int unitRank;
    QString unit;
    int freqKey;
    int order; // across the files, in file order
};

// The course's files in name order; false when one of them cannot be read.
bool readFiles(const QString& dir, QList<DeckFile>* files) {
    const QFileInfoList infos = QDir(dir).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : infos) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lgDeck) << "cannot read" << info.filePath();
            return false;
        }
        files->append({info.completeBaseName(), file.readAll()});
    }
    return true;
}

QString digestOf(const QList<DeckFile>& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(kImportRules));
    for (const DeckFile& f : files) {
        hash.addData(QByteArray(1, '\0') + f.unit.toUtf8() + QByteArray(1, '\0'));
        hash.addData(f.bytes);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The course's cards in teaching order: units in the order of the study sets (others after them,
// by name), then frequency rank (unranked last), then file order. False when a file is not a
// JSON array.
bool placeCards(const QString& course, const QList<DeckFile>& files, QList<Placed>* out) {
    const QStringList& sets = studySets(course);
    QSet<QString> seen;
    int order = 0;
    for (const DeckFile& f : files) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            qCWarning(lgDeck) << "not a JSON array of cards:" << course << f.unit << error.errorString();
            return false;
        }
        for (const QJsonValue& value : doc.array()) {
            std::optional<DeckCard> card = DeckCard::fromJson(value.toObject());
            if (!card || card->id.trimmed().isEmpty() || card->id.size() > 200) {
                qCWarning(lgDeck) << "card without a usable id skipped in" << course << f.unit;
                continue;
            }
            if (seen.contains(card->id)) {
                qCWarning(lgDeck) << "duplicate card id skipped:" << card->id;
                continue;
            }
            seen.insert(card->id);
            card->course = course; // the directory decides; a stray "course" must not move a card
            if (!card->unit) card->unit = f.unit;
            const QString unit = *card->unit;
            const qsizetype rank = sets.indexOf(unit);
            const int freqKey = card->freq > 0 ? card->freq : INT_MAX;
            out->append({std::move(*card), rank < 0 ? int(sets.size()) : int(rank), unit, freqKey, order++});
        }
    }
    std::stable_sort(out->begin(), out->end(), [](const Placed& a, const Placed& b) {
        if (a.unitRank != b.unitRank) return a.unitRank < b.unitRank;
        if (a.unit != b.unit) return a.unit < b.unit;
        if (a.freqKey != b.freqKey) return a.freqKey < b.freqKey;
        return a.order < b.order;
    });
    return true;
}

// Throws DatabaseError (the transaction rolled back) when a statement fails.
void writeCourse(Database& db, const QString& course, const QList<Placed>& cards, const QString& digest,
                 const QString& now) {
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE cards SET retired = 1 WHERE course = ? AND owner IS NULL"), {course});
    const QString upsert = QStringLiteral(
        "INSERT INTO cards (id, course, unit, position, freq, term, data, owner, created_at, retired) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, 0) ON CONFLICT (id) DO UPDATE SET course = excluded.course, "
        "unit = excluded.unit, position = excluded.position, freq = excluded.freq, term = excluded.term, "
        "data = excluded.data, retired = 0 WHERE cards.owner IS NULL");
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const DeckCard& c = cards[i].card;
        db.exec(upsert, {c.id, course, cards[i].unit, qint64(i), c.freq, c.term,
                         QString::fromUtf8(c.toJsonText()), now});
    }
    db.exec(
        QStringLiteral("INSERT INTO deck_imports (course, digest, imported_at) VALUES (?, ?, ?) ON CONFLICT "
                       "(course) DO UPDATE SET digest = excluded.digest, imported_at = excluded.imported_at"),
        {course, digest, now});
    tx.commit();
}

} // namespace

QList<DeckImport> importDecks(Database& db, const QString& contentDir, const QString& now) {
    QList<DeckImport> results;
    for (const QString& course : knownCourses()) {
        DeckImport result{course};
        const QString dir = contentDir + QStringLiteral("/deck/") + course;
        QList<DeckFile> files;
        if (!QFileInfo(dir).isDir() || !readFiles(dir, &files) || files.isEmpty()) {
            // Nothing readable: keep what was imported before rather than retire a whole course.
            results.append(result);
            continue;
        }
        const QString digest = digestOf(files);
        const auto previous =
            db.scalar(QStringLiteral("SELECT digest FROM deck_imports WHERE course = ?"), {course});
        QList<Placed> cards;
        if ((!previous || previous->toString() != digest) && placeCards(course, files, &cards)) {
            try {
                writeCourse(db, course, cards, digest, now);
                result.imported = true;
            } catch (const DatabaseError&) {
                // Logged with its cause; the course keeps what was imported before.
                qCWarning(lgDeck) << "import of" << course << "rolled back";
            }
        }
        result.cards = int(db.count(
            QStringLiteral("SELECT COUNT(*) FROM cards WHERE course = ? AND owner IS NULL AND retired = 0"),
            {course}));
        result.retired = int(db.count(
            QStringLiteral("SELECT COUNT(*) FROM cards WHERE course = ? AND owner IS NULL AND retired = 1"),
            {course}));
        if (result.imported)
            qCInfo(lgDeck).noquote() << QStringLiteral("deck %1: %2 cards imported, %3 retired")
                                            .arg(course)
                                            .arg(result.cards)
                                            .arg(result.retired);
        results.append(result);
    }
    return results;
}

} // namespace lg::service
