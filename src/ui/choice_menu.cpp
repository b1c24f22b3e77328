#include "ui/choice_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace lg {

QMenu* buildChoiceMenu(QWidget* parent, const QList<Choice>& choices, const QString& current) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("choiceMenu"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const Choice& choice : choices) {
        QAction* action = menu->addAction(choice.label);
        action->setData(choice.key);
        action->setCheckable(true);
        action->setChecked(choice.key == current);
        group->addAction(action);
        if (choice.key == current)
            menu->setActiveAction(action); // the keyboard starts on the current choice
    }
    return menu;
}

std::optional<QString> pickChoice(QWidget* anchor, const QList<Choice>& choices, const QString& current) {
    // Owned here and gone on return: exec() has finished with it, and no stale menu lingers.
    std::unique_ptr<QMenu> menu(buildChoiceMenu(anchor, choices, current));
    const QAction* chosen = menu->exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    std::optional<QString> result;
    if (chosen)
        result = chosen->data().toString();
    return result;
}

} // namespace lg
