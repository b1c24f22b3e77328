#include "ui/open_link.h"

#include <QDesktopServices>

namespace lg {

namespace {

UrlOpener& urlOpener() {
    static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

// A failure to open (no browser, no mail program) is left to the system: nothing to show here.
void openExternal(const QUrl& url) { urlOpener()(url); }

} // namespace lg
