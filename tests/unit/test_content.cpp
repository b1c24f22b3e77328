// The authored content (decks, sentence pairs, frequency list, the translator's tables and the language
// detection set) is data the program trusts: it is checked here for shape, European Portuguese spelling
// and usage, and the targets we ship with.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <hunspell.hxx>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both paths come from build-time macros.
const QString kContent = QStringLiteral(LINGROVE_CONTENT_DIR);
const QString kDetectSet = QStringLiteral(LINGROVE_DETECT_SET);

// The units of each course. A deck file deck/<course>/<unit>.json must be named after one of
// these, and the per-unit minimum loops over this list. The keys are also the only course folders
// loadDecks reads.
const QHash<QString, QStringList> kUnits = {
    {u"pt"_s,
     {u"basics"_s,    u"frases"_s,  u"numeros"_s,     u"verbos"_s,     u"tempo"_s,      u"comida"_s,
      u"adjetivos"_s, u"familia"_s, u"casa"_s,        u"cidade"_s,     u"burocracia"_s, u"trabalho"_s,
      u"madeira"_s,   u"fado"_s,    u"siglas"_s,      u"referencia"_s, u"natureza"_s,   u"roupa"_s,
      u"corpo"_s,     u"lugar"_s,   u"sentimentos"_s, u"adverbios"_s,  u"gramatica"_s}},
    {u"en"_s,
     {u"glue"_s, u"work"_s, u"meetings"_s, u"writing"_s, u"social"_s, u"data"_s, u"money"_s, u"life"_s}},
};

// Keys of a deck card and the JSON type each must have when present.
enum class Kind { Text, Number, TextList, Object };
// A card key missing from this list is reported as unknown. The type is checked only for keys that
// are present, and a null value is allowed for every key except id.
const QList<std::pair<QString, Kind>> kCardKeys = {
    {u"id"_s, Kind::Text},      {u"course"_s, Kind::Text},   {u"term"_s, Kind::Text},
    {u"trans"_s, Kind::Text},   {u"trans_ru"_s, Kind::Text}, {u"trans_pt"_s, Kind::Text},
    {u"pos"_s, Kind::Text},     {u"gender"_s, Kind::Text},   {u"note"_s, Kind::Text},
    {u"ex_t"_s, Kind::Text},    {u"ex_trans"_s, Kind::Text}, {u"audio"_s, Kind::Text},
    {u"unit"_s, Kind::Text},    {u"freq"_s, Kind::Number},   {u"tags"_s, Kind::TextList},
    {u"entry"_s, Kind::Object},
};
// Every authored card carries its meanings, part of speech and an example with its translation.
const QStringList kRequiredKeys = {u"id"_s,  u"course"_s, u"term"_s,     u"trans"_s, u"trans_ru"_s,
                                   u"pos"_s, u"ex_t"_s,   u"ex_trans"_s, u"unit"_s};

// Which language each text field of a card is written in, by course. Example translations are
// told apart by their script.
const QHash<QString, QHash<QString, QString>> kFieldLanguage = {
    {u"pt"_s,
     {{u"term"_s, u"pt"_s},
      {u"ex_t"_s, u"pt"_s},
      {u"trans"_s, u"en"_s},
      {u"trans_ru"_s, u"ru"_s},
      {u"trans_pt"_s, u"pt"_s}}},
    {u"en"_s,
     {{u"term"_s, u"en"_s},
      {u"ex_t"_s, u"en"_s},
      {u"trans"_s, u"en"_s},
      {u"trans_ru"_s, u"ru"_s},
      {u"trans_pt"_s, u"pt"_s}}},
};

// Each name is "pt-<lang>", and collectTexts takes the part after the dash as the language of the
// second column.
const QStringList kSentenceFiles = {u"pt-en"_s, u"pt-ru"_s};

// Targets the shipped content meets; a shortfall is a fault.
constexpr int kFrequencyLemmas = 5000;
// The Portuguese course must have at least this many cards in total; kMinEnCards plays the same
// part for the English course.
constexpr int kMinPtCards = 1000;
constexpr int kMinEnCards = 240;
// Each unit listed in kUnits must hold at least this many cards in its file.
constexpr int kMinCardsPerUnit = 25;
constexpr int kMinSentences = 3000;
// The smallest number of entries translate/br_diff.json may have.
constexpr int kMinBrDiff = 300;
// The detection set must have exactly this many lines, and each of pt, en and ru must have at
// least a quarter of them, which is 50.
constexpr int kDetectSetLines = 200;

// One piece of text to spell-check in a known language. where is the label that reports print to
// find it again.
struct Text {
    QString where;
    QString text;
};

struct Card {
    QString where;
    QString course;
    QString unit;
    QJsonObject json;
    // Returns the trimmed string value of a key. An absent key and a non-string value both give an
    // empty string, so "missing" and "empty" look the same to callers.
    QString field(const QString& key) const { return json.value(key).toString().trimmed(); }
};

// One line of a sentence file: pt is the first column and other the second.
struct Pair {
    QString where;
    QString pt;
    QString other;
};

// Decomposes to NFD, drops non-spacing marks and lowercases, so "Falámos" becomes "falamos".
// Comparisons through fold ignore both accents and case.
QString fold(const QString& s) {
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c.toLower();
    return out;
}

// A single Cyrillic character is enough to call a text Russian. Callers use it to tell the
// language of a text by its script.
bool hasCyrillic(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

// Words: runs of letters, joined by an inner hyphen or apostrophe (pôr-do-sol, dá-me, d'água, don't).
// Runs touching a digit are codes or ordinals (T2, A1, IC19, 25th), not words, unless keepCodes.
QStringList words(const QString& text, bool keepCodes = false) {
    QStringList out;
    QString cur;
    bool touchesDigit = false;
    // The typographic apostrophe U+2019 joins like the ASCII one and is stored as the ASCII one,
    // so "don’t" and "don't" give the same word.
    auto isJoin = [](QChar c) { return c == u'-' || c == u'\'' || c == u'\u2019'; };
    // º and ª are letters to Unicode but mark ordinals here (1.º, 2.ª).
    auto isWordChar = [](QChar c) { return (c.isLetter() || c.isMark()) && c != u'º' && c != u'ª'; };
    // Emits the current run unless it touches a digit (or keepCodes is set), then resets the run
    // and the digit mark for the next one.
    auto flush = [&] {
        if (!cur.isEmpty() && (keepCodes || !touchesDigit)) out << cur;
        cur.clear();
        touchesDigit = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isWordChar(c)) {
            // A run that starts right after a digit is marked: in "25th", the "th" is dropped.
            if (cur.isEmpty() && i > 0 && text.at(i - 1).isDigit()) touchesDigit = true;
            cur += c;
        } else if (isJoin(c) && !cur.isEmpty() && i + 1 < text.size() && isWordChar(text.at(i + 1))) {
            cur += c == u'\u2019' ? u'\'' : c;
        } else {
            // A digit right after letters marks the run too, so "IC19" drops "IC". A digit with no
            // run open only flushes an empty run.
            if (c.isDigit() && !cur.isEmpty()) touchesDigit = true;
            flush();
        }
    }
    flush();
    return out;
}

// Failure messages are cut short, so each offending line goes to the log on its own: the first 30,
// or all of them when LINGROVE_CONTENT_ALL is set (handy while fixing content).
QString report(const QStringList& problems) {
    // Lines are printed one by one through qWarning, because the QFAIL message itself is cut
    // short.
    const bool all = qEnvironmentVariableIsSet("LINGROVE_CONTENT_ALL");
    const qsizetype shown = all ? problems.size() : std::min<qsizetype>(problems.size(), 30);
    for (qsizetype i = 0; i < shown; ++i)
        qWarning().noquote() << problems[i];
    QString summary = u"%1 problem(s), listed above"_s.arg(problems.size());
    if (shown < problems.size()) summary += u" (first %1; set LINGROVE_CONTENT_ALL=1 for all)"_s.arg(shown);
    return summary;
}

// The do/while(false) wrapper makes the macro one statement. QFAIL returns from the calling test
// slot, so this check ends the test.
#define EXPECT_NO_PROBLEMS(list)                                                                             \
    do {                                                                                                     \
        if (!(list).isEmpty()) QFAIL(qPrintable(report(list)));                                              \
    } while (false)

// Decodes the file strictly as UTF-8 and reports bad bytes, but still returns the decoded lines.
// One trailing empty line is dropped, so a final newline does not count as a line. An unreadable
// file is reported and gives an empty list.
QStringList readLines(const QString& path, QStringList* problems) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problems << path + u": cannot be read"_s;
        return {};
    }
    const QByteArray bytes = f.readAll();
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8);
    const QString text = toUtf16(bytes);
    if (toUtf16.hasError()) *problems << path + u": not valid UTF-8"_s;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// "word<TAB>reason" lines; blank lines and "#" comments are skipped.
QSet<QString> readWordList(const QString& name, QStringList* problems) {
    QSet<QString> out;
    const QStringList lines = readLines(kContent + u"/checks/"_s + name, problems);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QString word = line.section(u'\t', 0, 0).trimmed();
        if (word.isEmpty()) *problems << u"checks/%1:%2: no word"_s.arg(name).arg(i + 1);
        out.insert(word.toLower());
    }
    return out;
}

// One hunspell dictionary plus our exceptions. Dictionaries declare their encoding in the SET line.
class Speller {
  public:
    // Reads the .aff only up to its first SET line to learn the encoding. Any encoding other than
    // UTF-8 or ISO8859-1, including no SET line at all, sets error_ and leaves hunspell_ null.
    // Callers must therefore check error() before calling accepts().
    Speller(const QString& dict, QSet<QString> exceptions) : exceptions_(std::move(exceptions)) {
        const QString base = u"/usr/share/hunspell/"_s + dict;
        QFile aff(base + u".aff"_s);
        if (!aff.open(QIODevice::ReadOnly)) {
            error_ = base + u".aff: cannot be read"_s;
            return;
        }
        while (!aff.atEnd()) {
            const QByteArray line = aff.readLine().trimmed();
            if (line.startsWith("SET ")) {
                encoding_ = line.mid(4).trimmed().toUpper();
                break;
            }
        }
        if (encoding_ != "UTF-8" && encoding_ != "ISO8859-1") {
            error_ = base + u".aff: unsupported encoding "_s + QString::fromLatin1(encoding_);
            return;
        }
        hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(base + u".aff"_s).constData(),
                                               QFile::encodeName(base + u".dic"_s).constData());
    }

    QString error() const { return error_; }

    // Exceptions are checked in lower case first. Other results are cached under the exact word,
    // so "Casa" and "casa" are cached apart.
    bool accepts(const QString& word) {
        if (exceptions_.contains(word.toLower())) return true;
        if (auto it = cache_.constFind(word); it != cache_.constEnd()) return *it;
        bool ok = spell(word);
        // Hyphenated words and clitics (dá-me, lembrar-se) are checked whole first, then by their parts.
        if (!ok && (word.contains(u'-') || word.contains(u'\''))) {
            static const QRegularExpression joins(u"[-']"_s);
            const QStringList parts = word.split(joins, Qt::SkipEmptyParts);
            // A word made only of joiners splits into no parts and is rejected.
            ok = !parts.isEmpty();
            for (qsizetype i = 0; i < parts.size() && ok; ++i)
                ok = known(parts[i]) || (i + 1 < parts.size() && knownBeforeClitic(parts[i]));
        }
        cache_.insert(word, ok);
        return ok;
    }

  private:
    bool known(const QString& word) { return exceptions_.contains(word.toLower()) || spell(word); }

    // A verb loses its last letter before some clitics: encontramo-nos, fazê-lo, fá-lo, di-lo.
    bool knownBeforeClitic(const QString& part) {
        static const QHash<QChar, QChar> plain = {{u'á', u'a'}, {u'ê', u'e'}, {u'í', u'i'}, {u'ô', u'o'}};
        QString base = part;
        if (!base.isEmpty() && plain.contains(base.back())) base.back() = plain.value(base.back());
        for (const QString& s : {part, base})
            for (QChar letter : {u's', u'r', u'z'})
                if (spell(s + letter)) return true;
        return false;
    }

    // The word is encoded in the dictionary's own encoding. For a Latin-1 dictionary, a word with
    // characters outside Latin-1 does not survive the round trip and is rejected before hunspell
    // sees it.
    bool spell(const QString& word) {
        const std::string bytes =
            encoding_ == "UTF-8" ? word.toUtf8().toStdString() : word.toLatin1().toStdString();
        if (encoding_ != "UTF-8" && QString::fromLatin1(bytes.c_str()) != word) return false;
        return hunspell_->spell(bytes);
    }

    QSet<QString> exceptions_;
    QByteArray encoding_;
    QString error_;
    std::unique_ptr<Hunspell> hunspell_;
    // Results per exact word, shared by all later calls on the same Speller.
    QHash<QString, bool> cache_;
};

} // namespace

// initTestCase loads all content into the members once, and every test slot reads those shared
// members. Each test gathers its problems into a list and fails once at the end, so one run lists
// every problem instead of stopping at the first.
class ContentTest : public QObject {
    Q_OBJECT

    QStringList loadProblems_;
    QList<Card> cards_;
    // Keyed by sentence file name, such as "pt-en".
    QHash<QString, QList<Pair>> sentences_;
    QStringList frequency_;
    // Keyed by language code. It feeds the spelling tests, the Brazilian-form check and the check
    // for learner errors in good text.
    QHash<QString, QList<Text>> textsByLanguage_;

    // Empty texts are skipped, so fields that are absent or blank are never spell-checked.
    void addText(const QString& lang, const QString& where, const QString& text) {
        if (!text.isEmpty()) textsByLanguage_[lang].append({where, text});
    }

    // Only the course folders named in kUnits are read, with files in name order. Each file goes
    // through readLines so its UTF-8 is checked, then is joined back for the JSON parser. Every
    // array element becomes a Card, even a non-object, which toObject turns into an empty object
    // that deckCardsHaveTheRightShape reports.
    void loadDecks() {
        for (auto it = kUnits.cbegin(); it != kUnits.cend(); ++it) {
            const QString course = it.key();
            const QDir dir(kContent + u"/deck/"_s + course);
            for (const QFileInfo& info : dir.entryInfoList({u"*.json"_s}, QDir::Files, QDir::Name)) {
                const QString file = u"deck/%1/%2"_s.arg(course, info.fileName());
                QStringList problems;
                const QString text = readLines(info.filePath(), &problems).join(u'\n');
                loadProblems_ << problems;
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
                if (error.error != QJsonParseError::NoError || !doc.isArray()) {
                    loadProblems_ << u"%1: not a JSON array (%2 at %3)"_s.arg(file, error.errorString())
                                         .arg(error.offset);
                    continue;
                }
                const QJsonArray array = doc.array();
                for (qsizetype i = 0; i < array.size(); ++i) {
                    const QJsonObject obj = array.at(i).toObject();
                    const QString id = obj.value(u"id"_s).toString();
                    cards_.append(
                        {u"%1[%2] %3"_s.arg(file).arg(i).arg(id), course, info.completeBaseName(), obj});
                }
            }
        }
    }

    // Every line is kept, even a malformed one. The second column is filled only when the line has
    // exactly two columns, and any other count is reported as a load problem.
    void loadSentences() {
        for (const QString& name : kSentenceFiles) {
            const QString file = u"sentences/%1.tsv"_s.arg(name);
            const QStringList lines = readLines(kContent + u"/"_s + file, &loadProblems_);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QStringList cols = lines[i].split(u'\t');
                sentences_[name].append({u"%1:%2"_s.arg(file).arg(i + 1), cols.value(0),
                                         cols.size() == 2 ? cols.value(1) : QString()});
                if (cols.size() != 2)
                    loadProblems_
                        << u"%1:%2: expected 2 tab-separated columns, found %3"_s.arg(file).arg(i + 1).arg(
                               cols.size());
            }
        }
    }

    void collectTexts() {
        for (const Card& c : cards_) {
            // kFieldLanguage gives the language of each text field of the course. Fields absent
            // from it, such as note, are not spell-checked here.
            const auto langs = kFieldLanguage.value(c.course);
            for (auto it = langs.cbegin(); it != langs.cend(); ++it)
                addText(it.value(), c.where + u" "_s + it.key(), c.field(it.key()));
            const QString exTrans = c.field(u"ex_trans"_s);
            // Example translations are sorted by script: Cyrillic text is Russian, and anything
            // else is English on a pt card and Portuguese on an en card.
            addText(hasCyrillic(exTrans) ? u"ru"_s : (c.course == u"pt"_s ? u"en"_s : u"pt"_s),
                    c.where + u" ex_trans"_s, exTrans);
        }
        // Both files share most Portuguese sentences: check each one once.
        QSet<QString> portuguese;
        for (auto it = sentences_.cbegin(); it != sentences_.cend(); ++it)
            for (const Pair& p : it.value()) {
                // Only the first copy of a Portuguese sentence is added, while the other side is
                // added every time under the language named after the dash.
                if (!portuguese.contains(p.pt)) addText(u"pt"_s, p.where, p.pt);
                portuguese.insert(p.pt);
                addText(it.key().section(u'-', 1), p.where, p.other);
            }
        // Each frequency lemma is a Portuguese text, labelled with its 1-based line.
        for (qsizetype i = 0; i < frequency_.size(); ++i)
            addText(u"pt"_s, u"frequency/pt.txt:%1"_s.arg(i + 1), frequency_[i]);
    }

    // An empty unit counts every card of the course. Each comparison adds its bool as 0 or 1.
    int cardsIn(const QString& course, const QString& unit = {}) const {
        int n = 0;
        for (const Card& c : cards_)
            n += c.course == course && (unit.isEmpty() || c.unit == unit);
        return n;
    }

  private slots:
    // The order of steps matters: collectTexts needs the cards, sentences and frequency list
    // already loaded. If the content folder is missing, the failure in initTestCase skips every
    // test.
    void initTestCase() {
        QVERIFY2(QFileInfo(kContent).isDir(), qPrintable(kContent + u" is missing"_s));
        loadDecks();
        loadSentences();
        frequency_ = readLines(kContent + u"/frequency/pt.txt"_s, &loadProblems_);
        collectTexts();
    }

    // Run as its own test, so a read problem shows up even when the shape tests pass.
    void filesAreReadable() { EXPECT_NO_PROBLEMS(loadProblems_); }

    void deckCardsHaveTheRightShape() {
        QStringList problems;
        QSet<QString> knownKeys;
        // Only the names from kCardKeys are needed to spot unknown keys; their kinds are used
        // further down.
        for (const auto& [key, kind] : kCardKeys)
            knownKeys.insert(key);
        QHash<QString, QString> idSeen;
        for (const Card& c : cards_) {
            const QJsonObject& o = c.json;
            if (o.isEmpty()) {
                problems << c.where + u": not a JSON object"_s;
                continue;
            }
            for (const QString& key : o.keys())
                if (!knownKeys.contains(key)) problems << c.where + u": unknown key \""_s + key + u'"';
            for (const auto& [key, kind] : kCardKeys) {
                // Absent keys are skipped, and a null value is allowed for every key except id.
                if (!o.contains(key) || (key != u"id"_s && o.value(key).isNull())) continue;
                const QJsonValue v = o.value(key);
                bool ok = false;
                switch (kind) {
                case Kind::Text:
                    ok = v.isString();
                    break;
                case Kind::Number:
                    ok = v.isDouble();
                    break;
                case Kind::Object:
                    ok = v.isObject();
                    break;
                case Kind::TextList:
                    // Every element must be a string, and an empty array passes.
                    ok = v.isArray();
                    for (const QJsonValue& e : v.toArray())
                        ok = ok && e.isString();
                    break;
                }
                if (!ok) problems << c.where + u": \""_s + key + u"\" has the wrong type"_s;
            }
            // Read through field(), so a value made only of spaces counts as missing.
            for (const QString& key : kRequiredKeys)
                if (c.field(key).isEmpty())
                    problems << c.where + u": \""_s + key + u"\" is missing or empty"_s;
            // English-course cards must also carry their Portuguese meaning.
            if (c.course == u"en"_s && c.field(u"trans_pt"_s).isEmpty())
                problems << c.where + u": \"trans_pt\" is missing on an English-course card"_s;
            // The course key is optional, but when present it must match the folder the card was
            // read from.
            if (o.contains(u"course"_s) && c.field(u"course"_s) != c.course)
                problems << c.where + u": course \""_s + c.field(u"course"_s) + u"\" in the folder of "_s +
                                c.course;
            // unit must equal the file name, so a card cannot claim another unit.
            if (c.field(u"unit"_s) != c.unit)
                problems << c.where + u": unit \""_s + c.field(u"unit"_s) + u"\" in the file of "_s + c.unit;
            if (!kUnits.value(c.course).contains(c.unit))
                problems << c.where + u": \""_s + c.unit + u"\" is not a unit of course "_s + c.course;
            // These four fields must be stored already trimmed; field() would otherwise hide the
            // spaces.
            for (const QString& key : {u"term"_s, u"trans"_s, u"ex_t"_s, u"ex_trans"_s})
                if (o.value(key).toString() != c.field(key))
                    problems << c.where + u": \""_s + key + u"\" has leading or trailing spaces"_s;
            // Ids must be unique across both courses, and a repeat names the first card that used
            // the id.
            const QString id = c.field(u"id"_s);
            if (!id.isEmpty()) {
                if (idSeen.contains(id))
                    problems << c.where + u": id also used by "_s + idSeen.value(id);
                else
                    idSeen.insert(id, c.where);
            }
        }
        EXPECT_NO_PROBLEMS(problems);
    }

    // Catches folders and files that loadDecks would skip without a word: unknown courses,
    // non-JSON files and unit names missing from kUnits.
    void deckFilesAreUnitsOfTheirCourse() {
        QStringList problems;
        const QDir deck(kContent + u"/deck"_s);
        for (const QString& course : deck.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!kUnits.contains(course)) problems << u"deck/"_s + course + u": not a course"_s;
            for (const QString& file : QDir(deck.filePath(course)).entryList(QDir::Files))
                if (!file.endsWith(u".json"_s) ||
                    !kUnits.value(course).contains(QFileInfo(file).completeBaseName()))
                    problems << u"deck/%1/%2: not a unit of the course"_s.arg(course, file);
        }
        EXPECT_NO_PROBLEMS(problems);
    }

    void sentencePairsAreWellFormed_data() {
        QTest::addColumn<QString>("file");
        for (const QString& name : kSentenceFiles)
            QTest::newRow(qPrintable(name)) << name;
    }
    void sentencePairsAreWellFormed() {
        QFETCH(QString, file);
        QStringList problems;
        QHash<QString, QString> seen;
        // Matches a form of estar followed by a word that ends in ando, endo or indo, as in "estou
        // falando". \w+ needs at least one letter before the ending, and the Unicode option lets
        // \w and \b handle accented letters.
        static const QRegularExpression estarGerund(
            u"\\b(estou|estás|está|estamos|estão|estava|estavas|estávamos|estavam|estar|estive|esteve|"
            u"estiveram|"
            "estarei|estará|estarão|esteja|estejas|estejam)\\s+\\w+(ando|endo|indo)\\b"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        for (const Pair& p : sentences_.value(file)) {
            for (const QString& side : {p.pt, p.other}) {
                // Each side gets the checks in this order, and only the first failing check is
                // reported for that side.
                if (side.trimmed().isEmpty())
                    problems << p.where + u": empty side"_s;
                else if (side != side.trimmed() || side.contains(u"  "_s))
                    problems << p.where + u": stray spaces in \""_s + side + u'"';
                else if (!QStringLiteral(".!?…»\"").contains(side.back()))
                    problems << p.where + u": no closing punctuation in \""_s + side + u'"';
                else if (side.front().isLower())
                    problems << p.where + u": starts in lower case: \""_s + side + u'"';
            }
            // Words are counted with words(), so numbers and codes do not count.
            const qsizetype n = words(p.pt).size();
            if (n < 4 || n > 18) problems << p.where + u": %1 words (4–18 expected): "_s.arg(n) + p.pt;
            if (hasCyrillic(p.pt)) problems << p.where + u": Cyrillic on the Portuguese side"_s;
            if (file == u"pt-ru"_s && !hasCyrillic(p.other))
                problems << p.where + u": translation is not Russian"_s;
            if (file == u"pt-en"_s && hasCyrillic(p.other))
                problems << p.where + u": translation is not English"_s;
            if (estarGerund.match(p.pt).hasMatch())
                problems << p.where + u": Brazilian \"estar + gerund\" (use \"estar a\" + infinitive): "_s +
                                p.pt;
            // Duplicates are exact matches of the Portuguese side within one file.
            if (seen.contains(p.pt))
                problems << p.where + u": same sentence as "_s + seen.value(p.pt);
            else
                seen.insert(p.pt, p.where);
        }
        EXPECT_NO_PROBLEMS(problems);
    }

    void frequencyListHoldsUniqueLemmas() {
        QStringList problems;
        QHash<QString, qsizetype> seen;
        for (qsizetype i = 0; i < frequency_.size(); ++i) {
            const QString& w = frequency_[i];
            const QString where = u"frequency/pt.txt:%1: "_s.arg(i + 1);
            // words(w) must give back exactly w, which rejects spaces, punctuation at the edges
            // and words that touch digits.
            if (words(w) != QStringList{w}) problems << where + u"not one word: \""_s + w + u'"';
            if (w != w.toLower()) problems << where + u"capitals in a lemma: "_s + w;
            if (seen.contains(w))
                problems << where + u"duplicate of line "_s + QString::number(seen.value(w) + 1);
            else
                seen.insert(w, i);
        }
        // The list must hold exactly kFrequencyLemmas lines, no more and no fewer.
        if (frequency_.size() != kFrequencyLemmas)
            problems
                << u"frequency/pt.txt: %1 lemmas, %2 expected"_s.arg(frequency_.size()).arg(kFrequencyLemmas);
        EXPECT_NO_PROBLEMS(problems);
    }

    void wordsAreSpelledInTheirLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("dict");
        QTest::newRow("Portuguese") << u"pt"_s << u"pt_PT"_s;
        QTest::newRow("English") << u"en"_s << u"en_US"_s;
        QTest::newRow("Russian") << u"ru"_s << u"ru_RU"_s;
    }
    void wordsAreSpelledInTheirLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, dict);
        QStringList problems;
        // Each language has its own exception file under checks/, read in lower case.
        Speller speller(dict, readWordList(u"exceptions_%1.txt"_s.arg(lang), &problems));
        QVERIFY2(speller.error().isEmpty(), qPrintable(speller.error()));
        for (const Text& t : textsByLanguage_.value(lang)) {
            QStringList unknown;
            // Every word of the text is checked, and the unknown ones are reported together with
            // the whole text for context.
            for (const QString& w : words(t.text))
                if (!speller.accepts(w)) unknown << w;
            if (!unknown.isEmpty())
                problems << t.where + u": "_s + unknown.join(u", "_s) + u"  ← "_s + t.text;
        }
        EXPECT_NO_PROBLEMS(problems);
    }

    void noBrazilianOnlyForms() {
        QStringList problems;
        QStringList forms;
        // Only the first field of each line is the form, and lines starting with "#" are skipped.
        // Each form is padded with spaces so it matches only whole words or whole phrases.
        for (const QString& line : readLines(kContent + u"/checks/brazilian_only.txt"_s, &problems)) {
            const QString form = line.section(u'\t', 0, 0).trimmed();
            if (!form.isEmpty() && !form.startsWith(u'#'))
                forms << u" "_s + words(form).join(u' ').toLower() + u" "_s;
        }
        QVERIFY2(!forms.isEmpty(), "checks/brazilian_only.txt lists no forms");
        auto check = [&](const QString& where, const QString& text) {
            // Accents matter here: metrô and tênis are Brazilian, metro and ténis are not.
            const QString folded = u" "_s + words(text).join(u' ').toLower() + u" "_s;
            for (const QString& form : forms)
                if (folded.contains(form))
                    problems << where + u": Brazilian \""_s + form.trimmed() + u"\" in: "_s + text;
        };
        for (const Text& t : textsByLanguage_.value(u"pt"_s))
            check(t.where, t.text);
        for (const Card& c : cards_) {
            const QString note = c.field(u"note"_s);
            // Notes that mention Brazil may cite Brazilian forms, so they are left out of the
            // check.
            if (!note.contains(u"Brazil"_s) && !note.contains(u"Brasil"_s)) check(c.where + u" note"_s, note);
        }
        EXPECT_NO_PROBLEMS(problems);
    }

    // The example of a card shows the term at work: some word of it starts with the term's first word
    // less its ending (two letters), or is one of the irregular forms listed for that term.
    void examplesUseTheirTerm() {
        QStringList problems;
        QHash<QString, QStringList> irregular;
        // Irregular forms are keyed "course:lemma", with the lemma folded. The space-separated
        // forms after the first tab are folded too.
        for (const QString& course : kUnits.keys())
            for (const QString& line :
                 readLines(kContent + u"/checks/forms_%1.txt"_s.arg(course), &problems)) {
                if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
                const QString lemma = fold(line.section(u'\t', 0, 0).trimmed());
                irregular[course + u":"_s + lemma]
                    << fold(line.section(u'\t', 1)).split(u' ', Qt::SkipEmptyParts);
            }
        // A leading article or "to" is dropped only when the term has more than one word, so a
        // one-word term such as "a" is kept.
        static const QStringList articles = {u"o"_s,   u"a"_s,    u"os"_s,  u"as"_s,  u"um"_s, u"uma"_s,
                                             u"uns"_s, u"umas"_s, u"o/a"_s, u"the"_s, u"to"_s};
        for (const Card& c : cards_) {
            const QString example = c.field(u"ex_t"_s);
            if (example.isEmpty()) continue;
            QStringList termWords = c.field(u"term"_s).split(u' ', Qt::SkipEmptyParts);
            if (termWords.size() > 1 && articles.contains(termWords.first().toLower()))
                termWords.removeFirst();
            const QStringList first = words(termWords.value(0));
            if (first.isEmpty()) continue;
            QString head = fold(first.first());
            // A joined pronoun is removed from the head, so "lembrar-se" is looked up as
            // "lembrar".
            for (const QString& clitic : {u"-se"_s, u"-me"_s, u"-te"_s})
                if (head.endsWith(clitic)) head.chop(clitic.size());
            // Drops two letters but keeps at least min(size, 2). Traces: "falar" gives "fal",
            // "ser" gives "se", "ir" stays "ir", and "a" stays "a".
            const QString stem = head.left(std::max(head.size() - 2, std::min<qsizetype>(head.size(), 2)));
            const QStringList forms = irregular.value(c.course + u":"_s + head);
            bool found = false;
            // keepCodes is set so that code-like words in the example can still match a code-like
            // term.
            for (const QString& w : words(example, true)) {
                const QString fw = fold(w);
                // A word passes if it starts with the stem, equals a listed form, or is a listed
                // form followed by a hyphen and a joined pronoun.
                found = found || fw.startsWith(stem) || forms.contains(fw) ||
                        std::any_of(forms.begin(), forms.end(),
                                    [&](const QString& f) { return fw.startsWith(f + u'-'); });
            }
            if (!found)
                problems << c.where + u": \""_s + c.field(u"term"_s) + u"\" not found in: "_s + example;
        }
        EXPECT_NO_PROBLEMS(problems);
    }

    // The translator's tables. Entries are found in a learner's text by whole words, so the matched side
    // must be plain words; the Portuguese we show must pass the European speller; a pair whose two sides
    // are the same, or a correction whose fix triggers another correction, is a fault.
    void translateTablesAreSound_data() {
        // matched is the side looked up in a learner's text, spelled is the Portuguese shown, and
        // other must differ from spelled. For br_diff, pt is both matched and spelled, so the
        // checks against other entries and good text below are skipped.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("matched"); // found in the text: plain words, unique
        QTest::addColumn<QString>("spelled"); // European Portuguese we show
        QTest::addColumn<QString>("other");   // must differ from "spelled"
        QTest::addColumn<int>("minimum");
        QTest::newRow("br_diff") << u"translate/br_diff.json"_s
                                 << QStringList{u"pt"_s, u"br"_s, u"en"_s, u"ru"_s} << u"pt"_s << u"pt"_s
                                 << u"br"_s << kMinBrDiff;
        QTest::newRow("learner_errors") << u"translate/learner_errors.json"_s
                                        << QStringList{u"wrong"_s, u"right"_s, u"en"_s, u"pt"_s, u"ru"_s}
                                        << u"wrong"_s << u"right"_s << u"wrong"_s << 1;
    }
    void translateTablesAreSound() {
        QFETCH(QString, file);
        QFETCH(QStringList, keys);
        QFETCH(QString, matched);
        QFETCH(QString, spelled);
        QFETCH(QString, other);
        QFETCH(int, minimum);
        QStringList problems;
        const QString text = readLines(kContent + u"/"_s + file, &problems).join(u'\n');
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isArray(),
                 qPrintable(file + u": not a JSON array ("_s + error.errorString() + u")"_s));
        Speller speller(u"pt_PT"_s, readWordList(u"exceptions_pt.txt"_s, &problems));
        QVERIFY2(speller.error().isEmpty(), qPrintable(speller.error()));

        const QJsonArray array = doc.array();
        QHash<QString, QString> seen;
        QString previous;
        QList<std::pair<QString, QString>> entries; // where, the fix in lower case padded with spaces
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonObject o = array.at(i).toObject();
            // The label is built before the object check, and toObject of a non-object gives an
            // empty object, so its key part is blank.
            const QString where = u"%1[%2] %3"_s.arg(file).arg(i).arg(o.value(matched).toString());
            if (!array.at(i).isObject()) {
                problems << where + u": not an object"_s;
                continue;
            }
            for (const QString& key : o.keys())
                if (!keys.contains(key)) problems << where + u": unknown key \""_s + key + u'"';
            // An entry with any missing or non-text key skips every check after the key checks.
            bool complete = true;
            for (const QString& key : keys) {
                const QJsonValue v = o.value(key);
                if (!v.isString() || v.toString().trimmed().isEmpty()) {
                    problems << where + u": \""_s + key + u"\" is missing, empty or not text"_s;
                    complete = false;
                } else if (v.toString() != v.toString().trimmed() || v.toString().contains(u"  "_s)) {
                    problems << where + u": stray spaces in \""_s + key + u'"';
                }
            }
            if (!complete) continue;
            const QString key = o.value(matched).toString();
            // Reduced to words, the key must read back unchanged, so any punctuation in it, or a
            // word touching a digit, is refused.
            if (words(key, true).join(u' ') != key)
                problems << where + u": \""_s + matched + u"\" must be plain words to be found in a text"_s;
            // Keys are kept in lower case. After the loop, seen is the set of matched phrases with
            // the entry that owns each one.
            if (seen.contains(key.toLower()))
                problems << where + u": same \""_s + matched + u"\" as "_s + seen.value(key.toLower());
            else
                seen.insert(key.toLower(), where);
            // Entries must be sorted by folded key in QString order, and equal neighbours are
            // allowed.
            if (fold(key) < previous)
                problems << where + u": out of order (sorted by \""_s + matched + u"\")"_s;
            previous = fold(key);
            // The comparison ignores case, so two sides that differ only in capitals count as the
            // same.
            if (o.value(spelled).toString().toLower() == o.value(other).toString().toLower())
                problems << where + u": \""_s + spelled + u"\" is the same as \""_s + other + u'"';
            QStringList unknown;
            for (const QString& w : words(o.value(spelled).toString()))
                if (!speller.accepts(w)) unknown << w;
            if (!unknown.isEmpty())
                problems << where + u": not European Portuguese spelling: "_s + unknown.join(u", "_s);
            // en must have no Cyrillic and ru must have some.
            if (hasCyrillic(o.value(u"en"_s).toString()) || !hasCyrillic(o.value(u"ru"_s).toString()))
                problems << where + u": \"en\" and \"ru\" are in the wrong language"_s;
            // Stored in lower case and padded with spaces, for the whole-phrase searches below.
            entries.append(
                {where, u" "_s + words(o.value(spelled).toString()).join(u' ').toLower() + u" "_s});
        }
        // A fix must not contain what another entry calls wrong (the corrector would undo itself), and no
        // error may be found in the reviewed Portuguese of our decks and sentences: it would fire on good
        // text.
        if (matched != spelled) {
            for (const auto& [where, right] : entries)
                for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                    if (it.value() != where && right.contains(u" "_s + it.key() + u" "_s))
                        problems << where + u": the fix contains \""_s + it.key() + u"\", wrong by "_s +
                                        it.value();
            // Each wrong phrase is searched as a whole phrase in every Portuguese deck text,
            // sentence and lemma.
            for (const Text& t : textsByLanguage_.value(u"pt"_s)) {
                const QString padded = u" "_s + words(t.text).join(u' ').toLower() + u" "_s;
                for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                    if (padded.contains(u" "_s + it.key() + u" "_s))
                        problems << it.value() + u": found in good text at "_s + t.where + u": "_s + t.text;
            }
        }
        if (array.size() < minimum)
            problems << u"%1: %2 entries, at least %3 expected"_s.arg(file).arg(array.size()).arg(minimum);
        // The count is logged even when the test passes.
        qInfo().noquote() << u"%1: %2 entries"_s.arg(file).arg(array.size());
        EXPECT_NO_PROBLEMS(problems);
    }

    // The held-out language-detection set: "<lang>\t<sentence>", short sentences of pt, en and ru.
    void detectionSetIsWellFormed() {
        QStringList problems;
        const QStringList lines = readLines(kDetectSet, &problems);
        QHash<QString, int> perLanguage;
        QHash<QString, int> seen;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString where = u"detect_set.tsv:%1: "_s.arg(i + 1);
            const QStringList cols = lines[i].split(u'\t');
            if (cols.size() != 2) {
                problems << where + u"expected 2 tab-separated columns, found %1"_s.arg(cols.size());
                continue;
            }
            const QString& lang = cols[0];
            const QString& sentence = cols[1];
            if (lang != u"pt"_s && lang != u"en"_s && lang != u"ru"_s)
                problems << where + u"language \""_s + lang + u"\" is not pt, en or ru"_s;
            ++perLanguage[lang];
            // Words are counted by spaces here, unlike words() elsewhere, so numbers and
            // punctuation-bound tokens count too.
            const qsizetype n = sentence.split(u' ', Qt::SkipEmptyParts).size();
            if (sentence != sentence.trimmed() || sentence.contains(u"  "_s))
                problems << where + u"stray spaces"_s;
            if (n < 2 || n > 12) problems << where + u"%1 words (2–12 expected)"_s.arg(n);
            // A sentence must contain Cyrillic exactly when it is labelled ru.
            if (hasCyrillic(sentence) != (lang == u"ru"_s))
                problems << where + u"labelled "_s + lang + u" but written in another script: "_s + sentence;
            // Duplicates are found ignoring case, and reports give the 1-based line of the first
            // copy.
            const QString key = sentence.toLower();
            if (seen.contains(key))
                problems << where + u"same sentence as line %1"_s.arg(seen.value(key));
            else
                seen.insert(key, int(i + 1));
        }
        if (lines.size() != kDetectSetLines)
            problems << u"detect_set.tsv: %1 lines, %2 expected"_s.arg(lines.size()).arg(kDetectSetLines);
        // Each language needs at least kDetectSetLines / 4 sentences, which is 50.
        for (const QString& lang : {u"pt"_s, u"en"_s, u"ru"_s})
            if (perLanguage.value(lang) < kDetectSetLines / 4)
                problems << u"detect_set.tsv: only %1 %2 sentences"_s.arg(perLanguage.value(lang)).arg(lang);
        EXPECT_NO_PROBLEMS(problems);
    }

    // Per-unit and per-course counts are logged through qInfo on every run, and only the
    // shortfalls fail the test.
    void countsMeetTheTargets() {
        QStringList problems;
        for (auto it = kUnits.cbegin(); it != kUnits.cend(); ++it) {
            QStringList perUnit;
            for (const QString& unit : it.value()) {
                const int n = cardsIn(it.key(), unit);
                perUnit << u"%1 %2"_s.arg(unit).arg(n);
                if (n < kMinCardsPerUnit)
                    problems << u"deck/%1/%2.json: %3 cards, at least %4 expected"_s.arg(it.key(), unit)
                                    .arg(n)
                                    .arg(kMinCardsPerUnit);
            }
            qInfo().noquote() << u"course %1: %2 cards (%3)"_s.arg(it.key())
                                     .arg(cardsIn(it.key()))
                                     .arg(perUnit.join(u", "_s));
        }
        for (const QString& name : kSentenceFiles) {
            const qsizetype n = sentences_.value(name).size();
            qInfo().noquote() << u"sentences %1: %2 pairs"_s.arg(name).arg(n);
            if (n < kMinSentences)
                problems << u"sentences/%1.tsv: %2 pairs, at least %3 expected"_s.arg(name).arg(n).arg(
                    kMinSentences);
        }
        qInfo().noquote() << u"frequency list: %1 lemmas"_s.arg(frequency_.size());
        // Course totals are checked separately from the per-unit minimums above.
        for (const auto& [course, minimum] :
             {std::pair{u"pt"_s, kMinPtCards}, std::pair{u"en"_s, kMinEnCards}})
            if (cardsIn(course) < minimum)
                problems << u"course %1: %2 cards, at least %3 expected"_s.arg(course)
                                .arg(cardsIn(course))
                                .arg(minimum);
        EXPECT_NO_PROBLEMS(problems);
    }
};

// Runs without a GUI application object. The .moc include supplies the meta-object code for the
// class declared in this file.
QTEST_GUILESS_MAIN(ContentTest)
#include "test_content.moc"
