// The pack format shared by the pack builder and its readers: gzip both ways, rows written and
// read back unchanged, the layout on disk, and damaged files read as errors.

#include "lang/pack/forms_map.h"
#include "lang/pack/gzip.h"
#include "lang/pack/pack_format.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace Qt::StringLiterals;

namespace {

// Checks the pack format from end to end. It covers gzip and gunzip with their output cap, and
// dictionary, example and forms rows sent through encodePack and read back with decodePack or
// readPackFile. It also pins the exact JSON written to disk and the way damaged or mistyped input
// is reported. sampleRows builds a fixed set of rows, and each round trip compares its result
// against a fresh call to it. unpackedJson gunzips a pack so that the layout can be compared byte
// for byte. Failure shows as an empty optional with an error text, or as PackState::Unreadable.
QList<DictRow> sampleRows() {
    // Every field is given, with both Latin and Cyrillic text, so non-ASCII UTF-8 is carried
    // through each text field.
    DictRow full{u"casa"_s,        u"noun"_s, u"f"_s,  1, u"house, home; household"_s,
                 u"дом, жилище"_s, u"casa"_s, u"lar"_s};
    // Only the headword is set, so every other field keeps its default; for the rank that default
    // is kNoRank, as rowsAsTheyMayBeWritten checks.
    DictRow bare;
    bare.t = u"ó"_s;
    // A hyphenated headword with a four-digit rank; the three trailing texts are left at their
    // defaults with {}.
    DictRow phrase{u"pequeno-almoço"_s, u"noun"_s, u"m"_s, 4711, u"breakfast"_s, {}, {}, {}};
    // Present but empty texts come back as present and empty, not as absent.
    DictRow empties{u"x"_s, u""_s, {}, 0, {}, u""_s, {}, u""_s};
    // Quotes, a backslash and a negative rank check JSON escaping, and check that a rank below
    // zero survives the trip.
    DictRow negative{u"\"quoted\" \\ back"_s, {}, {}, -3, u"a; b;"_s, {}, u"«aspas»"_s, {}};
    return {full, bare, phrase, empties, negative};
}

// An empty array on gunzip failure, so a layout comparison then fails as a plain mismatch instead
// of dereferencing an empty optional.
QByteArray unpackedJson(const QByteArray& pack) {
    return gunzip(pack).value_or(QByteArray());
}

} // namespace

class TestPackFormat : public QObject {
    Q_OBJECT

  private slots:
    void gzipRoundTrip() {
        // Fifty copies of a short non-ASCII row give an input long enough that cutting nine bytes
        // off the packed form still leaves a header.
        const QByteArray text = u"[{\"t\":\"pão\"}]"_s.toUtf8().repeated(50);
        const QByteArray packed = gzip(text);
        QVERIFY(packed.startsWith("\x1f\x8b\x08")); // a gzip member with deflate
        QCOMPARE(gunzip(packed), std::optional<QByteArray>(text));
        QCOMPARE(gzip(text), packed); // no time stamp or name: a rebuild gives the same file
        // Empty input must pack into a member that unpacks to an empty array, not to an error.
        QCOMPARE(gunzip(gzip(QByteArray())), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(gunzip(gzip(text, 0)), std::optional<QByteArray>(text)); // stored, not compressed
        QVERIFY(!gunzip("not gzip at all, just text").has_value());
        // The gzip trailer is eight bytes (CRC-32 and size), so removing nine takes the whole
        // trailer and one byte of compressed data.
        QVERIFY(!gunzip(packed.left(packed.size() - 9)).has_value()); // cut short
    }

    // gunzip's second argument caps the unpacked size: output of exactly the cap passes, one byte
    // more fails, and the count runs across concatenated members.
    void gunzipHandlesMembersAndTheCap() {
        const QByteArray a(1000, 'a');
        QCOMPARE(gunzip(gzip(a) + gzip("bc")), a + "bc");        // concatenated members (dictzip)
        QVERIFY(!gunzip(gzip(a) + "junk").has_value());          // trailing bytes
        QCOMPARE(gunzip(gzip(a), 1000), a);                      // exactly at the cap
        QVERIFY(!gunzip(gzip(a), 999).has_value());              // one byte over
        QVERIFY(!gunzip(gzip(a) + gzip("b"), 1000).has_value()); // over in the next member
        const QByteArray big(5 * 1024 * 1024, 'z');              // grows past its first guess
        // Two 5 MiB members must unpack to 10,485,760 bytes, which forces the output buffer to
        // grow past its first size.
        QCOMPARE(gunzip(gzip(big) + gzip(big))->size(), 2 * big.size());
        // A size field that lies (4 GB announced by a few bytes) is an error.
        QByteArray liar = gzip("tiny");
        // The last four bytes of a member hold its unpacked size modulo 2^32; all 0xff announces
        // 4,294,967,295 bytes for a four-byte text.
        liar.replace(liar.size() - 4, 4, QByteArray(4, '\xff'));
        QVERIFY(!gunzip(liar).has_value());
    }

    void dictionaryRowsRoundTrip() {
        QTemporaryDir dir;
        // packFileName turns a pack id into its file name; for "pt" this is "pt.json.gz".
        const QString path = dir.filePath(packFileName(u"pt"_s));
        QCOMPARE(path.section(u'/', -1), u"pt.json.gz"_s);
        // writeFileWhole returns an empty text on success, otherwise the error.
        QCOMPARE(writeFileWhole(path, encodePack(dictPackJson(sampleRows()))), QString());

        const PackContent content = readPackFile(path);
        QCOMPARE(content.state, PackState::Read);
        QString error;
        // The error text is only needed on failure, where QVERIFY2 prints it.
        const std::optional<QList<DictRow>> rows = dictRowsFromJson(content.value, &error);
        QVERIFY2(rows.has_value(), qPrintable(error));
        QCOMPARE(*rows, sampleRows());
    }

    void exampleRowsAndFormsRoundTrip() {
        const QList<ExampleRow> examples{{u"pt-en"_s, u"O gato dorme."_s, u"The cat sleeps."_s},
                                         {u"pt-ru"_s, u"Olá."_s, u"Привет."_s},
                                         {u"pt-en"_s, {}, {}}};
        const PackContent read = decodePack(encodePack(examplesPackJson(examples)));
        QCOMPARE(read.state, PackState::Read);
        QCOMPARE(exampleRowsFromJson(read.value), std::optional<QList<ExampleRow>>(examples));

        const QMap<QString, QString> forms{
            {u"кошкой"_s, u"кошка"_s}, {u"домами"_s, u"дом"_s}, {u"ёж"_s, u"ёж"_s}};
        const std::optional<FormsMap> map =
            FormsMap::fromJson(decodePack(encodePack(formsPackJson(forms))).value);
        QVERIFY(map.has_value());
        // size() counts entries; "ёж" maps to itself, and the prefix "кошк" below must not match
        // "кошкой".
        QCOMPARE(map->size(), size_t(forms.size()));
        for (auto it = forms.cbegin(); it != forms.cend(); ++it)
            QCOMPARE(map->value(it.key()), std::optional<QString>(it.value()));
        QVERIFY(!map->value(u"кошк"_s).has_value());
    }

    // The layout the shipped packs have: a reader of an older release reads what we write.
    void layoutOnDisk() {
        const DictRow ranked{u"casa"_s, u"noun"_s, u"f"_s, 12, u"house"_s, {}, {}, {}};
        DictRow unranked;
        unranked.t = u"y"_s;
        unranked.d = u"gloss"_s;
        // Keys come out in alphabetical order, and the unranked row writes neither "r" nor any
        // empty text, so fields left at their defaults are omitted.
        QCOMPARE(unpackedJson(encodePack(dictPackJson({ranked, unranked}))),
                 QByteArray("[{\"e\":\"house\",\"g\":\"f\",\"p\":\"noun\",\"r\":12,\"t\":\"casa\"},"
                            "{\"d\":\"gloss\",\"t\":\"y\"}]"));
        QCOMPARE(unpackedJson(encodePack(examplesPackJson({{u"pt-en"_s, u"a"_s, u"b"_s}}))),
                 QByteArray("[{\"d\":\"b\",\"p\":\"pt-en\",\"s\":\"a\"}]"));
        QCOMPARE(unpackedJson(encodePack(formsPackJson({{u"b"_s, u"a"_s}}))), QByteArray("{\"b\":\"a\"}"));
        // A row without "r" reads back with this rank, so the value is pinned along with the
        // layout.
        QCOMPARE(kNoRank, 99999);
    }

    void rowsAsTheyMayBeWritten() {
        // Five elements: an object with a fractional rank and two nulls, a text, a number, an
        // object with only a negative fractional rank, and an empty object.
        const QJsonArray array{
            QJsonObject{{"t", "a"}, {"r", 7.9}, {"ru", QJsonValue::Null}, {"e", QJsonValue::Null}},
            u"not a row"_s, 5, QJsonObject{{"r", -2.5}}, QJsonObject{}};
        const std::optional<QList<DictRow>> rows = dictRowsFromJson(array);
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), qsizetype(3)); // elements that are not objects are skipped
        QCOMPARE(rows->at(0).r, 7);           // truncated
        QVERIFY(!rows->at(0).ru.has_value());
        // A null "e" reads as an empty text, whereas a null "ru" reads as absent.
        QCOMPARE(rows->at(0).e, QString());
        // -2.5 is truncated toward zero, giving -2.
        QCOMPARE(rows->at(1).r, -2);
        QCOMPARE(rows->at(2), DictRow());
        QCOMPARE(rows->at(2).r, kNoRank);
        // A rank far beyond 32 bits is clamped to the largest qint32 rather than wrapped.
        QCOMPARE(DictRow::fromJson(QJsonObject{{"r", 1e12}})->r, std::numeric_limits<qint32>::max());
    }

    void rowsOfWrongTypesAreErrors_data() {
        QTest::addColumn<QJsonValue>("document");
        QTest::addColumn<QString>("message");
        QTest::newRow("headword a number")
            << QJsonValue(QJsonArray{QJsonObject{{"t", 5}}}) << "pack row: \"t\" is not a text";
        QTest::newRow("rank a text") << QJsonValue(
                                            QJsonArray{QJsonObject{{"t", "a"}}, QJsonObject{{"r", "12"}}})
                                     << "pack row: \"r\" is not a number";
        QTest::newRow("meaning a list")
            << QJsonValue(QJsonArray{QJsonObject{{"ru", QJsonArray{}}}}) << "pack row: \"ru\" is not a text";
        QTest::newRow("gloss an object")
            << QJsonValue(QJsonArray{QJsonObject{{"d", QJsonObject{}}}}) << "pack row: \"d\" is not a text";
        // An object at the top level, where a list of rows is required.
        QTest::newRow("not a list") << QJsonValue(QJsonObject{{"t", "casa"}})
                                    << "the dictionary pack is not a list";
    }
    void rowsOfWrongTypesAreErrors() {
        QFETCH(QJsonValue, document);
        QFETCH(QString, message);
        QString error;
        // Each case expects no rows at all, together with a message that names the offending key
        // and the type it needed.
        QVERIFY(!dictRowsFromJson(document, &error).has_value());
        QCOMPARE(error, message);
    }

    void exampleRowsOfWrongTypesAreErrors() {
        QString error;
        QVERIFY(!exampleRowsFromJson(QJsonArray{QJsonObject{{"s", true}}}, &error).has_value());
        QCOMPARE(error, u"examples row: \"s\" is not a text"_s);
        // The same error text is reused, and the second failure replaces the first message.
        QVERIFY(!exampleRowsFromJson(QJsonObject{}, &error).has_value());
        QCOMPARE(error, u"the examples pack is not a list"_s);
    }

    void damagedFilesReadAsErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("cap");
        // One well-formed pack from which most damaged variants are cut or altered.
        const QByteArray good = encodePack(dictPackJson(sampleRows()));
        QByteArray badCrc = good;
        // Six bytes from the end lies inside the four CRC-32 bytes of the trailer, so a single
        // flipped bit breaks the checksum and leaves the size field alone.
        badCrc[good.size() - 6] = char(badCrc[good.size() - 6] ^ 0x01);
        QByteArray badBody = good;
        // Byte 20 lies past the ten-byte gzip header, inside the compressed data.
        badBody[20] = char(badBody[20] ^ 0x55);
        QTest::newRow("empty") << QByteArray() << kMaxPackBytes;
        QTest::newRow("the magic only") << QByteArray("\x1f\x8b") << kMaxPackBytes;
        // The first ten bytes are exactly the fixed gzip header, with no compressed data after it.
        QTest::newRow("header without data") << good.left(10) << kMaxPackBytes;
        // chopped(8) removes the whole trailer; chopped(1) on the next row leaves it one byte
        // short.
        QTest::newRow("cut before the trailer") << good.chopped(8) << kMaxPackBytes;
        QTest::newRow("cut inside the trailer") << good.chopped(1) << kMaxPackBytes;
        QTest::newRow("wrong checksum") << badCrc << kMaxPackBytes;
        QTest::newRow("damaged data") << badBody << kMaxPackBytes;
        QTest::newRow("trailing bytes") << good + "\n" << kMaxPackBytes;
        // Unpacked JSON is rejected even though it is a valid dictionary document; a pack must be
        // gzip.
        QTest::newRow("plain JSON") << dictPackJson(sampleRows()).toJson() << kMaxPackBytes;
        QTest::newRow("gzip of text") << gzip("casa: house") << kMaxPackBytes;
        // The gzip frame is sound, but the unpacked bytes are not valid UTF-8.
        QTest::newRow("gzip of bad UTF-8") << gzip("[{\"t\":\"ca\xff\xfe\"}]") << kMaxPackBytes;
        // A cap of 100 bytes is smaller than the unpacked sample rows.
        QTest::newRow("beyond the cap") << good << qint64(100);
    }
    void damagedFilesReadAsErrors() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, cap);
        // Decoding in memory and reading the same bytes from a file must both give Unreadable
        // under the same cap.
        QCOMPARE(decodePack(bytes, cap).state, PackState::Unreadable);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"pt.json.gz"_s);
        QCOMPARE(writeFileWhole(path, bytes), QString());
        QCOMPARE(readPackFile(path, cap).state, PackState::Unreadable);
    }

    // Every shorter file is an error, and no single changed byte crashes the reader (a change
    // in the gzip header's time or system byte still reads).
    void everyCutAndEveryChangedByte() {
        const QList<DictRow> rows = sampleRows();
        const QByteArray good = encodePack(dictPackJson(rows));
        // Every proper prefix, from empty up to one byte short, must be unreadable.
        for (qsizetype cut = 0; cut < good.size(); ++cut)
            QVERIFY2(decodePack(good.left(cut)).state == PackState::Unreadable,
                     qPrintable(QString::number(cut)));
        int read = 0;
        for (qsizetype at = 0; at < good.size(); ++at) {
            // Three masks flip the lowest bit, the highest bit and all eight bits at every
            // position.
            for (const char flip : {char(0x01), char(0x80), char(0xff)}) {
                QByteArray changed = good;
                changed[at] = char(changed[at] ^ flip);
                const PackContent content = decodePack(changed);
                // A changed file that still decodes must give exactly the original rows.
                if (content.state != PackState::Read) continue;
                ++read;
                QCOMPARE(dictRowsFromJson(content.value), std::optional<QList<DictRow>>(rows));
            }
        }
        QVERIFY(read > 0); // the header's time and system bytes
    }

    void missingFile() {
        QTemporaryDir dir;
        // An absent file is reported as Missing, kept apart from Unreadable.
        QCOMPARE(readPackFile(dir.filePath(u"none.json.gz"_s)).state, PackState::Missing);
    }

    void catalogueRecords() {
        QCOMPARE(packTitles().size(), 4);
        QCOMPARE(packTitles().first(), (std::pair<QString, QString>{u"pt"_s, u"Portuguese dictionary"_s}));
        QVERIFY(isPackId(u"ru_forms"_s));
        // "../pt" is refused, so a path-like text is not accepted as a pack id.
        QVERIFY(!isPackId(u"../pt"_s));
        // 460,415 bytes is 0.46 million, shown as 0.5, and 6,149,999 is shown as 6.1; megabytes
        // here are millions of bytes, rounded to one decimal place.
        QCOMPARE(packMegabytes(460415), 0.5);
        QCOMPARE(packMegabytes(6'149'999), 6.1);

        const CatalogueRecord record{u"pt"_s, u"Portuguese dictionary"_s, 24110, 0.5};
        // A record must survive toJson and fromJson unchanged, and catalogueJson must write each
        // record as toJson does.
        QCOMPARE(CatalogueRecord::fromJson(record.toJson()), std::optional<CatalogueRecord>(record));
        QCOMPARE(catalogueJson({record}).array().first().toObject(), record.toJson());
        // Rejected records: entries given as text, as a negative number or as a fraction, negative
        // megabytes, and no id.
        for (const QJsonObject& bad : {QJsonObject{{"id", "pt"}, {"entries", "many"}, {"megabytes", 1}},
                                       QJsonObject{{"id", "pt"}, {"entries", -1}, {"megabytes", 1}},
                                       QJsonObject{{"id", "pt"}, {"entries", 1.5}, {"megabytes", 1}},
                                       QJsonObject{{"id", "pt"}, {"entries", 1}, {"megabytes", -0.1}},
                                       QJsonObject{{"entries", 1}, {"megabytes", 1}}})
            QVERIFY2(!CatalogueRecord::fromJson(bad).has_value(), QJsonDocument(bad).toJson().constData());
    }
};

QTEST_GUILESS_MAIN(TestPackFormat)
#include "test_pack_format.moc"
