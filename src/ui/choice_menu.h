#pragma once
// A small menu of choices opened under a control, as the language menus use: one entry per
// choice, the current one checked; the result is the chosen key, or none when dismissed.

#include <QList>
#include <QPoint>
#include <QString>
#include <optional>

class QMenu;
class QWidget;

namespace lg {

struct Choice {
    QString key;
    QString label; // shown as given: callers pass it through t() when it is interface text
};

// Builds the menu (for callers that show it themselves, and for tests).
[[nodiscard]] QMenu* buildChoiceMenu(QWidget* parent, const QList<Choice>& choices, const QString& current);
// Opens the menu below `anchor` and waits for a choice.
[[nodiscard]] std::optional<QString> pickChoice(QWidget* anchor, const QList<Choice>& choices,
                                                const QString& current);

} // namespace lg
