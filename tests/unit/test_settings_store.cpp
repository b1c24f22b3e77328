// Settings record, its file, and the storage primitives beneath it.

#include "data/notifiers.h"
#include "data/store/settings_store.h"
#include "support/temp_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace lg;
using namespace lg::test;

class SettingsStoreTest : public QObject {
    Q_OBJECT

private slots:
    void fromJsonReadsEachKeyWithItsFallback_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("scale above range") << QByteArray(R"({"textScale":2})") << "textScale" << QVariant(1.4);
        QTest::newRow("scale below range") << QByteArray(R"({"textScale":0.5})") << "textScale" << QVariant(0.9);
        QTest::newRow("scale as text") << QByteArray(R"({"textScale":"1.2"})") << "textScale" << QVariant(1.0);
        QTest::newRow("hour fraction dropped") << QByteArray(R"({"startHour":7.9})") << "startHour" << QVariant(7);
        QTest::newRow("hour wrong type") << QByteArray(R"({"endHour":"20"})") << "endHour" << QVariant(18);
        QTest::newRow("empty courses stay empty") << QByteArray(R"({"courses":[]})") << "primaryCourse"
                                                  << QVariant(QStringLiteral("pt"));
        QTest::newRow("courses as texts") << QByteArray(R"({"courses":["en",7]})") << "courses"
                                          << QVariant(QStringList{"en", "7"});
        QTest::newRow("notify null") << QByteArray(R"({"notify":null})") << "notify" << QVariant(true);
        QTest::newRow("old moreLangs") << QByteArray(R"({"moreLangs":true})") << "ruEnabled" << QVariant(true);
        QTest::newRow("ruEnabled wins over moreLangs")
            << QByteArray(R"({"moreLangs":true,"ruEnabled":false})") << "ruEnabled" << QVariant(false);
        QTest::newRow("russian ui implies russian") << QByteArray(R"({"ui":"ru"})") << "ruEnabled" << QVariant(true);
        QTest::newRow("nothing means no russian") << QByteArray(R"({})") << "ruEnabled" << QVariant(false);
        QTest::newRow("studySet null") << QByteArray(R"({"studySet":null})") << "studySet" << QVariant();
        QTest::newRow("studySet text") << QByteArray(R"({"studySet":"casa"})") << "studySet"
                                       << QVariant(QStringLiteral("casa"));
    }
    void fromJsonReadsEachKeyWithItsFallback() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const Settings s = Settings::fromJson(QJsonDocument::fromJson(json).object());
        const QHash<QString, QVariant> actual{
            {"textScale", s.textScale},
            {"startHour", s.startHour},
            {"endHour", s.endHour},
            {"primaryCourse", s.primaryCourse()},
            {"courses", s.courses},
            {"notify", s.notify},
            {"ruEnabled", s.ruEnabled},
            {"studySet", s.studySet ? QVariant(*s.studySet) : QVariant()},
        };
        QVERIFY2(actual.contains(field), qPrintable(field));
        QCOMPARE(actual.value(field), expected);
    }

    void toJsonRoundTripsAndNeverWritesTheOldKey() {
        Settings s;
        s.courses = {"pt", "en"};
        s.notify = false;
        s.ui = "ru";
        s.textScale = 1.2;
        s.studySet = "casa";
        s.ruEnabled = true;
        const QJsonObject json = s.toJson();
        QCOMPARE(json.size(), 11);
        QVERIFY(!json.contains("moreLangs"));
        QCOMPARE(Settings::fromJson(json), s);
        QVERIFY(Settings{}.toJson().value("studySet").isNull());
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const Settings base = Settings{}.copyWith({.studySet = QStringLiteral("casa")});
        QCOMPARE(base.studySet, std::optional<QString>("casa"));
        const Settings changed = base.copyWith({.ui = QStringLiteral("pt")});
        QCOMPARE(changed.ui, QStringLiteral("pt"));
        QCOMPARE(changed.studySet, base.studySet);
        // Clearing wins even when a new set is passed in the same call.
        QVERIFY(!base.copyWith({.studySet = QStringLiteral("fado"), .clearStudySet = true}).studySet);
    }

    void loadWithoutFileFollowsTheSystemLanguage_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("ui");
        QTest::newRow("portuguese") << "pt" << "pt";
        QTest::newRow("russian") << "ru" << "en";
        QTest::newRow("english") << "en" << "en";
    }
    void loadWithoutFileFollowsTheSystemLanguage() {
        QFETCH(QString, system);
        QFETCH(QString, ui);
        TempStore store;
        Notifiers notifiers;
        SettingsStore settings(store.storage, notifiers);
        settings.loadSettings(system);
        QCOMPARE(settings.settings().ui, ui);
        QVERIFY(!settings.settings().ruEnabled);
        QVERIFY2(!QFile::exists(store.path("lg_settings.json")), "the guess is not written");
    }

    void unusableFilesLoadAsDefaults_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray(R"({"ui":"ru",)");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("not utf-8") << QByteArray("\xff\xfe{}");
        QTest::newRow("empty") << QByteArray();
    }
    void unusableFilesLoadAsDefaults() {
        QFETCH(QByteArray, content);
        TempStore store;
        store.writeFile("lg_settings.json", content);
        Notifiers notifiers;
        SettingsStore settings(store.storage, notifiers);
        settings.loadSettings("en");
        QCOMPARE(settings.settings(), Settings{});
    }

    void saveMigratesAndNotifies() {
        TempStore store;
        store.writeFile("lg_settings.json", R"({"moreLangs":true,"ui":"en"})");
        Notifiers notifiers;
        SettingsStore settings(store.storage, notifiers);
        settings.loadSettings("en");
        QVERIFY(settings.settings().ruEnabled);

        QSignalSpy spy(&notifiers, &Notifiers::settingsChanged);
        settings.setUiLanguage("pt");
        QCOMPARE(spy.size(), 1);
        QCOMPARE(notifiers.settings().ui, QStringLiteral("pt"));
        const QJsonObject written = QJsonDocument::fromJson(store.fileText("lg_settings.json")).object();
        QCOMPARE(written.value("ui").toString(), QStringLiteral("pt"));
        QCOMPARE(written.value("ruEnabled").toBool(), true);
        QVERIFY(!written.contains("moreLangs"));
        QVERIFY2(QFile(store.path("lg_settings.json")).permissions() & QFileDevice::ReadOwner, "readable");
        QVERIFY2(!(QFile(store.path("lg_settings.json")).permissions() & QFileDevice::ReadOther),
                 "private to the user");
    }

    void storageRoundTripsAnyJsonValue_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text") << QJsonValue("light");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("array") << QJsonValue(QJsonArray{1, "x"});
        QTest::newRow("number") << QJsonValue(3.5);
    }
    void storageRoundTripsAnyJsonValue() {
        QFETCH(QJsonValue, value);
        TempStore store;
        store.storage._writeJson("lg_x.json", value);
        QCOMPARE(store.storage._readJson("lg_x.json"), std::optional<QJsonValue>(value));
        QVERIFY(!store.storage._readJson("lg_missing.json"));
    }

    void unresolvableDirectoryIsRetriedLater() {
        QTemporaryDir dir;
        bool available = false;
        Storage storage([&] { return available ? dir.path() : QString(); });
        storage._writeJson("lg_x.json", QJsonValue(1)); // swallowed
        QVERIFY(!storage._readJson("lg_x.json"));
        available = true;
        storage._writeJson("lg_x.json", QJsonValue(2));
        QCOMPARE(storage._readJson("lg_x.json"), std::optional<QJsonValue>(QJsonValue(2)));
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "test_settings_store.moc"
