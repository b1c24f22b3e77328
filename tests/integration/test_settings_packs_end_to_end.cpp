// The Settings page's pack rows against the real service and the built packs: a download shows
// its progress and ends installed with the catalogue's entry count, Delete removes it, and a
// download without the service says so and leaves the pack uninstalled.

#include "pages/settings/settings_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/service_process.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

std::optional<SettingsController::PackRow> rowOf(const SettingsController& controller, const QString& id) {
    for (const SettingsController::PackRow& row : controller.packRows())
        if (row.id == id) return row;
    return std::nullopt;
}

} // namespace

class SettingsPacksEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void downloadProgressRemovalAndFailure() {
        const QString packs = QStringLiteral(LINGROVE_BUILT_PACKS);
        ServiceProcess service({u"--content"_s, QStringLiteral(LINGROVE_CONTENT_DIR), u"--packs"_s, packs});
        QVERIFY2(service.start(), qPrintable(service.error()));

        AppFixture app(service.baseUrl(), packs + u"/catalogue.json"_s);
        SettingsController controller(*app.services);
        QVERIFY(runTask(controller.initState()).ok());
        const auto before = rowOf(controller, u"en"_s);
        QVERIFY(before && !before->installed && !before->percent);
        QVERIFY(before->entries > 0);

        // Every redraw during the download reads the row; the percentages seen go up to 100.
        QList<int> seen;
        connect(&controller, &SettingsController::changed, this, [&] {
            if (const auto row = rowOf(controller, u"en"_s); row && row->percent) seen.append(*row->percent);
        });
        QSignalSpy notices(&controller, &SettingsController::notice);
        QVERIFY(runTask(controller.downloadPack(u"en"_s), 60000).ok());
        QVERIFY(notices.isEmpty());
        QVERIFY(!seen.isEmpty());
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.first() >= 0 && seen.last() <= 100);
        const auto installed = rowOf(controller, u"en"_s);
        QVERIFY(installed && installed->installed && !installed->percent);
        QCOMPARE(installed->entries, before->entries);
        QVERIFY(QFile::exists(*app.services->dictionary().packPath(u"en"_s)));

        QVERIFY(runTask(controller.deletePack(u"en"_s)).ok());
        QVERIFY(!rowOf(controller, u"en"_s)->installed);
        QVERIFY(!QFile::exists(*app.services->dictionary().packPath(u"en"_s)));

        // Without the service the download fails and says so.
        service.stop();
        QVERIFY(runTask(controller.downloadPack(u"examples"_s), 60000).ok());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), u"Download failed — check the connection."_s);
        const auto failed = rowOf(controller, u"examples"_s);
        QVERIFY(failed && !failed->installed && !failed->percent);
    }
};

QTEST_MAIN(SettingsPacksEndToEndTest)
#include "test_settings_packs_end_to_end.moc"
