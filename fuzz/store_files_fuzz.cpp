// The store's files are the program's memory between runs, and a crash, a full disk or another
// program can leave anything in them: every store must read any content as its documented
// fallback, without a crash, and go on working (the next answer or change is written out).
//
// The first byte picks the file; for the deck, the content before the first NUL byte is the deck
// and the rest the due map, so the offline card choice walks both.

#include "data/api/api.h"
#include "data/notifiers.h"
#include "data/store/answer_queue.h"
#include "data/store/deck_store.h"
#include "data/store/due_schedule.h"
#include "data/store/histories.h"
#include "data/store/settings_store.h"
#include "data/store/stats_cache.h"
#include "data/store/storage.h"
#include "data/store/token_store.h"
#include "support/temp_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "fuzz_store_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// In memory where the machine has it: every store write is flushed to disk, which would otherwise
// be most of the time of a run.
const QTemporaryDir& scratch() {
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/lingrove-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/lingrove-fuzz-XXXXXX"));
    return dir;
}

void put(const QString& name, QByteArrayView bytes) {
    QFile file(scratch().filePath(name));
    expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the scratch file");
    file.write(bytes.data(), bytes.size());
}

QDateTime fixedNow() {
    return QDateTime(QDate(2026, 1, 14), QTime(12, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    app();
    QDir(scratch().path()).removeRecursively();
    QDir().mkpath(scratch().path());
    const QByteArrayView content(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    lg::Storage storage = lg::Storage::forDirectory(scratch().path());
    lg::Notifiers notifiers;
    lg::test::FakeSecureStore secure;
    secure.values.insert(QStringLiteral("device_token"), QStringLiteral("tok"));
    lg::TokenStore tokens(storage, secure);
    lg::ApiConfig config;
    config.baseUrl = QStringLiteral("http://127.0.0.1:9"); // nothing is sent
    lg::Api api(config, tokens);
    lg::DeckStore decks(storage, api, notifiers);
    lg::DueSchedule due(storage, decks, fixedNow);

    switch (data[0] % 8) {
    case 0: {
        put(QString::fromLatin1(lg::SettingsStore::kFile), content);
        lg::SettingsStore settings(storage, notifiers);
        settings.loadSettings(QStringLiteral("pt"));
        const lg::Settings read = notifiers.settings();
        expect(read.textScale >= lg::Settings::kMinTextScale && read.textScale <= lg::Settings::kMaxTextScale,
               "a text scale outside its range");
        settings.saveSettings(read);
        break;
    }
    case 1: {
        const qsizetype cut = content.indexOf('\0');
        put(lg::DeckStore::fileName(QStringLiteral("pt")), cut < 0 ? content : content.first(cut));
        put(QString::fromLatin1(lg::DueSchedule::kFile), cut < 0 ? QByteArrayView() : content.sliced(cut + 1));
        const QList<lg::DeckCard> deck = decks.loadCachedDeck(QStringLiteral("pt"));
        const std::optional<lg::DeckCard> next = due.nextCardOffline(QStringLiteral("pt"));
        expect(next.has_value() == !deck.isEmpty(), "an offline card from an empty deck, or none from a full one");
        expect(due.dueSoon(QStringLiteral("pt")).size() == std::min<qsizetype>(deck.size(), 64), "dueSoon lost cards");
        if (next) {
            due.bumpLocalDueFrom(next->id, 3, fixedNow());
            expect(due.localDue().contains(next->id), "an answer that did not move its card");
        }
        break;
    }
    case 2:
    case 3: {
        put(QString::fromLatin1(data[0] % 8 == 2 ? lg::AnswerQueue::kFile : lg::AnswerQueue::kSetAsideFile), content);
        lg::AnswerQueue queue(storage, api, tokens, due, fixedNow);
        const qsizetype before = queue.pendingAnswers().size();
        (void)queue.setAsideAnswers();
        // What was read stays: a change writes it back beside the new state, never loses it.
        expect(queue.pendingAnswers().size() == before, "a second read of the queue differs");
        break;
    }
    case 4: {
        put(QString::fromLatin1(lg::LookupHistory::kFile), content);
        lg::LookupHistory lookups(storage);
        (void)lookups.lookupHistory();
        lookups.rememberLookup(QStringLiteral("casa"));
        const QStringList after = lookups.lookupHistory();
        expect(after.value(0) == QStringLiteral("casa") && after.size() <= lg::LookupHistory::kCap,
               "a new look-up not first, or the history over its cap");
        break;
    }
    case 5: {
        put(QString::fromLatin1(lg::TranslationHistory::kFile), content);
        lg::TranslationHistory history(storage);
        (void)history.translationHistory();
        history.rememberTranslation({QStringLiteral("olá"), QStringLiteral("hello"), QStringLiteral("pt->en")});
        expect(!history.translationHistory().isEmpty(), "a translation not remembered");
        break;
    }
    case 6: {
        put(QString::fromLatin1(lg::Favorites::kFile), content);
        lg::Favorites favorites(storage, notifiers);
        const bool was = favorites.isFavorite(QStringLiteral("casa"));
        expect(favorites.toggleFavorite(QStringLiteral("casa")) != was, "a star that did not toggle");
        break;
    }
    default: {
        put(QString::fromLatin1(lg::StatsCache::kFile), content);
        (void)lg::StatsCache(storage).cachedStats();
        break;
    }
    }
    return 0;
}
