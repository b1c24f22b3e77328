// lingrove-cli: the program's libraries from a terminal.

#include "offline_commands.h"
#include "queue_commands.h"
#include "verb_commands.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr char kUsage[] = "usage: lingrove-cli lookup WORD [--course pt|en] [--json] [--packs DIR]\n"
                          "       lingrove-cli examples WORD [--pair pt-en|pt-ru] [--json] [--packs DIR]\n"
                          "       lingrove-cli pair [--service URL] [--code CODE] [--replace] [--data-dir DIR]\n"
                          "       lingrove-cli answer CARD GRADE [--exercise KIND] [--service URL] [--data-dir DIR]\n"
                          "       lingrove-cli sync [--service URL] [--data-dir DIR]\n"
                          "       lingrove-cli conjugate VERB [--json] [--packs DIR]\n"
                          "       lingrove-cli conjugate --form FORM [--json] [--packs DIR]\n";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The libraries' developer lines stay out of a terminal's output (QT_LOGGING_RULES brings them back).
    QLoggingCategory::setFilterRules(QStringLiteral("lingrove.*.debug=false"));
    const std::map<QString, std::function<int(const QStringList&)>> commands{
        {QStringLiteral("lookup"), lg::cli::lookup},
        {QStringLiteral("examples"), lg::cli::examples},
        {QStringLiteral("pair"), lg::cli::pair},
        {QStringLiteral("answer"), lg::cli::answer},
        {QStringLiteral("sync"), lg::cli::sync},
        {QStringLiteral("conjugate"), lg::cli::conjugate},
    };
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args.first() == u"--help" || args.first() == u"-h")) {
        std::fputs(kUsage, stdout);
        return lg::cli::kExitOk;
    }
    const auto command = args.isEmpty() ? commands.end() : commands.find(args.first());
    if (command == commands.end()) {
        std::fputs(kUsage, stderr);
        return lg::cli::kExitUsage;
    }
    return command->second(args.mid(1));
}
