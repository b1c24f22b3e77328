#pragma once
// Opening an address outside the program (browser, mail, chat application).

#include <QUrl>
#include <functional>

namespace lg {

// Tests swap the opener so nothing leaves the machine.
using UrlOpener = std::function<void(const QUrl&)>;
void setUrlOpener(UrlOpener opener);
void openExternal(const QUrl& url);

} // namespace lg
