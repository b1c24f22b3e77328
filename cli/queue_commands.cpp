#include "queue_commands.h"

#include "offline_commands.h"

#include "data/api/api.h"
#include "data/api/service_url.h"
#include "data/notifiers.h"
#include "data/store/answer_queue.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "data/store/secure_store.h"
#include "data/store/settings_store.h"
#include "data/store/storage.h"
#include "data/store/token_store.h"

#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>

#include <cstdio>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace lg::cli {

namespace {

constexpr char kPairUsage[] =
    "usage: lingrove-cli pair [--service URL] [--code CODE] [--replace] [--data-dir DIR]\n";
constexpr char kAnswerUsage[] =
    "usage: lingrove-cli answer CARD GRADE [--exercise KIND] [--service URL] [--data-dir DIR]\n"
    "       GRADE is 1-4 or again, hard, good, easy\n";
constexpr char kSyncUsage[] = "usage: lingrove-cli sync [--service URL] [--data-dir DIR]\n";

// The service a device was linked with, so that later commands need no --service.
constexpr auto kServiceFile = "lg_service.json";

void write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int usageError(const QString& problem, const char* usage) {
    write(stderr, u"lingrove-cli: "_s + problem + u'\n');
    std::fputs(usage, stderr);
    return kExitUsage;
}

int fail(int code, const QString& problem) {
    write(stderr, u"lingrove-cli: "_s + problem + u'\n');
    return code;
}

struct Arguments {
    QStringList positional;
    QSet<QString> flags;
    QMap<QString, QString> values;
    QString problem;
};

Arguments parse(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions) {
    Arguments out;
    for (qsizetype i = 0; i < args.size() && out.problem.isEmpty(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(u"--")) {
            out.positional.append(arg);
            continue;
        }
        const qsizetype equals = arg.indexOf(u'=');
        const QString name = equals < 0 ? arg : arg.left(equals);
        if (flagOptions.contains(name) && equals < 0)
            out.flags.insert(name);
        else if (!valueOptions.contains(name))
            out.problem = u"unknown option "_s + arg;
        else if (equals >= 0)
            out.values.insert(name, arg.mid(equals + 1));
        else if (i + 1 < args.size())
            out.values.insert(name, args[++i]);
        else
            out.problem = name + u" needs a value"_s;
    }
    return out;
}

// The same stores the window makes, over --data-dir or the user's storage directory.
struct Stores {
    explicit Stores(const QString& dataDir)
        : storage(dataDir.isEmpty() ? Storage() : Storage::forDirectory(dataDir)), tokens(storage, keychain),
          settings(storage, notifiers) {
        settings.loadSettings();
    }
    // The service: --service, else the one the device was linked with, else the program's.
    void connect(const QString& serviceUrl) {
        api = std::make_unique<Api>(ApiConfig{.baseUrl = serviceUrl}, tokens);
        decks = std::make_unique<DeckStore>(storage, *api, notifiers);
        due = std::make_unique<DueSchedule>(storage, *decks);
        queue = std::make_unique<AnswerQueue>(storage, *api, tokens, *due);
    }
    [[nodiscard]] QString linkedService() {
        const auto stored = storage._readJson(QString::fromLatin1(kServiceFile));
        return stored && stored->isObject() ? stored->toObject().value(u"service").toString() : QString();
    }

    Storage storage;
    KeychainStore keychain;
    TokenStore tokens;
    Notifiers notifiers;
    SettingsStore settings;
    std::unique_ptr<Api> api;
    std::unique_ptr<DeckStore> decks;
    std::unique_ptr<DueSchedule> due;
    std::unique_ptr<AnswerQueue> queue;
};

// --service checked strictly: a typing mistake must not send the token elsewhere.
bool serviceOf(Stores& stores, const Arguments& arguments, QString* url, QString* problem) {
    if (arguments.values.contains(u"--service"_s)) {
        const auto given = normaliseServiceUrl(arguments.values.value(u"--service"_s));
        if (!given) {
            *problem = u"--service must be an https address, or http on this machine"_s;
            return false;
        }
        *url = *given;
        return true;
    }
    const auto linked = normaliseServiceUrl(stores.linkedService());
    *url = linked ? *linked : resolveServiceUrl();
    return true;
}

// Runs a command's coroutine on this thread's event loop to its exit status.
QCoro::Task<> settle(QCoro::Task<int> task, int* code, bool* done, QEventLoop* loop) {
    try {
        *code = co_await task;
    } catch (const std::exception& e) {
        *code = fail(kExitFailed, QString::fromUtf8(e.what()));
    }
    *done = true;
    loop->quit();
}

int run(QCoro::Task<int> task) {
    int code = kExitFailed;
    bool done = false;
    QEventLoop loop;
    QCoro::Task<> driver = settle(std::move(task), &code, &done, &loop);
    if (!done) loop.exec();
    return code;
}

QString setAsideFile(Stores& stores) {
    return stores.storage._file(QString::fromLatin1(AnswerQueue::kSetAsideFile))
        .value_or(QString::fromLatin1(AnswerQueue::kSetAsideFile));
}

QCoro::Task<int> pairTask(Stores* stores, QString serviceUrl, QString code, bool replace) {
    const TokenRead read = co_await stores->tokens.readToken();
    if (read.unknown)
        co_return fail(kExitFailed, u"the keychain does not answer, so this device may be linked already; "
                                    u"nothing changed, try again"_s);
    if (read.token && !replace)
        co_return fail(kExitFailed, u"this device is linked already; --replace links it anew (answers of the "
                                    u"old link that still wait are then set aside, not sent)"_s);
    QString token;
    if (code.isEmpty()) {
        try {
            token = co_await stores->api->createDevice(stores->settings.settings().courses);
        } catch (const ApiException& e) {
            co_return fail(kExitFailed, u"no new account: "_s + e.message);
        }
    } else {
        if (!co_await stores->api->checkToken(code))
            co_return fail(kExitFailed, u"that code was not accepted — send /link to the bot again"_s);
        token = code.trimmed();
    }
    co_await stores->tokens.setDeviceToken(token);
    stores->storage._writeJson(QString::fromLatin1(kServiceFile), QJsonObject{{u"service"_s, serviceUrl}});
    write(stdout, (code.isEmpty() ? u"linked to a new account on "_s : u"linked with the code on "_s) +
                      serviceUrl + u'\n');
    co_return kExitOk;
}

QCoro::Task<int> answerTask(Stores* stores, QString card, int grade, QString exercise) {
    AnswerQueue::Submitted submitted;
    try {
        submitted = co_await stores->queue->answer(card, grade, exercise);
    } catch (const ApiException& e) {
        if (!e.isUnpaired()) throw;
        const QList<PendingAnswer> pending = stores->queue->pendingAnswers();
        const bool queued = std::any_of(pending.cbegin(), pending.cend(),
                                        [&card](const PendingAnswer& a) { return a.cardId == card; });
        co_return fail(kExitNotLinked,
                       queued ? u"queued, but the service says this device is not linked: "_s + e.message
                              : u"not linked: run lingrove-cli pair first"_s);
    }
    switch (submitted.outcome) {
    case AnswerQueue::Outcome::delivered:
        write(stdout, u"delivered\n"_s);
        co_return kExitOk;
    case AnswerQueue::Outcome::queued:
        if (!submitted.saved)
            co_return fail(kExitFailed,
                           u"not delivered and not saved (the queue file cannot be written): "_s +
                               submitted.reason);
        write(stdout, u"queued: "_s + submitted.reason + u'\n');
        co_return kExitOk;
    case AnswerQueue::Outcome::setAside:
        co_return fail(kExitFailed, u"refused by the service and set aside in "_s + setAsideFile(*stores) +
                                        u": "_s + submitted.reason);
    }
    co_return kExitFailed;
}

QCoro::Task<int> syncTask(Stores* stores) {
    const AnswerQueue::FlushReport report = co_await stores->queue->flush();
    const qsizetype keptAside = stores->queue->setAsideAnswers().size();
    QString text = u"delivered %1\nwaiting %2"_s.arg(report.delivered).arg(report.waiting);
    if (report.waiting > 0 && !report.stoppedBy.isEmpty()) text += u": "_s + report.stoppedBy;
    text +=
        u"\nset aside %1 (%2 kept in %3)\n"_s.arg(report.setAside).arg(keptAside).arg(setAsideFile(*stores));
    write(stdout, text);
    if (report.waiting == 0) co_return kExitOk;
    const bool unlinked =
        (report.error && report.error->isUnpaired()) || !(co_await stores->tokens.readToken()).token;
    co_return unlinked ? kExitNotLinked : kExitFailed;
}

std::optional<int> gradeOf(const QString& text) {
    static const QMap<QString, int> words{{u"again"_s, 1}, {u"hard"_s, 2}, {u"good"_s, 3}, {u"easy"_s, 4}};
    if (words.contains(text.toLower())) return words.value(text.toLower());
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok && number >= 1 && number <= 4) return number;
    return std::nullopt;
}

} // namespace

int pair(const QStringList& args) {
    const Arguments arguments = parse(args, {u"--service"_s, u"--code"_s, u"--data-dir"_s}, {u"--replace"_s});
    if (!arguments.problem.isEmpty()) return usageError(arguments.problem, kPairUsage);
    if (!arguments.positional.isEmpty())
        return usageError(u"pair takes no "_s + arguments.positional.first(), kPairUsage);
    Stores stores(arguments.values.value(u"--data-dir"_s));
    QString url, problem;
    if (!serviceOf(stores, arguments, &url, &problem)) return usageError(problem, kPairUsage);
    stores.connect(url);
    return run(pairTask(&stores, url, arguments.values.value(u"--code"_s),
                        arguments.flags.contains(u"--replace"_s)));
}

int answer(const QStringList& args) {
    const Arguments arguments = parse(args, {u"--exercise"_s, u"--service"_s, u"--data-dir"_s}, {});
    if (!arguments.problem.isEmpty()) return usageError(arguments.problem, kAnswerUsage);
    if (arguments.positional.size() != 2) return usageError(u"CARD and GRADE are needed"_s, kAnswerUsage);
    const QString card = arguments.positional[0].trimmed();
    if (card.isEmpty()) return usageError(u"CARD is empty"_s, kAnswerUsage);
    const auto grade = gradeOf(arguments.positional[1]);
    if (!grade) return usageError(u"GRADE must be 1-4 or again, hard, good, easy"_s, kAnswerUsage);
    const QString exercise = arguments.values.value(u"--exercise"_s, u"app"_s).trimmed();
    if (exercise.isEmpty() || exercise.size() > 64)
        return usageError(u"--exercise takes 1 to 64 characters"_s, kAnswerUsage);
    Stores stores(arguments.values.value(u"--data-dir"_s));
    QString url, problem;
    if (!serviceOf(stores, arguments, &url, &problem)) return usageError(problem, kAnswerUsage);
    stores.connect(url);
    return run(answerTask(&stores, card, *grade, exercise));
}

int sync(const QStringList& args) {
    const Arguments arguments = parse(args, {u"--service"_s, u"--data-dir"_s}, {});
    if (!arguments.problem.isEmpty()) return usageError(arguments.problem, kSyncUsage);
    if (!arguments.positional.isEmpty())
        return usageError(u"sync takes no "_s + arguments.positional.first(), kSyncUsage);
    Stores stores(arguments.values.value(u"--data-dir"_s));
    QString url, problem;
    if (!serviceOf(stores, arguments, &url, &problem)) return usageError(problem, kSyncUsage);
    stores.connect(url);
    return run(syncTask(&stores));
}

} // namespace lg::cli
