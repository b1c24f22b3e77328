#include "data/l10n.h"

#include "core/l10n/l10n.h"
#include "data/notifiers.h"

namespace lg {

QString t(const QString& text) {
    return l10n::lookup(text, notifiers().settings().ui);
}

QString gloss(const QString& english, const std::optional<QString>& russian) {
    return l10n::gloss(english, russian, notifiers().settings().ui);
}

QString tenseName(const QString& key, const QString& label) {
    return l10n::tenseName(key, label, notifiers().settings().ui);
}

std::optional<QString> enSecondLine(const std::optional<QString>& portuguese,
                                    const std::optional<QString>& russian) {
    return l10n::enSecondLine(portuguese, russian, notifiers().settings().ui);
}

} // namespace lg
