#pragma once
// The program's command line.

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace lg {

struct AppOptions {
    QString dataDir;       // empty: the per-user data directory
    QString service;       // empty: environment or built-in address
    QString site;          // the public product page Share hands out; empty: environment or the service's
    QString screenshot;    // non-empty: render offscreen to this PNG and exit
    int page = 2;          // page shown in a screenshot
    QSize size{1200, 800}; // window size of a screenshot
    QString open;          // a screenshot with "drawer", "features", a route, "reader", "reader-word" or "verb:pôr[:Past]" open over the shell
    QString query;         // a screenshot of the Dictionary or Verbs page with this text typed into its search; the Reader's text
    bool light = false;    // a screenshot in the light scheme, whatever is remembered
    QString link;          // a lingrove: link the program was started with (from the desktop entry)
};

struct ParsedOptions {
    std::optional<AppOptions> options; // none: stop, with message and exit code
    QString message;
    int exitCode = 0;
};

[[nodiscard]] ParsedOptions parseAppOptions(const QStringList& arguments);
// Whether the raw command line asks for a screenshot; read before the toolkit starts, since
// a screenshot needs the offscreen platform.
[[nodiscard]] bool wantsScreenshot(int argc, char** argv);

} // namespace lg
