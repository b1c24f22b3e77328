// lingrove-packs: builds the offline packs and their catalogue.

#include "packs/build_run.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString message;
    const auto options = lg::packs::parseArguments(app.arguments().mid(1), &message);
    if (!options) {
        (message.startsWith(QLatin1String("usage")) ? out : err) << message;
        return message.startsWith(QLatin1String("usage")) ? 0 : 2;
    }
    const lg::packs::BuildResult result =
        options->scanDir.isEmpty() ? lg::packs::runBuild(*options) : lg::packs::runScan(*options);
    for (const QString& line : result.report)
        out << line << '\n';
    if (!result.ok) {
        err << "lingrove-packs: " << result.error << '\n';
        return 1;
    }
    return 0;
}
