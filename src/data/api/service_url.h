#pragma once
// Where the service lives: the build's default, or --service / LINGROVE_SERVICE_URL at run time.

#include <QString>
#include <optional>

namespace lg {

// The base address built into the program.
[[nodiscard]] QString builtInServiceUrl();
// A usable base address without a trailing slash, or none: only https, or plain http to a
// loopback host, is accepted, so a token never travels unencrypted off this machine.
[[nodiscard]] std::optional<QString> normaliseServiceUrl(const QString& url);
// A service on this computer (a loopback host, https or not): no chat bot answers for it and nobody
// else can open its pages, so texts point to what works here and nothing offers to share its
// address. The one place that decides it.
[[nodiscard]] bool isLocalService(const QString& serviceUrl);
// The command-line value if given, else the environment's, else the built-in address.
[[nodiscard]] QString resolveServiceUrl(const QString& commandLineValue = {});
// The product page others can open, which Share hands out: the command-line value if given, else
// LINGROVE_SITE_URL, else the page on a service that is not on this computer. Empty when only a
// loopback address is known, or the one given is not an http(s) address of another machine.
[[nodiscard]] QString resolveSiteUrl(const QString& commandLineValue, const QString& serviceUrl);

} // namespace lg
