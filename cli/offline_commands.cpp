#include "offline_commands.h"

#include "data/offline/offline_dict.h"
#include "data/store/storage.h"

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <cstdio>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace lg::cli {

namespace {

constexpr char kLookupUsage[] = "usage: lingrove-cli lookup WORD [--course pt|en] [--json] [--packs DIR]\n";
constexpr char kExamplesUsage[] =
    "usage: lingrove-cli examples WORD [--pair pt-en|pt-ru] [--json] [--packs DIR]\n";

void write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int usageError(const QString& problem, const char* usage) {
    write(stderr, u"lingrove-cli: "_s + problem + u'\n');
    std::fputs(usage, stderr);
    return kExitUsage;
}

struct Arguments {
    QString word;
    bool json = false;
    QMap<QString, QString> values; // "--course" → "en"
    QString problem;               // not empty: the arguments are wrong
};

// WORD, --json, and the options that take a value (as "--name value" or "--name=value").
Arguments parse(const QStringList& args, const QStringList& valueOptions) {
    Arguments out;
    for (qsizetype i = 0; i < args.size() && out.problem.isEmpty(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(u"--") || arg == u"--") {
            if (!out.word.isNull()) out.problem = u"one WORD only (quote a phrase)"_s;
            out.word = arg;
            continue;
        }
        const qsizetype equals = arg.indexOf(u'=');
        const QString name = equals < 0 ? arg : arg.left(equals);
        if (name == u"--json" && equals < 0) {
            out.json = true;
        } else if (valueOptions.contains(name)) {
            if (equals >= 0)
                out.values.insert(name, arg.mid(equals + 1));
            else if (i + 1 < args.size())
                out.values.insert(name, args[++i]);
            else
                out.problem = name + u" needs a value"_s;
        } else {
            out.problem = u"unknown option "_s + arg;
        }
    }
    if (out.problem.isEmpty() && out.word.isNull()) out.problem = u"WORD is missing"_s;
    return out;
}

// Runs a task to its end on this thread's event loop; the failure's text when it throws.
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T>* value, QString* error, bool* done,
                     QEventLoop* loop) {
    try {
        value->emplace(co_await task);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    }
    *done = true;
    loop->quit();
}

template <typename T> std::optional<T> await(QCoro::Task<T> task, QString* error) {
    std::optional<T> value;
    bool done = false;
    QEventLoop loop;
    QCoro::Task<> driver = settle(std::move(task), &value, error, &done, &loop);
    if (!done) loop.exec();
    return value;
}

QCoro::Task<bool> scanned(OfflineDict* dict) {
    co_await dict->scan();
    co_return true;
}

// The installed packs of --packs DIR, or of the user's storage directory.
struct Packs {
    std::unique_ptr<OfflineDict> dict;
    QString dir;
    int failure = -1; // an exit status when the directory is not usable
};

Packs openPacks(const Arguments& arguments, const char* usage) {
    Packs packs;
    if (arguments.values.contains(u"--packs"_s)) {
        packs.dir = arguments.values.value(u"--packs"_s);
        if (!QFileInfo(packs.dir).isDir()) {
            packs.failure = usageError(u"no such directory: "_s + packs.dir, usage);
            return packs;
        }
    } else {
        packs.dir = OfflineDictConfig::packDirIn(Storage::defaultResolver())();
    }
    OfflineDictConfig config;
    // Reading only: a missing default directory means no packs, and is not created here.
    const QString dir = QFileInfo(packs.dir).isDir() ? packs.dir : QString();
    config.packDir = [dir] { return dir; };
    packs.dict = std::make_unique<OfflineDict>(config);
    QString ignored;
    await(scanned(packs.dict.get()), &ignored);
    return packs;
}

bool notInstalled(const Packs& packs, const QString& id) {
    if (packs.dict->installed(id)) return false;
    write(stderr, u"lingrove-cli: no \""_s + id + u"\" pack in "_s +
                      (packs.dir.isEmpty() ? u"(none)"_s : packs.dir) + u'\n');
    return true;
}

int unreadable(const Packs& packs, const QString& id, const QString& why) {
    write(stderr, u"lingrove-cli: the \""_s + id + u"\" pack cannot be read ("_s + why + u"): "_s +
                      packs.dict->packPath(id).value_or(packs.dir) + u'\n');
    return kExitUnreadable;
}

void printJson(const QJsonArray& array) {
    write(stdout, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
}

} // namespace

int lookup(const QStringList& args) {
    const Arguments arguments = parse(args, {u"--course"_s, u"--packs"_s});
    if (!arguments.problem.isEmpty()) return usageError(arguments.problem, kLookupUsage);
    const QString course = arguments.values.value(u"--course"_s, u"pt"_s);
    if (course != u"pt" && course != u"en") return usageError(u"--course is pt or en"_s, kLookupUsage);
    const Packs packs = openPacks(arguments, kLookupUsage);
    if (packs.failure >= 0) return packs.failure;

    QList<LexHit> hits;
    if (!notInstalled(packs, course)) {
        QString error;
        hits = await(packs.dict->search(arguments.word, course), &error).value_or(QList<LexHit>());
        if (!error.isEmpty()) return unreadable(packs, course, error);
        if (packs.dict->unreadable(course))
            return unreadable(packs, course, u"not a gzip-compressed JSON list of words"_s);
        if (packs.dict->unreadable(u"ru_forms"_s))
            write(
                stderr,
                u"lingrove-cli: the \"ru_forms\" pack cannot be read; Russian words are taken as typed\n"_s);
    }

    if (arguments.json) {
        QJsonArray array;
        for (const LexHit& hit : hits)
            array.append(hit.toJson());
        printJson(array);
        return kExitOk;
    }
    for (const LexHit& hit : hits) {
        QStringList meanings;
        if (!hit.trans.isEmpty()) meanings.append(hit.trans);
        if (hit.transRu && !hit.transRu->isEmpty()) meanings.append(u"ru: "_s + *hit.transRu);
        if (hit.transPt && !hit.transPt->isEmpty()) meanings.append(u"pt: "_s + *hit.transPt);
        write(stdout, hit.term + u'\t' + meanings.join(u" | "_s) + u'\t' + hit.pos.value_or(QString()) +
                          u'\t' + hit.gender.value_or(QString()) + u'\n');
    }
    return kExitOk;
}

int examples(const QStringList& args) {
    const Arguments arguments = parse(args, {u"--pair"_s, u"--packs"_s});
    if (!arguments.problem.isEmpty()) return usageError(arguments.problem, kExamplesUsage);
    const QString pair = arguments.values.value(u"--pair"_s, u"pt-en"_s);
    if (pair != u"pt-en" && pair != u"pt-ru")
        return usageError(u"--pair is pt-en or pt-ru"_s, kExamplesUsage);
    const Packs packs = openPacks(arguments, kExamplesUsage);
    if (packs.failure >= 0) return packs.failure;

    QList<ExamplePair> found;
    const QString id = u"examples"_s;
    if (!notInstalled(packs, id)) {
        QString error;
        found = await(packs.dict->examples(arguments.word, pair), &error).value_or(QList<ExamplePair>());
        if (!error.isEmpty()) return unreadable(packs, id, error);
        if (packs.dict->unreadable(id))
            return unreadable(packs, id, u"not a gzip-compressed JSON list of sentences"_s);
    }

    if (arguments.json) {
        QJsonArray array;
        for (const ExamplePair& example : found)
            array.append(example.toJson());
        printJson(array);
        return kExitOk;
    }
    for (const ExamplePair& example : found)
        write(stdout, example.src + u'\t' + example.dst + u'\n');
    return kExitOk;
}

} // namespace lg::cli
