#include "app/boot.h"

#include "app/lingrove_app.h"
#include "app/screenshot.h"
#include "app/shell.h"
#include "data/api/service_url.h"
#include "data/notifiers.h"
#include "data/store/settings_store.h"
#include "data/store/storage.h"
#include "services/links/single_instance.h"
#include "ui/theme.h"

#include <QApplication>
#include <QTextStream>

namespace lg {

int runProgram(QApplication& app, const AppOptions& options) {
    Storage storage = options.dataDir.isEmpty() ? Storage() : Storage::forDirectory(options.dataDir);

    loadTheme(storage);
    if (options.light) notifiers().setLight(true); // for this run only; the remembered choice is untouched
    SettingsStore settings(storage, notifiers());
    settings.loadSettings();

    if (options.screenshot.isEmpty()) {
        // One window per user: a second start hands its link over and leaves.
        SingleInstance instance(SingleInstance::defaultServerName());
        if (!instance.becomePrimary() && instance.sendToPrimary(options.link)) return 0;
        LingroveApp window(settings, notifiers(), resolveServiceUrl(options.service));
        window.shell()->_hookLinks(options.link, &instance);
        window.resize(1200, 800);
        window.show();
        return app.exec();
    }

    LingroveApp window(settings, notifiers(), resolveServiceUrl(options.service));

    window.resize(options.size);
    window.shell()->selectPage(options.page);
    window.show();
    if (options.open == QLatin1String("drawer")) window.openDrawer();
    if (options.open == QLatin1String("features")) window.openFeatures();
    int code = 0;
    takeScreenshot(window, options.screenshot, [&code, &options](bool ok) {
        if (!ok) {
            QTextStream(stderr) << "lingrove: could not write " << options.screenshot << '\n';
            code = 1;
        }
        QApplication::quit();
    });
    app.exec();
    return code;
}

} // namespace lg
