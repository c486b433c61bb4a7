/*
 * Colours the text of marked actions as their rows' style options are filled in. The mark is a
 * dynamic property on the action itself, so the menu keeps no list, and an action without it reads
 * as false.
 */
#include "app/widgets/controls/command_menu.hpp"

#include "app/appearance/theme.hpp"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace velmorin {

namespace {
constexpr const char* destructiveProperty = "destructive";
} // namespace

void CommandMenu::markDestructive(QAction& action) {
    action.setProperty(destructiveProperty, true);
}

bool CommandMenu::isDestructive(const QAction& action) {
    return action.property(destructiveProperty).toBool();
}

void CommandMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // The base class goes first: it fills in the option, palette included, that the red is then
    // written over.
    QMenu::initStyleOption(option, action);
    if (action == nullptr || !isDestructive(*action) || !action->isEnabled()) {
        return;
    }
    // The highlighted row keeps its own text colour: red on the selection would not read.
    const QColor red = Theme::destructive(option->palette);
    // The disabled group is left alone, and the palette is the option's own copy, so other rows
    // keep their colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            option->palette.setColor(group, role, red);
        }
    }
}

} // namespace velmorin
