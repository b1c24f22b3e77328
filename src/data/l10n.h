#pragma once
// The interface-language functions, reading the language of the current settings.

#include <QString>
#include <optional>

namespace lg {

[[nodiscard]] QString t(const QString& text);
[[nodiscard]] QString gloss(const QString& english, const std::optional<QString>& russian);
[[nodiscard]] QString tenseName(const QString& key, const QString& label);
[[nodiscard]] std::optional<QString> enSecondLine(const std::optional<QString>& portuguese,
                                                  const std::optional<QString>& russian);

} // namespace lg
