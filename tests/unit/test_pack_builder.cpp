// The pack builder: its source readers (dictd, lttoolbox, hunspell, our TSV and lists), the
// merging and ranking of rows, and the files a build writes.

#include "lang/pack/gzip.h"
#include "lang/pack/pack_format.h"
#include "lang/apertium/dictionaries.h"
#include "packs/build_run.h"
#include "packs/content.h"
#include "packs/dictd.h"
#include "lang/hunspell/hunspell_forms.h"
#include "lang/apertium/lttoolbox.h"
#include "packs/rows.h"
#include "packs/run_together.h"
#include "packs/scan.h"
#include "packs/text_clean.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace lg;
using namespace lg::packs;

namespace {

// Compiled with `lt-comp lr` (lttoolbox 3.7) from this bilingual dictionary:
//   casa<n><f> : house<n>          casa<n><f> : home<n>
//   lar<n> : home<n>               (r="RL": absent in this direction)
//   pequeno<b/>almoço<n><m> : breakfast<n>
//   falar<vblex> : speak<vblex>
//   <re>[0-9]+</re><num> : <num>    (a loop, as in real dictionaries)
const unsigned char kBidixBin[] = {
    0x4c, 0x54, 0x54, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01, 0x40, 0x6e,
    0x01, 0x40, 0x6d, 0x01, 0x40, 0x66, 0x05, 0x40, 0x76, 0x40, 0x62, 0x40, 0x6c, 0x40, 0x65, 0x40, 0x78,
    0x03, 0x40, 0x6e, 0x40, 0x75, 0x40, 0x6d, 0x2b, 0x05, 0x05, 0x40, 0x68, 0x40, 0x6d, 0x40, 0x66, 0x40,
    0x74, 0x40, 0x78, 0x40, 0x7a, 0x40, 0x66, 0x40, 0x78, 0x04, 0x40, 0x6a, 0x02, 0x04, 0x40, 0x78, 0x40,
    0x72, 0x40, 0x66, 0x40, 0x6a, 0x04, 0x04, 0x02, 0x05, 0x40, 0x75, 0x40, 0x67, 0x40, 0x6a, 0x40, 0x77,
    0x40, 0x76, 0x40, 0x6a, 0x40, 0x7a, 0x40, 0x66, 0x40, 0x6a, 0x40, 0x70, 0x40, 0x73, 0x40, 0x6b, 0x40,
    0x74, 0x40, 0x66, 0x25, 0x40, 0x78, 0x40, 0x66, 0x40, 0x79, 0x40, 0x71, 0x04, 0x40, 0x72, 0x05, 0x40,
    0x74, 0x05, 0x40, 0xec, 0x05, 0x04, 0x05, 0x03, 0x05, 0x40, 0x6b, 0x40, 0x78, 0x40, 0x66, 0x40, 0x75,
    0x40, 0x71, 0x40, 0x6a, 0x40, 0x66, 0x40, 0x66, 0x40, 0x77, 0x40, 0x70, 0x01, 0x01, 0x35, 0x35, 0x36,
    0x36, 0x37, 0x37, 0x38, 0x38, 0x39, 0x39, 0x3a, 0x3a, 0x3b, 0x3b, 0x3c, 0x3c, 0x3d, 0x3d, 0x3e, 0x3e,
    0x00, 0x00, 0x01, 0x0d, 0x40, 0x6d, 0x40, 0x61, 0x40, 0x69, 0x40, 0x6e, 0x40, 0x40, 0x40, 0x73, 0x40,
    0x74, 0x40, 0x61, 0x40, 0x6e, 0x40, 0x64, 0x40, 0x61, 0x40, 0x72, 0x40, 0x64, 0x4c, 0x54, 0x54, 0x44,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x08, 0x1f, 0x0d, 0x01, 0x01, 0x0a, 0x02,
    0x0f, 0x03, 0x06, 0x04, 0x01, 0x04, 0x01, 0x04, 0x01, 0x04, 0x01, 0x04, 0x01, 0x04, 0x01, 0x04, 0x01,
    0x04, 0x01, 0x04, 0x01, 0x04, 0x01, 0x02, 0x04, 0x01, 0x0c, 0x04, 0x01, 0x1b, 0x04, 0x0b, 0x20, 0x00,
    0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01,
    0x00, 0x01, 0x04, 0x02, 0x03, 0x04, 0x04, 0x05, 0x01, 0x0d, 0x05, 0x01, 0x1c, 0x05, 0x00, 0x01, 0x04,
    0x04, 0x01, 0x08, 0x04, 0x01, 0x0e, 0x04, 0x01, 0x1d, 0x04, 0x01, 0x05, 0x04, 0x01, 0x09, 0x04, 0x01,
    0x0f, 0x04, 0x01, 0x1e, 0x04, 0x01, 0x06, 0x16, 0x01, 0x0a, 0x15, 0x01, 0x10, 0x02, 0x01, 0x1f, 0x13,
    0x01, 0x11, 0x01, 0x01, 0x12, 0x01, 0x01, 0x13, 0x01, 0x01, 0x14, 0x01, 0x01, 0x15, 0x01, 0x01, 0x16,
    0x01, 0x01, 0x17, 0x01, 0x01, 0x16, 0x01, 0x01, 0x18, 0x01, 0x01, 0x19, 0x09,
};

const unsigned char kAnalyserBin[] = {
    0x4c, 0x54, 0x54, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1a, 0x40, 0x61, 0x40,
    0x62, 0x40, 0x63, 0x40, 0x64, 0x40, 0x65, 0x40, 0x66, 0x40, 0x67, 0x40, 0x68, 0x40, 0x69, 0x40,
    0x6a, 0x40, 0x6b, 0x40, 0x6c, 0x40, 0x6d, 0x40, 0x6e, 0x40, 0x6f, 0x40, 0x70, 0x40, 0x71, 0x40,
    0x72, 0x40, 0x73, 0x40, 0x74, 0x40, 0x75, 0x40, 0x76, 0x40, 0x77, 0x40, 0x78, 0x40, 0x79, 0x40,
    0x7a, 0x07, 0x01, 0x40, 0x6e, 0x01, 0x40, 0x66, 0x02, 0x40, 0x73, 0x40, 0x67, 0x02, 0x40, 0x70,
    0x40, 0x6c, 0x05, 0x40, 0x76, 0x40, 0x62, 0x40, 0x6c, 0x40, 0x65, 0x40, 0x78, 0x03, 0x40, 0x70,
    0x40, 0x72, 0x40, 0x69, 0x02, 0x40, 0x70, 0x33, 0x0d, 0x07, 0x07, 0x40, 0x68, 0x40, 0x68, 0x07,
    0x06, 0x07, 0x05, 0x07, 0x04, 0x40, 0x7a, 0x06, 0x07, 0x03, 0x40, 0x6a, 0x40, 0x6a, 0x40, 0x7a,
    0x40, 0x7a, 0x07, 0x40, 0x79, 0x07, 0x02, 0x07, 0x01, 0x07, 0x00, 0x01, 0x0d, 0x40, 0x6d, 0x40,
    0x61, 0x40, 0x69, 0x40, 0x6e, 0x40, 0x40, 0x40, 0x73, 0x40, 0x74, 0x40, 0x61, 0x40, 0x6e, 0x40,
    0x64, 0x40, 0x61, 0x40, 0x72, 0x40, 0x64, 0x4c, 0x54, 0x54, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x0b, 0x0d, 0x01, 0x07, 0x01, 0x01, 0x01, 0x01, 0x01, 0x08, 0x01,
    0x01, 0x01, 0x01, 0x03, 0x02, 0x01, 0x03, 0x02, 0x04, 0x03, 0x01, 0x03, 0x03, 0x01, 0x03, 0x03,
    0x01, 0x0a, 0x03, 0x01, 0x04, 0x03, 0x01, 0x06, 0x02, 0x01, 0x0b, 0x02, 0x00, 0x01, 0x0c, 0x09,
};

// (kAnalyserBin: an analyser with the paradigm casa/casas → casa<n><f><sg|pl> and the form casa →
// casar<vblex><pri><p3><sg>.)

QByteArray bytes(const unsigned char* data, size_t size) {
    // Copies exactly `size` bytes, so the zero bytes inside both transducer tables stay in the
    // array instead of ending it as a C string would.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Offsets and lengths of a .index file are written in base 64.
QString base64Number(qint64 value) {
    // Digit i stands for the value i: 'A' is 0, 'a' is 26, '/' is 63, in the order dictd index
    // files use.
    static const QString digits =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString out;
    do {
        // The remainder is the lowest digit and is prepended, so digits come out most significant
        // first: 64 gives 'A' with 1 left, then 'B', so "BA".
        out.prepend(digits[static_cast<int>(value % 64)]);
        value /= 64;
    } while (value > 0);
    return out;
}

// Writes DIR/freedict-NAME.index and .dict.dz holding the given entries (headword, text).
void writeDictd(const QString& dir, const QString& name, const QList<std::pair<QString, QString>>& entries,
                const QString& extraIndex = {}) {
    // Creates the whole directory chain. The share trees of the build tests do not exist before
    // this call.
    QDir().mkpath(dir);
    // The body opens with a database-info block, and the first index line points at it. Each
    // entry's offset is the body size before its text is appended, so this block holds offset 0
    // and real entries start after its 34 bytes (offset "i").
    QByteArray body = "00-database-info\nA test database.\n";
    QString index = QStringLiteral("00databaseinfo\tA\t") + base64Number(body.size()) + QLatin1Char('\n');
    for (const auto& [headword, text] : entries) {
        const QByteArray utf8 = text.toUtf8();
        // The length is the UTF-8 byte count, not the QString length. The IPA letters in the
        // headers take several bytes each, and the index addresses bytes of the decompressed body.
        index += headword + QLatin1Char('\t') + base64Number(body.size()) + QLatin1Char('\t') +
                 base64Number(utf8.size()) + QLatin1Char('\n');
        body += utf8;
    }
    // Appended verbatim after the real entries, so a test can add an index line whose offset or
    // length points anywhere, even past the body.
    index += extraIndex;
    // The files are named freedict-NAME, so readers are given the base name "freedict-NAME" and
    // the directory separately.
    QFile indexFile(dir + QStringLiteral("/freedict-%1.index").arg(name));
    // QVERIFY inside a helper only returns from the helper. The calling test records the failure
    // but keeps running with a missing file.
    QVERIFY(indexFile.open(QIODevice::WriteOnly));
    indexFile.write(index.toUtf8());
    QFile dictFile(dir + QStringLiteral("/freedict-%1.dict.dz").arg(name));
    QVERIFY(dictFile.open(QIODevice::WriteOnly));
    // The whole body is compressed as one gzip stream, and the index offsets refer to the
    // uncompressed bytes.
    dictFile.write(gzip(body));
}

// Creates the parent directories first, then writes the text as UTF-8, replacing any earlier file
// at the path.
void writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A built pack as the program reads it.
QJsonDocument readPack(const QString& path) {
    // Reads through the same path the program uses, so a pack the program cannot read gives a null
    // document. Callers check that with isNull.
    const PackContent content = readPackFile(path);
    if (content.state != PackState::Read) return {};
    // Packs are either a JSON array (dictionary and example rows) or an object (word forms), and
    // the document keeps whichever it got.
    return content.value.isArray() ? QJsonDocument(content.value.toArray())
                                   : QJsonDocument(content.value.toObject());
}

// Hunspell affix rules. U and R are prefixes, and S, D, A and B are suffixes. The Y or N after a
// flag says whether the class combines with affixes of the other kind. S adds "es" after s, x or z
// and "s" otherwise. D turns a final y after a consonant into "ied". The Cyrillic A rules strip
// the final а, and B appends after a consonant.
const char* kAff = R"(SET UTF-8
PFX U Y 1
PFX U   0     un    .
PFX R N 1
PFX R   0     re    .
SFX S Y 2
SFX S   0     es    [sxz]
SFX S   0     s     [^sxz]
SFX D N 2
SFX D   y     ied   [^aeiou]y
SFX D   0     ed    [aeiou]y
SFX A Y 3
SFX A   а     ой    [^ц]а
SFX A   а     и     [^ц]а
SFX A   а     у     а
SFX B Y 2
SFX B   0     а     [^аеиоуыэюя]
SFX B   0     ами   [^аеиоуыэюя]
)";

// A Portuguese dictionary in hunspell's form: plurals by flag p, verbs by their morphology.
const char* kPtAff = "SET UTF-8\nSFX p Y 1\nSFX p 0 s .\n";
// The entries are the pieces the run-together tests split into. For example "do" and "simetria"
// make "dosimetria" splittable, and the hyphenated stems supply the spellings that mended tokens
// must take.
const char* kPtDic =
    "25\ncasa/p\tpo:nc\nfloco/p\nde\nneve\nabaixar\t[CAT=v,T=inf]\nlembrar\t[CAT=v,T=inf]\n"
    "negar\t[CAT=v,T=inf]\nrecém\ncasado/p\nrecém-casado/p\nguarda\nchuva/p\nguarda-chuva/p\n"
    "micro-ondas\na\ne\nse\nácido/p\nsimetria\ndo\nimune\nauto\nviscosa\nmente\nbarco\nsalva-vidas\n";

// The mender as a build sets it up: the dictionary, a word list, and phrases of the sources.
RunTogetherMender ptMender() {
    // Loads the Portuguese affix and dictionary text into hunspell so the mender can test which
    // tokens are words and which pieces they split into.
    HunspellForms pt;
    pt.load(kPtAff, QByteArray(kPtDic));
    RunTogetherMender mender;
    mender.setHunspell(pt);
    // Words here count as known even when hunspell rejects them. "dosimetria" stays Known although
    // the phrase "do simetria" is also added below.
    mender.addKnownWords({"dosimetria", "cor", "rosa"});
    // Phrases as sources spell them. The hyphenated and spaced variants let the rows check which
    // spelling wins when the dictionary and a source disagree.
    for (const char* phrase : {"floco de neve", "guarda chuva", "auto-imune", "viscosa mente",
                               "barco salvavidas", "cor-de-rosa", "do simetria"})
        mender.addPhrase(QString::fromUtf8(phrase));
    return mender;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table whose rows are
// run one by one through the test of the same name without the suffix.
class TestPackBuilder : public QObject {
    Q_OBJECT

  private slots:
    void dictdNumbers_data();
    void dictdNumbers();
    void dictdReadsRenderedEntries();
    void bidixPathsOfACompiledDictionary();
    void analyserLooksUpForms();
    void damagedTransducerIsRefused();
    void pivotRanksByAgreement();
    void russianThroughEnglish_data();
    void russianThroughEnglish();
    void hunspellExpansion_data();
    void hunspellExpansion();
    void hunspellAcceptsExactlyItsForms();
    void runTogetherWords_data();
    void runTogetherWords();
    void runTogetherWordsInAText();
    void synonymsAndSenses();
    void draftsMergeAndRank();
    void sentencePairsAndWordList();
    void fullBuildWritesThePackFormat();
    void scanOfBuiltPacks();
    void arguments_data();
    void arguments();
};

// Each row gives base-64 digits and the value dictdNumber should read from them, with -1 meaning
// it must refuse them.
void TestPackBuilder::dictdNumbers_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << "A" << qint64(0);
    QTest::newRow("last digit") << "/" << qint64(63);
    QTest::newRow("two digits") << "BA" << qint64(64);
    // Traced with the digit order: C is 2, 9 is 61 and i is 34, giving 2·4096 + 61·64 + 34 =
    // 12130.
    QTest::newRow("three digits") << "C9i" << qint64(2 * 4096 + 61 * 64 + 34);
    QTest::newRow("not a digit") << "A*" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestPackBuilder::dictdNumbers() {
    QFETCH(QString, digits);
    QFETCH(qint64, value);
    // value_or(-1) turns an empty result into -1, so the refusal rows compare with the same column
    // as the numbers.
    QCOMPARE(dictdNumber(digits).value_or(-1), value);
}

void TestPackBuilder::dictdReadsRenderedEntries() {
    // The temporary directory and its files are deleted when the test ends.
    QTemporaryDir dir;
    writeDictd(dir.path(), QStringLiteral("por-eng"),
               {
                   {"gato", "gato /ɡˈatʊ/\ncat\n"},
                   // Numbered senses, markup, a note line, and the next number left at a line's end.
                   {"banco", "banco /bˈɐ̃ŋkʊ/ <n, masc>\n1. bank, <b>bench</b>\n(a note)\n2. stool; seat 3.\n"
                             "(only an explanation)\n"},
                   // The index lower-cases; the header keeps the capital.
                   {"agosto", "Agosto /ˌɐɡˈoʃtʊ/\nAugust\n"},
                   // A second line is an explanation in the source language, not a translation.
                   {"rato", "rato <n>\nmouse, rat (animal)\npequeno roedor\n"},
                   {"vazio", "vazio /x/\n(nothing but a note)\n"},
               },
               QStringLiteral("fora\tBAAA\tB\n")); // points past the body
    // Takes the directory and the base file name, and reads the .index and .dict.dz pair that
    // writeDictd made.
    const auto entries = readDictd(dir.path(), QStringLiteral("freedict-por-eng"));
    QVERIFY(entries.has_value());
    QCOMPARE(entries->size(), 4); // "vazio" has no translation, "fora" no body
    // Entries come back in index order, minus those dropped, so positions 0 to 3 are gato, banco,
    // agosto and rato.
    QCOMPARE(entries->at(0).headword, QStringLiteral("gato"));
    QCOMPARE(entries->at(0).senses, (QList<QStringList>{{"cat"}}));
    QCOMPARE(entries->at(1).pos, QStringLiteral("n, masc"));
    // Synonyms of one numbered sense share a list. The bold markup is stripped, and the
    // parenthesised note line adds nothing.
    QCOMPARE(entries->at(1).senses, (QList<QStringList>{{"bank", "bench"}, {"stool", "seat"}}));
    QCOMPARE(entries->at(2).headword, QStringLiteral("Agosto"));
    QCOMPARE(entries->at(3).senses, (QList<QStringList>{{"mouse", "rat (animal)"}}));
    // A base name with no files gives an empty optional rather than an empty list.
    QVERIFY(!readDictd(dir.path(), QStringLiteral("missing")).has_value());
}

// Reads the compiled bilingual transducer and checks both its raw paths and the entries derived
// from them.
void TestPackBuilder::bidixPathsOfACompiledDictionary() {
    QString error;
    const auto file = readLttoolbox(bytes(kBidixBin, sizeof kBidixBin), &error);
    // On failure, the error text from readLttoolbox becomes the test's failure message.
    QVERIFY2(file.has_value(), qPrintable(error));
    QCOMPARE(file->sections.size(), 1);
    // The single section's name is the one lt-comp gives to the main section with its standard
    // type.
    QCOMPARE(file->sections[0].name, QStringLiteral("main@standard"));

    // Paths keep the tags inline in angle brackets, and the blank <b/> of the multi-word entry
    // reads as a plain space.
    const QList<LtPath> paths = enumeratePaths(*file, file->sections[0]);
    QVERIFY(paths.contains(LtPath{"casa<n><f>", "house<n>"}));
    QVERIFY(paths.contains(LtPath{"pequeno almoço<n><m>", "breakfast<n>"}));
    QVERIFY(!paths.contains(LtPath{"lar<n>", "home<n>"})); // right-to-left only

    // Each entry is flattened to "left|tags > right|tags", so one contains check covers both words
    // and both tag lists.
    QStringList entries;
    for (const BidixEntry& e : bidixEntries(*file))
        entries.append(e.left + "|" + e.leftTags.join(',') + " > " + e.right + "|" + e.rightTags.join(','));
    // The number loop is walked once: its path is finite, and numbers never become entries later.
    QVERIFY(entries.contains("casa|n,f > house|n"));
    QVERIFY(entries.contains("casa|n,f > home|n"));
    QVERIFY(entries.contains("pequeno almoço|n,m > breakfast|n"));
    QVERIFY(entries.contains("falar|vblex > speak|vblex"));
    // Checked on the flattened strings, so no entry of any translation has "lar" on the left.
    QVERIFY(std::none_of(entries.cbegin(), entries.cend(),
                         [](const QString& e) { return e.startsWith("lar|"); }));
}

void TestPackBuilder::analyserLooksUpForms() {
    // Called without an error pointer, which the reader accepts.
    const auto file = readLttoolbox(bytes(kAnalyserBin, sizeof kAnalyserBin));
    QVERIFY(file.has_value());
    const LtTransducer& main = file->sections.first();
    // A lookup must consume the whole form and returns full analyses with lemma and tags.
    QCOMPARE(lookup(*file, main, "casas"), QStringList{"casa<n><f><pl>"});
    QStringList readings = lookup(*file, main, "casa");
    // Sorted because the test does not fix the order of the two readings.
    readings.sort();
    QCOMPARE(readings, (QStringList{"casa<n><f><sg>", "casar<vblex><pri><p3><sg>"}));
    // Lookups match the whole form only: neither a longer string nor a prefix of a known form
    // gives a reading.
    QVERIFY(lookup(*file, main, "casaz").isEmpty());
    QVERIFY(lookup(*file, main, "cas").isEmpty());
    // Splits at the tags, giving the lemma and the tag names without brackets. A string without
    // tags comes back whole with no tags.
    QCOMPARE(splitLemma("casar<vblex><pri>"), (std::pair<QString, QStringList>{"casar", {"vblex", "pri"}}));
    QCOMPARE(splitLemma("sem etiqueta"), (std::pair<QString, QStringList>{"sem etiqueta", {}}));
}

void TestPackBuilder::damagedTransducerIsRefused() {
    const QByteArray whole = bytes(kBidixBin, sizeof kBidixBin);
    // Each cut keeps a different amount of the file: the four header bytes, 40 bytes, half, and
    // all but the last three bytes. Each truncated input must be refused.
    for (const qsizetype cut : {qsizetype(4), qsizetype(40), whole.size() / 2, whole.size() - 3}) {
        QString error;
        // The cut length is the failure message, so a failing run names the truncation that got
        // through.
        QVERIFY2(!readLttoolbox(whole.left(cut), &error).has_value(), qPrintable(QString::number(cut)));
        // A refusal must also explain itself through the error text.
        QVERIFY(!error.isEmpty());
    }
}

void TestPackBuilder::pivotRanksByAgreement() {
    // Portuguese–Spanish entries. Their Spanish side is joined to the left side of the
    // Spanish–English entries below.
    const QList<BidixEntry> ptEs{
        {"lar", {"n", "m"}, "hogar", {"n"}},
        {"lar", {"n", "m"}, "casa", {"n"}},
        {"Lisboa", {"np"}, "Lisboa", {"np"}}, // names are not meanings
        {"saudade", {"n", "f"}, "añoranza", {"n"}},
    };
    // Spanish–English entries. "añoranza" appears only as a verb here, while the entry above has
    // it as a noun.
    const QList<BidixEntry> esEn{
        {"hogar", {"n", "m"}, "home", {"n"}}, {"casa", {"n", "f"}, "house", {"n"}},
        {"casa", {"n", "f"}, "home", {"n"}},  {"casar", {"vblex"}, "marry", {"vblex"}},
        {"Lisboa", {"np"}, "Lisbon", {"np"}}, {"añoranza", {"vblex"}, "long", {"vblex"}},
    };
    QList<BidixEntry> unmatched;
    // Entries whose middle word finds no English match are collected in `unmatched` rather than
    // dropped silently.
    const QList<PivotMeaning> meanings = ApertiumPivot::chain(ptEs, esEn, &unmatched);
    QCOMPARE(meanings.size(), 1);
    QCOMPARE(meanings[0].lemma, QStringLiteral("lar"));
    QCOMPARE(meanings[0].tags, (QStringList{"n", "m"}));
    // "home" comes first because two Spanish words, hogar and casa, lead to it, while only casa
    // leads to "house".
    QCOMPARE(meanings[0].english, (QStringList{"home", "house"})); // both Spanish words say "home"
    // The Spanish word has English only for another part of speech.
    QCOMPARE(unmatched.size(), 1);
    QCOMPARE(unmatched[0].left, QStringLiteral("saudade"));
}

void TestPackBuilder::russianThroughEnglish_data() {
    // Each row gives an English gloss, its part of speech, and the Russian expected through the
    // English–Russian dictionary, or nothing.
    QTest::addColumn<QString>("english"); // senses "; ", synonyms ", "
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QString>("russian"); // "" for none
    QTest::newRow("one word, one sense") << "apple" << "noun" << "яблоко";
    QTest::newRow("one word of several senses") << "rubbish" << "noun" << "";
    QTest::newRow("an unconfirmed synonym is not enough") << "garbage, rubbish, waste; refuse" << "noun" << "";
    // Both "country" and "land" have страна in their first sense, so two synonyms agree and it is
    // accepted.
    QTest::newRow("two synonyms agree") << "country, land; realm" << "noun" << "страна";
    // "work" first gives работать and only later работа, while "labour" gives работа. First senses
    // disagree, so nothing is chosen.
    QTest::newRow("only the entries' first senses vote") << "work, labour" << "noun" << "";
    QTest::newRow("a noun is not a verb") << "doubt" << "noun" << "";
    QTest::newRow("a verb is a verb") << "to doubt" << "verb" << "сомневаться, усомниться";
    QTest::newRow("a noun is not an adjective") << "fine" << "noun" << "";
    QTest::newRow("an adjective may be one") << "fine" << "adjective" << "красивый";
    QTest::newRow("a verb takes no noun") << "to land" << "verb" << "";
}

void TestPackBuilder::russianThroughEnglish() {
    QFETCH(QString, english);
    QFETCH(QString, pos);
    QFETCH(QString, russian);
    Lexicon lexicon;
    // Builds a lexicon entry with no part of speech, so part-of-speech choices come only from the
    // forms of the Russian words.
    const auto entry = [](const char* headword, QList<QStringList> senses) {
        return DictdEntry{QString::fromUtf8(headword), {}, std::move(senses)};
    };
    lexicon.setEngRus({entry("apple", {{"яблоко"}}),
                       entry("rubbish", {{"абсурд"}, {"брак"}}),
                       entry("waste", {{"брак"}}),
                       entry("refuse", {{"брак"}}),
                       entry("country", {{"страна"}, {"деревня"}}),
                       entry("land", {{"страна", "земля"}}),
                       entry("work", {{"работать"}, {"работа"}}),
                       entry("labour", {{"работа"}}),
                       entry("doubt", {{"сомневаться", "усомниться"}}),
                       entry("fine", {{"красивый"}})});
    // Parses the English column back into senses: "; " separates senses and ", " separates
    // synonyms, the same as in the data rows.
    QList<QStringList> senses;
    for (const QString& sense : english.split("; "))
        senses.append(sense.split(", "));
    QStringList got;
    // Russian senses are joined with the same separators, so an empty result compares with "".
    for (const QStringList& sense : lexicon.russianFor(senses, pos))
        got.append(sense.join(", "));
    QCOMPARE(got.join("; "), russian);
}

void TestPackBuilder::hunspellExpansion_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("expected");
    // "box" has U and S, both marked Y, so they combine into "unboxes" as well as the single-affix
    // forms.
    QTest::newRow("suffix, prefix and both (cross product)")
        << "box" << QStringList{"box", "boxes", "unbox", "unboxes"};
    // D is marked N, so "tidied" cannot take the prefix U and "untidied" is not a form.
    QTest::newRow("suffix without cross product") << "tidy" << QStringList{"tidied", "tidy", "untidy"};
    QTest::newRow("condition chooses the rule") << "play" << QStringList{"play", "played"};
    QTest::newRow("condition on a set of letters") << "kiss" << QStringList{"kiss", "kisses"};
    QTest::newRow("prefix class without cross product") << "do" << QStringList{"do", "dos", "redo"};
    QTest::newRow("Cyrillic with stripping") << "кошка" << QStringList{"кошка", "кошки", "кошкой", "кошку"};
    // "птица" ends in ца, so the two rules needing [^ц]а fail and only the rule for any final а
    // applies.
    QTest::newRow("negated condition fails") << "птица" << QStringList{"птица", "птицу"};
    // B appends after "м" because it is not a vowel. The second, flagless дом line only adds
    // morphology, no forms.
    QTest::newRow("homonym without flags adds nothing") << "дом" << QStringList{"дом", "дома", "домами"};
    QTest::newRow("not in the dictionary") << "gato" << QStringList{};
}

void TestPackBuilder::hunspellExpansion() {
    QFETCH(QString, word);
    QFETCH(QStringList, expected);
    HunspellForms hunspell;
    // The first line is the entry count, as a hunspell dictionary begins. The rest is the stems
    // with their flags.
    const QString dic =
        QStringLiteral("9\nbox/US\ntidy/DU\nplay/D\nkiss/S\ndo/RS\nкошка/A\nптица/A\nдом/B\nдом\tpo:noun\n");
    QVERIFY(hunspell.load(QByteArray(kAff), dic.toUtf8()));
    // Forms include the stem itself. A word not in the dictionary gives an empty list rather than
    // itself.
    QStringList forms = hunspell.forms(word);
    // Sorted so the comparison does not depend on the order of generation.
    forms.sort();
    QCOMPARE(forms, expected);
}

void TestPackBuilder::hunspellAcceptsExactlyItsForms() {
    HunspellForms hunspell;
    QVERIFY(
        hunspell.load(QByteArray(kAff), QStringLiteral("9\nbox/US\ntidy/DU\nplay/D\nkiss/S\ndo/RS\nкошка/A\n"
                                                       "птица/A\nдом/B\nдом\tpo:noun\n")
                                            .toUtf8()));
    // Every form the expansion produces must be accepted, so forms and accepts agree for each
    // stem.
    for (const QString stem : {"box", "tidy", "play", "kiss", "do", "кошка", "птица", "дом"})
        for (const QString& form : hunspell.forms(stem))
            QVERIFY2(hunspell.accepts(form), qPrintable(form));
    // Near misses: a class the stem lacks, a prefix on a suffixed form where the rules forbid
    // it, a condition that fails, and what is no word at all.
    for (const QString word : {"boxs", "unplay", "redos", "untidied", "kissed", "птицой", "домы", "x", ""})
        QVERIFY2(!hunspell.accepts(word), qPrintable(word));
    // Morphology comes from the tab-separated field of the second дом line. "box" has no such
    // field, so its morphology is empty.
    QCOMPARE(hunspell.morphology("дом"), QStringList{"po:noun"});
    QVERIFY(hunspell.morphology("box").isEmpty());
}

void TestPackBuilder::runTogetherWords_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("mended");
    QTest::addColumn<int>("kind");
    // Kinds are stored as ints, so the data column is a plain int and compares after the same cast
    // in the test.
    const int phrase = int(RunTogetherMender::Kind::Phrase);
    const int clitic = int(RunTogetherMender::Kind::Clitic);
    const int kept = int(RunTogetherMender::Kind::Kept);
    const int known = int(RunTogetherMender::Kind::Known);
    QTest::newRow("phrase of a source") << "flocodeneve"
                                        << "floco de neve" << phrase;
    QTest::newRow("capital kept") << "Flocodeneve"
                                  << "Floco de neve" << phrase;
    QTest::newRow("the dictionary's hyphen") << "recémcasado"
                                             << "recém-casado" << phrase;
    // "guarda chuva" is a source phrase, but the dictionary holds "guarda-chuva", and the
    // dictionary spelling wins.
    QTest::newRow("the dictionary's hyphen beats a source's space") << "guardachuva"
                                                                    << "guarda-chuva" << phrase;
    QTest::newRow("a form of a hyphenated stem") << "recémcasados"
                                                 << "recém-casados" << phrase;
    QTest::newRow("pronominal verb") << "abaixarse"
                                     << "abaixar-se" << clitic;
    QTest::newRow("first person") << "lembrarme"
                                  << "lembrar-me" << clitic;
    // The clitic is hyphenated and the trailing "a" becomes a separate word, because "negar" is a
    // verb in the dictionary's morphology.
    QTest::newRow("clitic run into the next word") << "negar-sea"
                                                   << "negar-se a" << clitic;
    QTest::newRow("source spelling mended in turn") << "barcosalvavidas"
                                                    << "barco salva-vidas" << phrase;
    QTest::newRow("word of the list, though it splits") << "dosimetria"
                                                        << "dosimetria" << known;
    // "ácido" has no verb morphology, so "se" after it is not read as a clitic and the token stays
    // as it is.
    QTest::newRow("not a verb before se") << "ácidose"
                                          << "ácidose" << kept;
    // Hunspell can split this into "casa" and "neve", but with no phrase or clitic to back it, the
    // token is kept.
    QTest::newRow("unknown, splits, but no evidence") << "casaneve"
                                                      << "casaneve" << kept;
    // The source writes "auto-imune" and the pieces are words, yet the token stays joined.
    QTest::newRow("compound with a prefix: today's spelling") << "autoimune"
                                                              << "autoimune" << kept;
    QTest::newRow("adverb in -mente") << "viscosamente"
                                      << "viscosamente" << kept;
    QTest::newRow("the dictionary's own hyphenated compound") << "microondas"
                                                              << "micro-ondas" << phrase;
    // A form hunspell accepts, here the plural from flag p, is known and left alone.
    QTest::newRow("known word") << "casas"
                                << "casas" << known;
    QTest::newRow("hyphenated known words") << "cor-de-rosa"
                                            << "cor-de-rosa" << known;
}

void TestPackBuilder::runTogetherWords() {
    QFETCH(QString, token);
    QFETCH(QString, mended);
    QFETCH(int, kind);
    // A fresh mender for each row, so counts from earlier rows cannot change this one.
    const RunTogetherMender mender = ptMender();
    const RunTogetherMender::Mend mend = mender.mendToken(token);
    QCOMPARE(mend.text, mended);
    QCOMPARE(int(mend.kind), kind);
}

void TestPackBuilder::runTogetherWordsInAText() {
    RunTogetherMender mender = ptMender();
    // Punctuation, spaces and the number survive around the mended tokens. "abaixarse" appears
    // twice.
    const QString text = "(fig.) abaixarse, flocodeneve; casaneve e abaixarse 12";
    QCOMPARE(mender.mend(text), QStringLiteral("(fig.) abaixar-se, floco de neve; casaneve e abaixar-se 12"));
    // The const mended(text) gives the same text as mend(text).
    QCOMPARE(mender.mended(text), mender.mend(text));
    // Each distinct token counts once ("fig" and "casaneve" are unknown and kept).
    QCOMPARE(mender.counts().clitics, 1);
    QCOMPARE(mender.counts().phrases, 1);
    QCOMPARE(mender.counts().kept, 2);
    // Only tokens that actually changed are listed: "abaixarse" and "flocodeneve".
    QCOMPARE(mender.mended().size(), qsizetype(2));
    // Lower-cases and removes spaces and hyphens, the key under which run-together tokens and
    // phrases meet.
    QCOMPARE(squeezed(" Floco de-neve "), QStringLiteral("flocodeneve"));
}

void TestPackBuilder::synonymsAndSenses() {
    // Markup, brace and bracket notes, extra spaces and the final period are removed, leaving the
    // plain words.
    QCOMPARE(cleanGloss("  <i>big</i>   {x} house [1]. "), QStringLiteral("big house"));
    // Commas inside parentheses do not split. Empty pieces and a piece that is only a
    // parenthesised note are dropped.
    QCOMPARE(splitSynonyms("put (on, onto), place; set,, (a note)"),
             (QStringList{"put (on, onto)", "place", "set"}));

    // With these limits the joined result below keeps three senses and three words in the last
    // one.
    Senses senses(3, 3, 20);
    QVERIFY(senses.add({"house", "home"}));
    QVERIFY(senses.add({"Home", "dwelling"})); // "Home" is already there
    QVERIFY(!senses.add({"HOUSE", " "}));      // nothing new: no empty sense
    // "a, b" is dropped because it contains a comma, and the 28-character gloss as too long.
    // "tell" falls past the word limit.
    QVERIFY(senses.add({"to speak", "a, b", "a gloss far too long to keep", "talk", "say", "tell"}));
    QVERIFY(!senses.add({"speak"})); // "to speak" is the same meaning
    QCOMPARE(senses.joined(), QStringLiteral("house, home; dwelling; to speak, talk, say"));
    // Matching ignores case, as the rejected "HOUSE" above also shows.
    QVERIFY(senses.contains("HOME"));

    // A default Senses. extendLast adds words to the last sense, and on an empty set it starts the
    // first one.
    Senses grown;
    QVERIFY(grown.extendLast({"a"}));
    // Returns true because "b" is new, and the repeated "a" is skipped.
    QVERIFY(grown.extendLast({"b", "a"}));
    QCOMPARE(grown.joined(), QStringLiteral("a, b"));
}

void TestPackBuilder::draftsMergeAndRank() {
    DraftTable table;
    // at() finds or creates the draft for a headword. Every capitalisation below reaches the same
    // draft.
    table.at("Agosto").english.add({"August"});
    table.at("agosto").sources.insert("eng-por");
    table.at("AGOSTO").english.add({"august", "harvest month"});
    QCOMPARE(table.drafts().size(), 1);
    QCOMPARE(table.drafts()[0].headword, QStringLiteral("agosto")); // lower case wins
    // English is merged without regard to case, so "august" is absorbed by the first "August" and
    // only the new gloss is added.
    QCOMPARE(table.drafts()[0].toRow().e, QStringLiteral("August; harvest month"));

    // Gives each draft the given number of distinct source names, a deck frequency that also marks
    // it as in the deck, and one English gloss so it makes a row.
    auto draft = [&](const QString& word, int sources, int deckFreq = 0) {
        RowDraft& row = table.at(word);
        for (int i = 0; i < sources; ++i)
            row.sources.insert(QString::number(i));
        row.deckFreq = deckFreq;
        row.inDeck = deckFreq > 0;
        row.english.add({"x" + word});
    };
    draft("casa", 1);
    draft("gato", 2);
    draft("pequeno almoço", 2);
    draft("de", 1);
    draft("zebra", 1, 7);
    // The frequency list gives ranks by position. "inexistente" has no draft but still uses rank
    // 2, and "Agosto" matches the "agosto" draft despite the case.
    const QList<DictRow> rows = rankRows(table.drafts(), {"gato", "inexistente", "Agosto"});
    QStringList order;
    QList<int> ranks;
    for (const DictRow& row : rows) {
        order.append(row.t);
        ranks.append(row.r);
    }
    // Listed words come first, then the deck card, then "pequeno almoço" with two sources ahead of
    // the one-source rows. In this order "de" precedes "casa".
    QCOMPARE(order, (QStringList{"gato", "agosto", "zebra", "pequeno almoço", "de", "casa"}));
    // Ranks skip 2, the position of the listed word with no row. The rest follow on from 4 in row
    // order.
    QCOMPARE(ranks, (QList<int>{1, 3, 4, 5, 6, 7}));
}

void TestPackBuilder::sentencePairsAndWordList() {
    // The input mixes a comment, CRLF line ends, a blank line, a line without a tab, an empty
    // source, a repeated pair, double spaces and a third column.
    const QList<SentencePair> pairs =
        parseSentencePairs("# a comment\nO gato dorme.\tThe cat sleeps.\r\n\nsem tradução\n\tno source\nO "
                           "gato dorme.\tThe cat sleeps.\n"
                           "Olá  mundo\tHello\textra column\n");
    // Only the two distinct, well-formed pairs remain. Runs of spaces are collapsed and extra
    // columns ignored.
    QCOMPARE(pairs, (QList<SentencePair>{{"O gato dorme.", "The cat sleeps."}, {"Olá mundo", "Hello"}}));
    // Comments and blank lines are skipped. "De" repeats "de" regardless of case and is dropped,
    // and text after a tab is discarded.
    QCOMPARE(parseWordList("de\n# note\n\na\nDe\nque\t123\n"), (QStringList{"de", "a", "que"}));
}

// Builds every pack from a small share tree (dictd and hunspell files) and content tree (deck,
// frequency list, sentences), then reads back each written file.
void TestPackBuilder::fullBuildWritesThePackFormat() {
    QTemporaryDir root;
    const QString share = root.filePath("share");
    const QString content = root.filePath("content");
    const QString out = root.filePath("out/packs");
    writeDictd(share + "/dictd", "por-eng",
               {{"gato", "gato /x/\ncat\n"},
                {"casa", "casa /x/\n1. house, home\n2. household\n"},
                {"floco de neve", "floco de neve /x/\nflake of snow\n"}});
    // eng-por runs words together: "flocodeneve", "abaixarse".
    writeDictd(share + "/dictd", "eng-por",
               {{"cat", "cat /x/ <s>\ngato, bichano\n"},
                {"dog", "dog /x/ <s>\ncão\n"},
                {"snowflake", "snowflake /x/\nflocodeneve\n"},
                {"stoop", "stoop /x/\nabaixarse\n"}});
    writeDictd(share + "/dictd", "eng-rus",
               {{"cat", "cat /x/\nкошка\n"},
                {"house", "house /x/\n1. дом\n2. здание\n"},
                {"dog", "dog /x/\nсобака\n"}});
    writeText(share + "/hunspell/ru_RU.aff", kAff);
    writeText(share + "/hunspell/ru_RU.dic", "3\nкошка/A\nдом/B\nсобака/A\n");
    writeText(share + "/hunspell/pt_PT.aff", kPtAff);
    writeText(share + "/hunspell/pt_PT.dic", QString::fromUtf8(kPtDic));
    // The second card has no term, and no row in the checks below comes from it.
    writeText(content + "/deck/pt/basics.json",
              R"([{"id":"pt-1","term":"o pão","trans":"bread","trans_ru":"хлеб","pos":"noun","freq":3},
                  {"id":"pt-2","trans":"no term"}])");
    // Gives casa rank 1 and gato rank 2 in the Portuguese pack.
    writeText(content + "/frequency/pt.txt", "casa\ngato\n");
    // The line without a tab is dropped, leaving one example.
    writeText(content + "/sentences/pt-en.tsv", "O gato dorme.\tThe cat sleeps.\nbad line\n");

    BuildOptions options;
    options.outDir = out;
    options.share = share;
    options.contentDir = content;
    // On failure, the error text of the result becomes the failure message.
    const BuildResult result = runBuild(options);
    QVERIFY2(result.ok, qPrintable(result.error));

    // Catalogue: the four packs in order, with the figures of the files actually written.
    QFile catalogueFile(out + "/catalogue.json");
    QVERIFY(catalogueFile.open(QIODevice::ReadOnly));
    const QJsonArray catalogue = QJsonDocument::fromJson(catalogueFile.readAll()).array();
    QCOMPARE(catalogue.size(), 4);
    const QStringList ids{"pt", "en", "examples", "ru_forms"};
    const QStringList titles{"Portuguese dictionary", "English dictionary", "Example sentences",
                             "Russian word forms"};
    QHash<QString, QJsonDocument> packs;
    for (int i = 0; i < 4; ++i) {
        const QJsonObject entry = catalogue[i].toObject();
        // QJsonObject keeps its keys sorted, so this fixes the exact set of keys and nothing more.
        QCOMPARE(entry.keys(), (QStringList{"entries", "id", "megabytes", "title"}));
        QCOMPARE(entry["id"].toString(), ids[i]);
        QCOMPARE(entry["title"].toString(), titles[i]);
        const QString path = out + "/" + ids[i] + ".json.gz";
        const QJsonDocument doc = readPack(path);
        QVERIFY2(!doc.isNull(), qPrintable(path));
        packs.insert(ids[i], doc);
        // The entry count is the array length for row packs and the member count for the word-form
        // object.
        const qint64 rows = doc.isArray() ? doc.array().size() : doc.object().size();
        QCOMPARE(entry["entries"].toInteger(), rows);
        QVERIFY(entry["megabytes"].isDouble());
        // The file size is given in tenths of a megabyte of 1,000,000 bytes: a 250,000-byte file
        // gives round(2.5) = 3, so 0.3.
        QCOMPARE(entry["megabytes"].toDouble(), std::round(QFileInfo(path).size() / 100'000.0) / 10.0);
    }

    // Dictionary rows: objects with only the known keys, texts as strings and the rank a number.
    const QSet<QString> rowKeys{"t", "p", "g", "r", "e", "ru", "pt", "d"};
    QHash<QString, QJsonObject> pt;
    QHash<QString, QJsonObject> en;
    for (const QString& id : {QStringLiteral("pt"), QStringLiteral("en")}) {
        QVERIFY(packs[id].isArray());
        for (const QJsonValue& value : packs[id].array()) {
            QVERIFY(value.isObject());
            const QJsonObject row = value.toObject();
            for (const QString& key : row.keys()) {
                QVERIFY2(rowKeys.contains(key), qPrintable(key));
                // The rank must be a JSON number and every other field a non-empty string, since
                // empty fields are left out of the rows.
                QVERIFY(key == "r" ? row[key].isDouble() : row[key].isString());
                QVERIFY(key == "r" || !row[key].toString().isEmpty());
            }
            (id == "pt" ? pt : en).insert(row["t"].toString(), row);
        }
    }
    QCOMPARE(pt["casa"]["r"].toInt(), 1);
    QCOMPARE(pt["casa"]["e"].toString(), QStringLiteral("house, home; household"));
    QCOMPARE(pt["gato"]["r"].toInt(), 2);
    // gato translates to "cat", and "cat" has кошка in the English–Russian dictionary.
    QCOMPARE(pt["gato"]["ru"].toString(), QStringLiteral("кошка")); // through the English meaning
    QCOMPARE(pt["bichano"]["e"].toString(), QStringLiteral("cat")); // eng-por read backwards
    QCOMPARE(pt["pão"]["g"].toString(), QStringLiteral("m"));       // from the card's article
    QCOMPARE(pt["pão"]["p"].toString(), QStringLiteral("noun"));
    QCOMPARE(pt["pão"]["ru"].toString(), QStringLiteral("хлеб"));
    // The deck card's frequency 3 is used as its rank, after the two listed words.
    QCOMPARE(pt["pão"]["r"].toInt(), 3); // after the two listed words, by the card's own rank
    QCOMPARE(en["cat"]["pt"].toString(), QStringLiteral("gato, bichano"));
    QCOMPARE(en["cat"]["ru"].toString(), QStringLiteral("кошка"));
    QCOMPARE(en["cat"]["p"].toString(), QStringLiteral("noun"));
    // casa's sense "house, home" gives the English row for "house" the gloss "home".
    QCOMPARE(en["house"]["e"].toString(), QStringLiteral("home")); // a near synonym from por-eng

    // Words run together are mended, and the mended headword joins the row spelled properly.
    QVERIFY(!pt.contains("flocodeneve"));
    // The eng-por entry's "flocodeneve" is mended to "floco de neve" and merged into the por-eng
    // row, adding "snowflake" as a second sense.
    QCOMPARE(pt["floco de neve"]["e"].toString(), QStringLiteral("flake of snow; snowflake"));
    QCOMPARE(en["snowflake"]["pt"].toString(), QStringLiteral("floco de neve"));
    QVERIFY(!pt.contains("abaixarse"));
    QCOMPARE(pt["abaixar-se"]["e"].toString(), QStringLiteral("stoop"));
    QVERIFY(result.report.join('\n').contains(
        "run-together words: 1 spelled as phrases of the sources, 1 clitics"));

    const QJsonArray examples = packs["examples"].array();
    QCOMPARE(examples.size(), 1);
    QCOMPARE(examples[0].toObject(),
             (QJsonObject{{"p", "pt-en"}, {"s", "O gato dorme."}, {"d", "The cat sleeps."}}));

    const QJsonObject forms = packs["ru_forms"].object();
    QCOMPARE(forms["кошкой"].toString(), QStringLiteral("кошка"));
    QCOMPARE(forms["собаку"].toString(), QStringLiteral("собака"));
    QVERIFY(!forms.contains("кошка")); // a lemma maps to nothing: the search keeps it as typed
    for (auto it = forms.begin(); it != forms.end(); ++it)
        QVERIFY(it.value().isString());

    // A partial run rewrites its pack and keeps the others' catalogue entries.
    writeText(content + "/sentences/pt-ru.tsv", "Olá.\tПривет.\n");
    options.only = QStringList{"examples"};
    QVERIFY(runBuild(options).ok);
    QFile again(out + "/catalogue.json");
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QJsonArray partial = QJsonDocument::fromJson(again.readAll()).array();
    QCOMPARE(partial.size(), 4);
    // Entry 2 is the examples pack. It now counts the pt-en and pt-ru pairs.
    QCOMPARE(partial[2].toObject()["entries"].toInt(), 2);
    // The Portuguese entry is copied from the previous catalogue rather than rebuilt.
    QCOMPARE(partial[0].toObject()["entries"], catalogue[0].toObject()["entries"]);
}

void TestPackBuilder::scanOfBuiltPacks() {
    QTemporaryDir root;
    const QString share = root.filePath("share");
    // The phrase "floco de neve" is what lets the scan merge "flocodeneve" into that row.
    writeDictd(share + "/dictd", "por-eng", {{"floco de neve", "floco de neve /x/\nflake of snow\n"}});
    writeText(share + "/hunspell/pt_PT.aff", kPtAff);
    writeText(share + "/hunspell/pt_PT.dic", QString::fromUtf8(kPtDic));
    // This frequency list is the content that makes "dosimetria" a known word for the scan.
    writeText(root.filePath("content/frequency/pt.txt"), "dosimetria\n");
    Lexicon lexicon;
    // Loads the lexicon from the same source layout a build uses, including the run-together
    // mender scanPacks relies on.
    lexicon.load(SourcePaths::under(share, root.filePath("content")));

    // Packs as an older build wrote them.
    const QString dir = root.filePath("packs");
    // Builds a bare row. The pt field is set only when given, so Portuguese rows carry no
    // translation text.
    auto row = [](const QString& t, const QString& pt = {}) {
        DictRow r;
        r.t = t;
        if (!pt.isEmpty()) r.pt = pt;
        return r;
    };
    QString error;
    // The number after the JSON is the row count passed to writePack, here the six rows.
    QVERIFY(writePack(dir, "pt",
                      dictPackJson({row("floco de neve"), row("flocodeneve"), row("abaixarse"),
                                    row("casaneve"), row("dosimetria"), row("casa")}),
                      6, &error));
    QVERIFY(writePack(dir, "en", dictPackJson({row("snowflake", "flocodeneve, floco de neve; recémcasado")}),
                      1, &error));

    // Rescans packs already on disk with the lexicon's mender, counting what each pack's rows
    // would become.
    const ScanResult scan = scanPacks(dir, lexicon);
    QVERIFY2(scan.error.isEmpty(), qPrintable(scan.error));
    // Rejected by hunspell and split into its words: flocodeneve, abaixarse, casaneve, dosimetria.
    QCOMPARE(scan.pt.candidates, 4);
    // Of the four candidates each kind takes one: dosimetria known, flocodeneve a phrase,
    // abaixarse a clitic, casaneve kept.
    QCOMPARE(scan.pt.known, 1); // dosimetria: our content knows it
    QCOMPARE(scan.pt.phrases, 1);
    QCOMPARE(scan.pt.clitics, 1);
    QCOMPARE(scan.pt.kept, 1);
    QCOMPARE(scan.merges, 1); // flocodeneve joins "floco de neve"
    // Both run-together words in the English row's pt text, flocodeneve and recémcasado, are
    // mended as phrases.
    QCOMPARE(scan.en.candidates, 2);
    QCOMPARE(scan.en.phrases, 2);
    // Returns the hunspell words a token splits into, and nothing for a word hunspell accepts as
    // it is.
    QCOMPARE(splitByHunspell(lexicon.mender.hunspell(), "flocodeneve"), (QStringList{"floco", "de", "neve"}));
    QVERIFY(splitByHunspell(lexicon.mender.hunspell(), "casa").isEmpty());

    // A directory that does not exist is reported through the error field, not by an exception.
    QVERIFY(!scanPacks(root.filePath("none"), lexicon).error.isEmpty());
}

void TestPackBuilder::arguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    // --out alone is enough. Each row says whether parseArguments must accept the list.
    QTest::newRow("output only") << QStringList{"--out", "d"} << true;
    QTest::newRow("everything") << QStringList{"--out",  "d",           "--content", "c",
                                               "--only", "pt,ru_forms", "--share",   "s"}
                                << true;
    // Names given to --only are checked against the pack ids, and one unknown name rejects the
    // whole list.
    QTest::newRow("unknown pack") << QStringList{"--out", "d", "--only", "pt,xx"} << false;
    QTest::newRow("no output") << QStringList{"--only", "pt"} << false;
    QTest::newRow("option without value") << QStringList{"--out"} << false;
    QTest::newRow("unknown option") << QStringList{"--bogus", "1", "--out", "d"} << false;
    // --scan stands in for --out, so a scan needs no output directory.
    QTest::newRow("scan instead of a build") << QStringList{"--scan", "d"} << true;
}

void TestPackBuilder::arguments() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QString message;
    const auto options = parseArguments(arguments, &message);
    QCOMPARE(options.has_value(), valid);
    // A rejected list must come with a message, and an accepted one must leave the message empty.
    QCOMPARE(message.isEmpty(), valid);
    // For accepted lists the "d" must land in the output or scan directory, whichever option
    // carried it.
    if (valid) QCOMPARE(options->outDir.isEmpty() ? options->scanDir : options->outDir, QStringLiteral("d"));
}

// Defines main with a console application, with no GUI. The moc output included below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPackBuilder)
#include "test_pack_builder.moc"
