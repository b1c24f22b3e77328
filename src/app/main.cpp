// The program's entry: start the toolkit, then the start-up sequence.

#include "app/app_options.h"
#include "app/boot.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

int main(int argc, char** argv) {
    if (lg::wantsScreenshot(argc, argv) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lingrove"));
    QApplication::setDesktopFileName(QStringLiteral("lingrove"));
    // The toolkit's own texts (dialog buttons, context menus) stay in US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const lg::ParsedOptions parsed = lg::parseAppOptions(QApplication::arguments());
    if (!parsed.options) {
        QTextStream(parsed.exitCode == 0 ? stdout : stderr) << parsed.message << '\n';
        return parsed.exitCode;
    }
    return lg::runProgram(app, *parsed.options);
}
