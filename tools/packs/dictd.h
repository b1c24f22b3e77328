#pragma once
// Reader of dictd databases (FreeDict's .index + .dict.dz pairs) and of the plain-text entries
// FreeDict renders into them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg::packs {

struct DictdEntry {
    QString headword;
    QString pos;               // as the source writes it, e.g. "s", "adj", "n, masc"; may be empty
    QList<QStringList> senses; // each sense a list of translations, markup already removed
};

// Offsets and lengths in a .index file are numbers in base 64 (A-Z a-z 0-9 + /).
[[nodiscard]] std::optional<qint64> dictdNumber(QStringView digits);

// The entries of a database given the text of its .index and its uncompressed .dict body.
// Index lines that are malformed or point outside the body are skipped, as are the
// "00database…" lines that only carry the database's own description.
[[nodiscard]] QList<DictdEntry> parseDictd(const QByteArray& index, const QByteArray& body);

// Parses one rendered entry: a header line "headword /ipa/ <pos>", then one sense per line,
// numbered "1. …" when there are several. Lines that follow a sense's first line are
// explanations in the source language and are dropped, as are parenthesised notes.
[[nodiscard]] DictdEntry parseDictdEntry(const QString& indexHeadword, const QString& text);

// Reads DIR/NAME.index and DIR/NAME.dict.dz (or an uncompressed NAME.dict); none when missing
// or unreadable.
[[nodiscard]] std::optional<QList<DictdEntry>> readDictd(const QString& dir, const QString& name);

} // namespace lg::packs
