// lingrove-service: the JSON service the desktop program talks to.

#include "service_app.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lingrove-service"));
    return lg::service::runService(app.arguments());
}
