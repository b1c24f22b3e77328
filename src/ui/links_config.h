#pragma once
// Addresses outside the program that the drawer and the features page link to.

namespace lg::links {

inline constexpr auto kBotUrl = "https://t.me/LingroveBot";
inline constexpr auto kContactUrl = "mailto:hello@lingrove.app";
// Paths under the service's base address.
inline constexpr auto kProductPath = "/lingrove";
inline constexpr auto kPrivacyPath = "/lingrove/privacy";
inline constexpr auto kFeaturesPath = "/lingrove/features/";
inline constexpr auto kStudioPath = "/";

} // namespace lg::links
