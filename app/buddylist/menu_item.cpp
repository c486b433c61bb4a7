/*
 * Turns a list of MenuItem values into the actions of a QMenu and looks items up by title. fill
 * walks the list in order and calls itself for submenus, passing the same perform callback down,
 * so that commands from every depth arrive at one place.
 */
#include "app/buddylist/menu_item.hpp"
#include "app/widgets/text/plain_text.hpp"

#include "app/widgets/controls/command_menu.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QMenu>

namespace velmorin {

// Looks at this level only, not inside submenus, and gives the first of several equal titles. The
// pointer refers into the given vector, so it is good only while that vector lives unchanged.
const MenuItem* MenuItem::find(const std::vector<MenuItem>& items, std::string_view title) {
    for (const MenuItem& item : items) {
        if (item.title.sent() == title) {
            return &item;
        }
    }
    return nullptr;
}

void fill(QMenu& menu, const std::vector<MenuItem>& items, const PerformCommand& perform) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::divider:
            menu.addSeparator();
            break;
        // A slot adds nothing to the menu.
        case MenuItem::Kind::slot:
            break;
        case MenuItem::Kind::submenu: {
            QMenu* submenu = menu.addMenu(PlainText::command(item.title));
            submenu->setEnabled(item.enabled);
            fill(*submenu, item.items, perform);
            break;
        }
        case MenuItem::Kind::button:
        case MenuItem::Kind::toggle: {
            QAction* action = menu.addAction(PlainText::command(item.title));
            action->setEnabled(item.enabled);
            // Without a tooltip of its own an item's tip is its title, which Qt would read as markup.
            action->setToolTip(item.tooltip.empty() ? OutsideText::shownSentence(item.title)
                                                    : qs(item.tooltip));
            if (item.kind == MenuItem::Kind::toggle) {
                action->setCheckable(true);
                action->setChecked(item.checked);
            }
            if (item.destructive) {
                CommandMenu::markDestructive(*action);
            }
            // Copies what it needs, so the items may be gone by the time the action fires. An item
            // may have both parts: run goes first and gets the new checked state, false for a
            // plain button, then the command is performed.
            QObject::connect(action, &QAction::triggered, &menu,
                             [run = item.run, command = item.command, perform](bool checked) {
                                 if (run) {
                                     run(checked);
                                 }
                                 if (command && perform) {
                                     perform(*command);
                                 }
                             });
            break;
        }
        }
    }
    // QMenu hides its actions' tooltips by default. The recursion sets this for each submenu too.
    menu.setToolTipsVisible(true);
}

} // namespace velmorin
