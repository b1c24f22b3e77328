/*
 * Turns the command line into AppOptions, or into a stop result with a message and an exit code.
 * QCommandLineParser reads the options, then the --open value, the link count, --page and --size
 * are checked in turn. Each failed check returns exit code 2 with its message and no options.
 * --help returns the help text with exit code 0 and also no options, so the caller stops either
 * way. wantsScreenshot scans the raw argv, because the platform has to be chosen before
 * QApplication exists.
 */
#include "app/app_options.h"

#include <QCommandLineParser>
#include <cstring>

namespace lg {

ParsedOptions parseAppOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lingrove, a tutor for European Portuguese."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Storage directory."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption service(QStringLiteral("service"), QStringLiteral("Service address."),
                                     QStringLiteral("URL"));
    const QCommandLineOption site(QStringLiteral("site"),
                                  QStringLiteral("The public product page that Share hands out."),
                                  QStringLiteral("URL"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the window offscreen to FILE and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Page index 0-6 of the screenshot."),
                                  QStringLiteral("N"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size of the screenshot."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption light(QStringLiteral("light"),
                                   QStringLiteral("Light scheme for the screenshot."));
    QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Screenshot with drawer, features, myWords, newCard, sentences, phrasebook, news, reader, reader-word, verb:INFINITIVE[:GROUP] or coach:SCENE[:REPLY;REPLY…] open."),
                            QStringLiteral("WHAT"));
    open.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption query(QStringLiteral("query"),
                             QStringLiteral("Screenshot of the Dictionary or Verbs page with TEXT typed into its search, or the text the Reader reads."),
                             QStringLiteral("TEXT"));
    query.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({dataDir, service, site, screenshot, page, size, light, open, query});
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A lingrove: link to open."), QStringLiteral("[link]"));

    ParsedOptions result;
    // Fails on an unknown option or an option missing its value.
    if (!parser.parse(arguments)) {
        result.message = parser.errorText();
        result.exitCode = 2;
        return result;
    }
    // Exit code stays 0: help is a normal stop, not an error.
    if (parser.isSet(QStringLiteral("help"))) {
        result.message = parser.helpText();
        return result;
    }
    AppOptions options;
    options.dataDir = parser.value(dataDir);
    options.service = parser.value(service);
    options.site = parser.value(site);
    options.screenshot = parser.value(screenshot);
    options.light = parser.isSet(light);
    options.open = parser.value(open);
    options.query = parser.value(query);
    static const QStringList kOpenable{QStringLiteral("drawer"), QStringLiteral("features"), QStringLiteral("myWords"),
                                       QStringLiteral("newCard"), QStringLiteral("sentences"),
                                       QStringLiteral("phrasebook"), QStringLiteral("news"), QStringLiteral("reader"),
                                       QStringLiteral("reader-word")};
    // "verb:pôr" opens that verb's page; "verb:pôr:Past" shows its past tenses.
    const bool verb = options.open.startsWith(QLatin1String("verb:")) && options.open.size() > 5;
    // "coach:cafe" opens that scene; "coach:cafe:Bom dia;Um galão" also sends those replies.
    const bool coach = options.open.startsWith(QLatin1String("coach:")) && options.open.size() > 6;
    // Only the prefix and a non-empty remainder are checked here. "verb:" alone (5 characters) is
    // rejected, while "verb:pôr" or "coach:cafe" passes whatever follows the prefix.
    if (!options.open.isEmpty() && !kOpenable.contains(options.open) && !verb && !coach) {
        result.message = QStringLiteral(
            "--open takes drawer, features, myWords, newCard, sentences, phrasebook, news, reader, reader-word, "
            "verb:INFINITIVE[:GROUP] or coach:SCENE[:REPLY;REPLY…]");
        result.exitCode = 2;
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        result.message = QStringLiteral("at most one link");
        result.exitCode = 2;
        return result;
    }
    // Empty when no link was given.
    options.link = positional.value(0);
    // Without --page the default 2 is kept; "7", "-1" or "two" are refused.
    if (parser.isSet(page)) {
        bool ok = false;
        options.page = parser.value(page).toInt(&ok);
        if (!ok || options.page < 0 || options.page > 6) {
            result.message = QStringLiteral("--page takes an index from 0 to 6");
            result.exitCode = 2;
            return result;
        }
    }
    if (parser.isSet(size)) {
        // Lower case lets "1200X800" work the same as "1200x800", giving 1200 and 800. "1200"
        // alone splits into one part, so okW stays false and it is refused; "0x800" is refused by
        // the check that both sides are at least 1.
        const QStringList parts = parser.value(size).toLower().split(u'x');
        bool okW = false;
        bool okH = false;
        const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
        const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
        if (!okW || !okH || w < 1 || h < 1) {
            result.message = QStringLiteral("--size takes WIDTHxHEIGHT, for example 1200x800");
            result.exitCode = 2;
            return result;
        }
        options.size = QSize(w, h);
    }
    result.options = options;
    return result;
}

bool wantsScreenshot(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Catches both "--screenshot FILE" and "--screenshot=FILE"; 13 is the length of
        // "--screenshot=".
        if (std::strcmp(argv[i], "--screenshot") == 0 || std::strncmp(argv[i], "--screenshot=", 13) == 0)
            return true;
    }
    return false;
}

} // namespace lg
