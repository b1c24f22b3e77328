// The Settings page without a screen: every control saves and the page follows the stored
// settings; reminders planned or cancelled with the device link; pairing, unpairing and account
// deletion; the deck sync, the audio cache and the pack rows.

#include "data/notifiers.h"
#include "pages/settings/settings_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for a yes/no dialog: it counts the call through calls and completes at once with
// value. The counter must outlive the task.
QCoro::Task<bool> answer(bool value, int* calls) {
    ++*calls;
    co_return value;
}

// Stands in for an offer callback that only records that it was called.
QCoro::Task<> countCall(int* calls) {
    ++*calls;
    co_return;
}

// Builds count cards with ids prefix1 to prefixN, terms t1 to tN and translations m1 to mN.
// fromJson's result is dereferenced directly, so every built object must parse. deckOf(2, "e")
// yields ids e1 and e2, distinct from the d1 to d3 of a default deck.
QList<DeckCard> deckOf(int count, const QString& prefix = u"d"_s) {
    QList<DeckCard> cards;
    for (int i = 1; i <= count; ++i) {
        const QJsonObject json{{u"id"_s, prefix + QString::number(i)},
                               {u"term"_s, u"t"_s + QString::number(i)},
                               {u"trans"_s, u"m"_s + QString::number(i)}};
        cards.append(*DeckCard::fromJson(json));
    }
    return cards;
}

struct Fixture : AppFixture {
    // Linked by default; Fixture(false) starts with no device token, and a non-empty baseUrl such
    // as deadAddress() makes every request fail to connect.
    explicit Fixture(bool linked = true, QString baseUrl = {}) : AppFixture(baseUrl) {
        services->settings().loadSettings(u"en"_s);
        // Storing a device token is what counts as linked for the controller's paired() and for
        // reminders.
        if (linked) runTask(services->tokens().setDeviceToken(u"0123456789abcdef"_s));
        // The handler reads deleteStatus and deckStatus when each request arrives, so a test may
        // change them after construction.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.method == "DELETE" && r.path == "/api/account")
                return ScriptedReply::json(deleteStatus, deleteStatus == 200 ? "{}" : "{\"error\":\"Not now\"}");
            // Every deck request, for any course, gets an empty card list or the configured
            // failure.
            if (r.path.startsWith("/api/deck"))
                return deckStatus == 200 ? ScriptedReply::json(200, "{\"cards\":[]}")
                                         : ScriptedReply::json(deckStatus, "{\"error\":\"down\"}");
            return ScriptedReply::json(404, "{\"error\":\"no\"}");
        });
        // The controller is built only after settings, token and handler are in place, so
        // initState sees them.
        controller = std::make_unique<SettingsController>(*services);
        QVERIFY(runTask(controller->initState()).ok());
    }
    // The token as the store gives it now; empty when none.
    QString storedToken() {
        const auto read = runTask(services->tokens().deviceToken());
        // runTask wraps the read in an optional value, and the token itself is optional too: both
        // levels must be set before **read.value is taken; otherwise the result is an empty
        // string.
        return read.value && *read.value ? **read.value : QString();
    }
    // The settings the service currently holds in memory.
    [[nodiscard]] const Settings& stored() const { return services->settings().settings(); }
    // The settings as a fresh read of the file gives them.
    [[nodiscard]] Settings reread() const {
        // Parses lg_settings.json afresh, so comparing it with stored() shows whether a change
        // reached the file and not just memory.
        return Settings::fromJson(QJsonDocument::fromJson(fileText(u"lg_settings.json"_s)).object());
    }
    int deleteStatus = 200;
    int deckStatus = 200;
    std::unique_ptr<SettingsController> controller;
};

} // namespace

class SettingsControllerTest : public QObject {
    Q_OBJECT

  private slots:
    // Each case gives start settings, one control's action and the Changes expected; copyWith lays
    // those changes over the start, and empty Changes means nothing may change.
    void eachControlSavesOneField() {
        using Action = std::function<QCoro::Task<>(SettingsController&)>;
        struct Case {
            const char* name;
            Settings start;
            Action action;
            Settings::Changes expected;
        };
        Settings both;
        both.courses = {u"pt"_s, u"en"_s};
        // As the add-a-course case shows, default settings hold only "pt", so toggling "pt" off
        // there would leave no course, and the case expects it to stay.
        const QList<Case> cases = {
            {"reminders off", {}, [](SettingsController& c) { return c.setNotify(false); }, {.notify = false}},
            {"every 30 min", {}, [](SettingsController& c) { return c.setIntervalMin(30); }, {.intervalMin = 30}},
            {"from 7:00", {}, [](SettingsController& c) { return c.setStartHour(7); }, {.startHour = 7}},
            {"until 22:00", {}, [](SettingsController& c) { return c.setEndHour(22); }, {.endHour = 22}},
            {"flip cards", {}, [](SettingsController& c) { return c.setQuizMode(false); }, {.quizMode = false}},
            {"add a course", {}, [](SettingsController& c) { return c.toggleCourse(u"en"_s); },
             {.courses = QStringList{u"pt"_s, u"en"_s}}},
            {"remove a course", both, [](SettingsController& c) { return c.toggleCourse(u"pt"_s); },
             {.courses = QStringList{u"en"_s}}},
            {"the last course stays", {}, [](SettingsController& c) { return c.toggleCourse(u"pt"_s); }, {}},
            {"largest text", {}, [](SettingsController& c) { return c.setTextScale(1.35); }, {.textScale = 1.35}},
            {"Portuguese interface", {}, [](SettingsController& c) { return c.chooseLanguage(u"pt"_s, {}); },
             {.ui = u"pt"_s, .ruEnabled = false}},
        };
        // Each case gets a fresh Fixture so no saved file or server state carries over.
        for (const Case& c : cases) {
            Fixture app;
            app.services->settings().saveSettings(c.start);
            QSignalSpy redraws(app.controller.get(), &SettingsController::changed);
            QVERIFY2(runTask(c.action(*app.controller)).ok(), c.name);
            // QTRY waits until the saved settings equal the start with exactly the expected change
            // applied.
            QTRY_COMPARE(app.stored(), c.start.copyWith(c.expected));
            QVERIFY2(redraws.count() > 0, c.name);
            // The file, read afresh, must agree with memory.
            QCOMPARE(app.reread(), app.stored());
        }
    }

    void russianSetsRuEnabledAndOffersTheFormsPack() {
        Fixture app;
        int offers = 0;
        // The offer callback is invoked once when the interface becomes Russian.
        QVERIFY(runTask(app.controller->chooseLanguage(u"ru"_s, [&offers] { return countCall(&offers); })).ok());
        QTRY_COMPARE(app.stored().ui, u"ru"_s);
        QVERIFY(app.stored().ruEnabled);
        QCOMPARE(offers, 1);
        QVERIFY(runTask(app.controller->chooseLanguage(u"en"_s, [&offers] { return countCall(&offers); })).ok());
        QTRY_COMPARE(app.stored().ui, u"en"_s);
        QVERIFY(!app.stored().ruEnabled);
        // Switching to English clears ruEnabled and does not call the offer again.
        QCOMPARE(offers, 1);
    }

    // Saving through the settings service directly, without the controller, still emits changed
    // exactly once and updates the controller's copy.
    void followsSettingsChangedElsewhere() {
        Fixture app;
        QSignalSpy redraws(app.controller.get(), &SettingsController::changed);
        Settings other = app.stored();
        other.quizMode = false;
        app.services->settings().saveSettings(other);
        QCOMPARE(redraws.count(), 1);
        QVERIFY(!app.controller->settings().quizMode);
    }

    void textSizeLabels() {
        struct Case {
            double scale;
            QString label;
        };
        // Scales between or beyond the option steps still get a label: 0.95 is Small, 1.2 Large,
        // and 0.9 and 1.4 fall into the end labels.
        for (const Case& c : {Case{0.9, u"Small"_s}, Case{0.95, u"Small"_s}, Case{1.0, u"Normal"_s},
                              Case{1.15, u"Large"_s}, Case{1.2, u"Large"_s}, Case{1.35, u"Largest"_s},
                              Case{1.4, u"Largest"_s}})
            QCOMPARE(SettingsController::textSizeLabel(c.scale), c.label);
        // Each option sets a scale that shows as that option again.
        for (const QString& label : SettingsController::textSizeLabels())
            QCOMPARE(SettingsController::textSizeLabel(SettingsController::textScaleOf(label)), label);
        // leadingNumber reads the digits at the start of a label: "120 min" gives 120, "9:00"
        // stops at the colon giving 9, and no leading digit gives nullopt.
        QCOMPARE(SettingsController::leadingNumber(u"120 min"_s), std::optional<int>(120));
        QCOMPARE(SettingsController::leadingNumber(u"9:00"_s), std::optional<int>(9));
        QCOMPARE(SettingsController::leadingNumber(u"min"_s), std::nullopt);
    }

    void remindersFollowTheSwitchAndTheLink() {
        Fixture app;
        // A deck of five cards is saved before reminders are switched on.
        app.services->decks().saveDeck(u"pt"_s, deckOf(5));
        QVERIFY(runTask(app.controller->setNotify(false)).ok());
        QCOMPARE(app.controller->state().remindersQueued, 0);
        // The controller's count and the reminder service's pending count must agree, here at
        // zero.
        QCOMPARE(runTask(app.services->reminders().pendingCount()).value, std::optional<int>(0));

        QVERIFY(runTask(app.controller->setNotify(true)).ok());
        const int queued = app.controller->state().remindersQueued;
        QVERIFY(queued > 0);
        QCOMPARE(runTask(app.services->reminders().pendingCount()).value, std::optional<int>(queued));
        QVERIFY(app.center.asked > 0); // permission asked before planning

        // Another interval plans them anew.
        QVERIFY(runTask(app.controller->setIntervalMin(120)).ok());
        QVERIFY(app.controller->state().remindersQueued > 0);
        QVERIFY(app.controller->state().remindersQueued < queued);

        QVERIFY(runTask(app.controller->setNotify(false)).ok());
        QCOMPARE(app.controller->state().remindersQueued, 0);
    }

    // Without a device token the switch is still saved, but nothing is planned and permission is
    // never asked.
    void noDeviceNoReminders() {
        Fixture app(false);
        app.services->decks().saveDeck(u"pt"_s, deckOf(5));
        Settings off = app.stored();
        off.notify = false;
        app.services->settings().saveSettings(off);
        QVERIFY(runTask(app.controller->setNotify(true)).ok());
        QVERIFY(app.stored().notify);
        QCOMPARE(app.controller->state().remindersQueued, 0);
        QCOMPARE(app.center.asked, 0);
    }

    void pairingShowsTheSpinnerThenTheLink() {
        Fixture app(false);
        QVERIFY(!app.controller->paired());
        bool pairingDuringDialog = false;
        // The fake dialog records whether pairing was flagged while it was open, then stores a
        // token itself as a completed pairing would.
        auto dialog = [&]() -> QCoro::Task<bool> {
            pairingDuringDialog = app.controller->state().pairing;
            co_await app.services->tokens().setDeviceToken(u"abc"_s);
            co_return true;
        };
        QVERIFY(runTask(app.controller->_pair(dialog)).ok());
        QVERIFY(pairingDuringDialog);
        QVERIFY(!app.controller->state().pairing);
        // After _pair the spinner flag is cleared and the controller has picked up the newly
        // stored token.
        QCOMPARE(app.controller->state().token, std::optional<QString>(u"abc"_s));
    }

    // A keychain that does not answer is no sign of an unlinked device: pairing is not offered,
    // the reminders are left alone, and the keychain is asked again.
    void silentKeychainIsNotUnlinked() {
        Fixture app(false);
        // The token sits in the fake keychain, and the marker file written next says the token is
        // kept there.
        app.secure->values.insert(u"device_token"_s, u"tok-old"_s);
        QFile marker(app.path(u"lg_token.json"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("{\"keychain\":true}");
        marker.close();
        app.services->decks().saveDeck(u"pt"_s, deckOf(5));
        // Reminders are planned beforehand so the test can show they are neither replaced nor
        // cancelled while the keychain is silent.
        QVERIFY(runTask(app.services->reminders().rescheduleReminders()).ok());
        const int planned = *runTask(app.services->reminders().pendingCount()).value;
        QVERIFY(planned > 0);
        const int asked = app.center.asked;
        // From here keychain reads do not answer, and a new controller is built so its first read
        // meets the silence.
        app.secure->slowReads = true;
        SettingsController controller(*app.services);
        QVERIFY(runTask(controller.initState()).ok());
        QVERIFY(controller.state().tokenUnknown);
        QVERIFY(!controller.paired());

        // The setting is still saved even though the link state is unknown.
        QVERIFY(runTask(controller.setIntervalMin(30)).ok());
        QCOMPARE(app.stored().intervalMin, 30);
        // Neither planned anew nor cancelled.
        QCOMPARE(app.center.asked, asked);
        QCOMPARE(runTask(app.services->reminders().pendingCount()).value, std::optional<int>(planned));

        app.secure->slowReads = false;
        // Once reads answer again the controller asks again on its own; QTRY allows up to eight
        // seconds for that retry.
        QTRY_VERIFY_WITH_TIMEOUT(controller.paired(), 8000);
        QVERIFY(!controller.state().tokenUnknown);
        QCOMPARE(controller.state().token, std::optional<QString>(u"tok-old"_s));
    }

    void unpairForgetsTheToken() {
        Fixture app;
        app.services->decks().saveDeck(u"pt"_s, deckOf(5));
        QVERIFY(runTask(app.controller->setNotify(true)).ok());
        QVERIFY(app.controller->state().remindersQueued > 0);
        // The notifiers' paired() count is read first; it rises by exactly one only when the link
        // is really dropped.
        const int paired = app.notifiers().paired();

        // The account's statistics copy goes with the link, never shown for another account.
        app.services->stats().cacheStats(QJsonObject{{u"learned"_s, 3}});
        // "Cancel" keeps the link; the second time it is confirmed.
        int asked = 0;
        QVERIFY(runTask(app.controller->_unpair([&] { return answer(false, &asked); })).ok());
        QCOMPARE(asked, 1);
        QVERIFY(app.controller->paired());
        QCOMPARE(app.notifiers().paired(), paired);
        QVERIFY(app.services->stats().cachedStats());
        // The confirmed unpair clears the stored token and the cached statistics and cancels
        // reminders, all without any request to the service.
        QVERIFY(runTask(app.controller->_unpair([&] { return answer(true, &asked); })).ok());
        QVERIFY(!app.controller->paired());
        QVERIFY(!app.services->stats().cachedStats());
        QCOMPARE(app.storedToken(), QString());
        QCOMPARE(app.notifiers().paired(), paired + 1);
        QCOMPARE(app.controller->state().remindersQueued, 0);
        QVERIFY(app.server.requests().isEmpty()); // the service is not told
    }

    void deleteAccountInOrder() {
        Fixture app;
        app.services->decks().saveDeck(u"pt"_s, deckOf(5));
        QVERIFY(runTask(app.controller->setNotify(true)).ok());
        // The settings file's bytes are captured so the test can show deletion leaves them
        // untouched.
        const QByteArray settingsBefore = app.fileText(u"lg_settings.json"_s);
        const int paired = app.notifiers().paired();
        QSignalSpy notices(app.controller.get(), &SettingsController::notice);

        // "Cancel": nothing is asked of the service.
        int asked = 0;
        QVERIFY(runTask(app.controller->_deleteAccount([&] { return answer(false, &asked); })).ok());
        QCOMPARE(asked, 1);
        QCOMPARE(app.server.requestCount(), 0);
        QVERIFY(app.controller->paired());

        // The confirmed deletion sends exactly one DELETE, carrying the stored token in the
        // x-device-token header.
        QVERIFY(runTask(app.controller->_deleteAccount([&] { return answer(true, &asked); })).ok());
        QCOMPARE(app.server.requestCount(), 1);
        const RecordedRequest request = app.server.requests().first();
        QCOMPARE(request.method, QByteArray("DELETE"));
        QCOMPARE(request.header("x-device-token"), QByteArray("0123456789abcdef"));
        QVERIFY(!app.controller->paired());
        QCOMPARE(app.storedToken(), QString());
        QCOMPARE(app.controller->state().remindersQueued, 0);
        QCOMPARE(app.notifiers().paired(), paired + 1);
        // takeLast reads the most recent notice, which must report the deletion.
        QCOMPARE(notices.takeLast().at(0).toString(), u"Account deleted"_s);
        // The local deck and the settings stay.
        QCOMPARE(app.services->decks().loadCachedDeck(u"pt"_s).size(), 5);
        QCOMPARE(app.fileText(u"lg_settings.json"_s), settingsBefore);
    }

    void refusedDeletionChangesNothing() {
        struct Case {
            const char* name;
            bool offline;
        };
        // The same refusal is checked against a 500 from the service and against an address that
        // never answers.
        for (const Case& c : {Case{"refused", false}, Case{"no connection", true}}) {
            Fixture app(true, c.offline ? deadAddress() : QString());
            app.deleteStatus = 500;
            app.services->decks().saveDeck(u"pt"_s, deckOf(5));
            QVERIFY(runTask(app.controller->setNotify(true)).ok());
            const int queued = app.controller->state().remindersQueued;
            const int paired = app.notifiers().paired();
            QSignalSpy notices(app.controller.get(), &SettingsController::notice);
            int asked = 0;
            // runTask is given 30000 ms here, so the offline case has time to fail.
            QVERIFY(runTask(app.controller->_deleteAccount([&] { return answer(true, &asked); }), 30000).ok());
            QVERIFY2(app.controller->paired(), c.name);
            QCOMPARE(app.storedToken(), u"0123456789abcdef"_s);
            QCOMPARE(app.controller->state().remindersQueued, queued);
            QCOMPARE(app.notifiers().paired(), paired);
            QCOMPARE(notices.size(), 1);
            const QString shown = notices.first().at(0).toString();
            // When offline any non-empty message other than success is accepted; a refusal must
            // pass on the service's own error text.
            QVERIFY2(!shown.isEmpty() && shown != u"Account deleted"_s, qPrintable(shown));
            if (!c.offline) QCOMPARE(shown, u"Not now"_s);
        }
    }

    // Sync says what happened: a deck the service did not give is not reported as synced.
    void syncTellsWhenDone() {
        // A 200 reports the sync; a 503 reports failure and says the stored deck stays in use.
        for (const auto& [status, said] : {std::pair{200, u"Deck synced"_s},
                                           std::pair{503, u"The deck could not be synced — no connection. The "
                                                          u"stored deck is still used."_s}}) {
            Fixture app;
            app.deckStatus = status;
            QSignalSpy notices(app.controller.get(), &SettingsController::notice);
            QVERIFY(runTask(app.controller->syncDecks()).ok());
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().at(0).toString(), said);
        }
    }

    // Switching a course on requests that course's deck at once.
    void aCourseSwitchedOnBringsItsDeck() {
        Fixture app;
        QVERIFY(runTask(app.controller->toggleCourse(u"en"_s)).ok());
        bool asked = false;
        for (const RecordedRequest& r : app.server.requests())
            asked = asked || r.path.startsWith("/api/deck?course=en");
        QVERIFY(asked);
    }

    // deckLine lists each enabled course in settings order as its card count and upper-case code,
    // joined by " · "; a course with no saved deck shows 0.
    void deckLineCountsEachCourse() {
        Fixture app;
        app.services->decks().saveDeck(u"pt"_s, deckOf(3));
        Settings both = app.stored();
        both.courses = {u"pt"_s, u"en"_s};
        app.services->settings().saveSettings(both);
        QCOMPARE(app.controller->deckLine(), u"3 PT · 0 EN"_s);
        app.services->decks().saveDeck(u"en"_s, deckOf(2, u"e"_s));
        QCOMPARE(app.controller->deckLine(), u"3 PT · 2 EN"_s);
    }

    void clearingTheAudioCache() {
        Fixture app;
        QDir().mkpath(app.path(u"cache"_s));
        QFile sound(app.path(u"cache/audio_one.mp3"_s));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.write(QByteArray(3 * 1024 * 1024, 'x'));
        sound.close();
        // _refresh measures the cache: the file written is 3 × 1024 × 1024 = 3145728 bytes.
        QVERIFY(runTask(app.controller->_refresh()).ok());
        QCOMPARE(app.controller->state().cacheBytes, qint64(3 * 1024 * 1024));
        // Clearing deletes the cached file and brings the measured size to zero.
        QVERIFY(runTask(app.controller->clearAudioCache()).ok());
        QCOMPARE(app.controller->state().cacheBytes, qint64(0));
        QVERIFY(!QFile::exists(app.path(u"cache/audio_one.mp3"_s)));
    }

    void russianPacksOnlyWithTheRussianInterface() {
        Fixture app;
        const auto ids = [&app] {
            QStringList out;
            for (const auto& row : app.controller->packRows()) out.append(row.id);
            return out;
        };
        // The Russian forms pack is absent under the English interface and is appended last once
        // the interface is Russian.
        QCOMPARE(ids(), (QStringList{u"pt"_s, u"en"_s, u"examples"_s}));
        QVERIFY(runTask(app.controller->chooseLanguage(u"ru"_s, {})).ok());
        QTRY_COMPARE(ids(), (QStringList{u"pt"_s, u"en"_s, u"examples"_s, u"ru_forms"_s}));
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed for the Q_OBJECT
// class defined in this file.
QTEST_MAIN(SettingsControllerTest)
#include "test_settings_controller.moc"
